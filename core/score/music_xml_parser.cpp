#include "core/score/music_xml_parser.h"

#include <sys/stat.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/score/exchange_sort.h"
#include "core/score/pitch_names.h"
#include "core/score/score_text.h"
#include "core/score/score_walk.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/file_utils.h"
#include "stage/log.h"

namespace {

bool loadDocument(std::vector<uint8_t>& bytes, tinyxml2::XMLDocument& document) {
    std::string problem;
    if (!prepareScoreText(bytes, problem)) {
        stage::log("score not read: %s", problem.c_str());
        return false;
    }
    const tinyxml2::XMLError parsed =
        document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The document holds its own copy: the file's bytes go at once, so a reading
    // never holds the text twice beside the records.
    std::vector<uint8_t>().swap(bytes);
    if (parsed != tinyxml2::XML_SUCCESS) {
        stage::log("score not read: %s", document.ErrorStr());
        return false;
    }
    return true;
}

// The file's size, or -1 when it cannot be found out.
long long fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

bool tooLarge(long long size, size_t limit) {
    if (size <= static_cast<long long>(limit))
        return false;
    stage::log("score not read: %lld bytes, over the %zu a score may have", size, limit);
    return true;
}

bool recordIsFinite(const SongBook* record) {
    return std::isfinite(record->position) && std::isfinite(record->duration) &&
           std::isfinite(record->startTime) && std::isfinite(record->endTime);
}

void sortByStartTime(stage::Array* notes) {
    std::vector<float> startTimes;
    startTimes.reserve(notes->count());
    for (stage::Ref* object : *notes)
        startTimes.push_back(static_cast<SongBook*>(object)->startTime);
    std::vector<size_t> order = exchangeSortOrder(startTimes);
    std::vector<stage::Ref*> unsorted(notes->begin(), notes->end());
    // Moving the pointers keeps every reference the list holds.
    stage::Ref** slots = notes->data();
    for (size_t k = 0; k < order.size(); ++k) slots[k] = unsorted[order[k]];
}

}  // namespace

MusicXMLParser* MusicXMLParser::getInstance() {
    static MusicXMLParser* instance = new MusicXMLParser();
    return instance;
}

bool MusicXMLParser::isXMLAvailable(const std::string& name) {
    return isXMLAvailableAtPath(stage::FileUtils::getInstance().getWritablePath() + name);
}

bool MusicXMLParser::isXMLAvailableAtPath(const std::string& path) {
    const stage::FileUtils& files = stage::FileUtils::getInstance();
    std::vector<uint8_t> bytes;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!tooLarge(fileSize(path), maxScoreBytes) && files.getDataFromFile(path, bytes) &&
        loadDocument(bytes, document))
        return true;
    files.removeFile(path);
    return false;
}

bool MusicXMLParser::getNotesFromMusicXML(const std::string& name, stage::Array* notes) {
    return getNotesFromMusicXMLAtPath(stage::FileUtils::getInstance().getWritablePath() + name,
                                      notes);
}

bool MusicXMLParser::getNotesFromMusicXMLAtPath(const std::string& path, stage::Array* notes) {
    if (notes == nullptr)
        return false;
    const stage::FileUtils& files = stage::FileUtils::getInstance();
    std::vector<uint8_t> bytes;
    if (tooLarge(fileSize(path), maxScoreBytes)) {
        lastOutcome = ScoreReadOutcome::TooLarge;
    } else if (files.getDataFromFile(path, bytes)) {
        readScoreBytes(std::move(bytes), notes);
    } else {
        stage::log("score not read: cannot read %s", path.c_str());
        lastOutcome = ScoreReadOutcome::NotLoaded;
    }
    // Only a file that cannot be a score is deleted, so that it is fetched again.
    if (lastOutcome == ScoreReadOutcome::NotLoaded || lastOutcome == ScoreReadOutcome::NoPart ||
        lastOutcome == ScoreReadOutcome::TooLarge) {
        files.removeFile(path);
    }
    return lastOutcome == ScoreReadOutcome::Read;
}

ScoreReadOutcome MusicXMLParser::readScoreBytes(std::vector<uint8_t> bytes, stage::Array* notes) {
    if (notes == nullptr)
        return lastOutcome = ScoreReadOutcome::NotLoaded;
    if (tooLarge(static_cast<long long>(bytes.size()), maxScoreBytes))
        return lastOutcome = ScoreReadOutcome::TooLarge;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!loadDocument(bytes, document))
        return lastOutcome = ScoreReadOutcome::NotLoaded;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || root->FirstChildElement("part") == nullptr) {
        stage::log("score not read: no part");
        return lastOutcome = ScoreReadOutcome::NoPart;
    }

    notes->removeAllObjects();
    std::fill(std::begin(noteAccidental), std::end(noteAccidental), 0);
    walkScoreParts(root, notes);

    minNote = 88;
    maxNote = 0;
    bool finite = std::all_of(notes->begin(), notes->end(), [](stage::Ref* object) {
        return recordIsFinite(static_cast<SongBook*>(object));
    });
    if (!finite) {
        // Such times cannot be performed nor sorted; the score is refused.
        notes->removeAllObjects();
        stage::log("score not read: times or positions are not finite");
        return lastOutcome = ScoreReadOutcome::NotFinite;
    }

    sortByStartTime(notes);
    for (stage::Ref* object : *notes) {
        int key = static_cast<SongBook*>(object)->key;
        if (key >= 1) {
            minNote = std::min(minNote, key);
            maxNote = std::max(maxNote, key);
        }
    }
    stage::log("min NOte = %d,  max Note = %d", minNote, maxNote);
    return lastOutcome = notes->empty() ? ScoreReadOutcome::NoRecords : ScoreReadOutcome::Read;
}
