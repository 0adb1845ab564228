#include "core/score/music_xml_parser.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/score/exchange_sort.h"
#include "core/score/performance_order.h"
#include "core/score/pitch_names.h"
#include "core/score/score_text.h"
#include "core/score/score_walk.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/read_only_file.h"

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

bool tooLarge(long long size, size_t limit) {
    if (size <= static_cast<long long>(limit))
        return false;
    stage::log("score not read: %lld bytes, over the %zu a score may have", size, limit);
    return true;
}

// A file whose text needs no preparing goes to the reader straight from the
// file, as the reader would load it alone: the reading then never holds a
// copy of the text beside the reader's own.
ScoreReadOutcome loadFileDocument(stage::ReadOnlyFile& file, size_t limit,
                                  tinyxml2::XMLDocument& document, size_t& textBytes) {
    const uint8_t* text = file.map();
    ScoreTextState state = ScoreTextState::NeedsPreparing;
    std::string problem;
    if (text != nullptr) {
        state = inspectScoreText(text, text + file.size(), problem);
        file.unmap();
    }
    if (state == ScoreTextState::Refused) {
        stage::log("score not read: %s", problem.c_str());
        return ScoreReadOutcome::NotLoaded;
    }
    // The XML reader reads a file to the end it has when it loads it: a file
    // that changed its size since it was looked through is read here instead,
    // never past the limit.
    if (state == ScoreTextState::Ready && file.currentSize() != file.size())
        state = ScoreTextState::NeedsPreparing;
    if (state == ScoreTextState::NeedsPreparing) {
        std::vector<uint8_t> bytes;
        if (!file.readAll(bytes, limit < SIZE_MAX ? limit + 1 : limit)) {
            stage::log("score not read: the file could not be read");
            return ScoreReadOutcome::NotLoaded;
        }
        if (tooLarge(static_cast<long long>(bytes.size()), limit))
            return ScoreReadOutcome::TooLarge;
        textBytes = bytes.size();
        return loadDocument(bytes, document) ? ScoreReadOutcome::Read : ScoreReadOutcome::NotLoaded;
    }
    textBytes = static_cast<size_t>(file.size());
    if (document.LoadFile(file.rewound()) != tinyxml2::XML_SUCCESS) {
        stage::log("score not read: %s", document.ErrorStr());
        return ScoreReadOutcome::NotLoaded;
    }
    return ScoreReadOutcome::Read;
}

// Opens a score file, holds it to the size limit and loads it into `document`:
// Read when the document holds it, with `textBytes` the size of its text.
ScoreReadOutcome loadScoreFile(const std::string& path, size_t limit,
                               tinyxml2::XMLDocument& document, size_t& textBytes) {
    stage::ReadOnlyFile file(path);
    if (file.notRegular()) {
        stage::log("score not read: %s is not a regular file", path.c_str());
        return ScoreReadOutcome::NotAFile;
    }
    if (!file.isOpen()) {
        stage::log("score not read: cannot read %s", path.c_str());
        return ScoreReadOutcome::NotLoaded;
    }
    if (tooLarge(file.size(), limit))
        return ScoreReadOutcome::TooLarge;
    return loadFileDocument(file, limit, document, textBytes);
}

// Fewer bytes of text than any real note or rest takes ("<note><rest/>" and
// its duration); a denser text still reads, its list then grows as usual.
constexpr size_t kLeastBytesPerNote = 24;

bool draftIsFinite(const NoteDraft& draft) {
    return std::isfinite(draft.position) && std::isfinite(draft.duration) &&
           std::isfinite(draft.startTime) && std::isfinite(draft.endTime);
}

std::vector<size_t> startTimeOrder(const std::vector<NoteDraft>& drafts) {
    std::vector<float> startTimes;
    startTimes.reserve(drafts.size());
    for (const NoteDraft& draft : drafts) startTimes.push_back(draft.startTime);
    return exchangeSortOrder(startTimes);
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
    ScoreReadOutcome loaded = ScoreReadOutcome::NotRead;
    {
        tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
        size_t textBytes = 0;
        loaded = loadScoreFile(path, maxScoreBytes, document, textBytes);
    }
    // What is not a regular file was never a downloaded score: it stays.
    if (loaded != ScoreReadOutcome::Read && loaded != ScoreReadOutcome::NotAFile)
        stage::FileUtils::getInstance().removeFile(path);
    return loaded == ScoreReadOutcome::Read;
}

bool MusicXMLParser::getNotesFromMusicXML(const std::string& name, stage::Array* notes) {
    return getNotesFromMusicXMLAtPath(stage::FileUtils::getInstance().getWritablePath() + name,
                                      notes);
}

bool MusicXMLParser::getNotesFromMusicXMLAtPath(const std::string& path, stage::Array* notes) {
    if (notes == nullptr)
        return false;
    (void)readScoreFile(path, notes);  // its outcome is lastOutcome, read below
    // Only a file that cannot be a score is deleted, so that it is fetched
    // again; what is not a regular file is refused and left where it is.
    if (lastOutcome == ScoreReadOutcome::NotLoaded || lastOutcome == ScoreReadOutcome::NoPart ||
        lastOutcome == ScoreReadOutcome::TooLarge) {
        stage::FileUtils::getInstance().removeFile(path);
    }
    return lastOutcome == ScoreReadOutcome::Read;
}

ScoreReadOutcome MusicXMLParser::readScoreFile(const std::string& path, stage::Array* notes) {
    if (notes == nullptr)
        return lastOutcome = ScoreReadOutcome::NotLoaded;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    size_t textBytes = 0;
    const ScoreReadOutcome loaded = loadScoreFile(path, maxScoreBytes, document, textBytes);
    if (loaded != ScoreReadOutcome::Read)
        return lastOutcome = loaded;
    return lastOutcome = readDocument(document, textBytes, notes);
}

ScoreReadOutcome MusicXMLParser::readScoreBytes(std::vector<uint8_t> bytes, stage::Array* notes) {
    if (notes == nullptr)
        return lastOutcome = ScoreReadOutcome::NotLoaded;
    if (tooLarge(static_cast<long long>(bytes.size()), maxScoreBytes))
        return lastOutcome = ScoreReadOutcome::TooLarge;
    const size_t textBytes = bytes.size();
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!loadDocument(bytes, document))
        return lastOutcome = ScoreReadOutcome::NotLoaded;
    return lastOutcome = readDocument(document, textBytes, notes);
}

ScoreReadOutcome MusicXMLParser::readDocument(tinyxml2::XMLDocument& document, size_t textBytes,
                                              stage::Array* notes) {
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || root->FirstChildElement("part") == nullptr) {
        stage::log("score not read: no part");
        return ScoreReadOutcome::NoPart;
    }

    notes->removeAllObjects();
    std::fill(std::begin(noteAccidental), std::end(noteAccidental), 0);
    ScoreDrafts drafts;
    // Room for as many drafts as the text can hold, so that the list never
    // moves while it grows; room not used is never touched and costs no memory.
    drafts.notes.reserve(std::min(textBytes, maxScoreBytes) / kLeastBytesPerNote + 1);
    if (performedReading) {
        const PerformanceOrder order = performanceOrder(root);
        for (const PerformanceOrder::Unresolved& mark : order.unresolved)
            stage::log("score read as written at measure %zu: %s", mark.measure + 1,
                       mark.what.c_str());
        if (order.tooLong || !walkPerformedScore(root, order, drafts)) {
            stage::log(
                "score not read: as performed it has more than %zu notes or lasts more "
                "than %d hours",
                kMaxPerformedRecords, static_cast<int>(kMaxPerformedSeconds / 3600));
            return ScoreReadOutcome::TooLong;
        }
    } else {
        walkScoreParts(root, drafts);
    }
    // The document is the largest thing a reading holds; it goes before the
    // records are made, which then reuse its memory.
    document.Clear();

    minNote = 88;
    maxNote = 0;
    if (!std::all_of(drafts.notes.begin(), drafts.notes.end(), draftIsFinite)) {
        // Such times cannot be performed nor sorted; the score is refused.
        stage::log("score not read: times or positions are not finite");
        return ScoreReadOutcome::NotFinite;
    }
    appendRecords(drafts, startTimeOrder(drafts.notes), notes);
    for (const NoteDraft& draft : drafts.notes) {
        if (draft.key >= 1) {
            minNote = std::min(minNote, draft.key);
            maxNote = std::max(maxNote, draft.key);
        }
    }
    stage::log("min NOte = %d,  max Note = %d", minNote, maxNote);
    return notes->empty() ? ScoreReadOutcome::NoRecords : ScoreReadOutcome::Read;
}
