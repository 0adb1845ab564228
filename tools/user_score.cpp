#include "tools/user_score.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/score/score_text.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"
#include "stage/log.h"
#include "tools/score_file.h"

namespace pipa::tools {

namespace {

const char kNotRead[] = "score not read: ";

// The reader says why a document did not load in its log line. The XML
// parser's part of it reads "Error=XML_ERROR_NAME ErrorID=N (0xN) Line
// number=L[: detail]"; it becomes "line L: name 'element'" or "line L: name,
// detail".
std::string loadProblem(const std::string& why) {
    const std::string errorTag = "Error=XML_ERROR_";
    const std::string lineTag = "Line number=";
    if (why.rfind(errorTag, 0) != 0)
        return why;
    std::string name = why.substr(errorTag.size(), why.find(' ') - errorTag.size());
    for (char& c : name)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string text = name;
    const size_t lineAt = why.find(lineTag);
    if (lineAt != std::string::npos) {
        const int line = std::atoi(why.c_str() + lineAt + lineTag.size());
        if (line > 0)
            text = "line " + std::to_string(line) + ": " + text;
        const size_t detailAt = why.find(": ", lineAt);
        const std::string detail =
            detailAt != std::string::npos ? why.substr(detailAt + 2) : std::string();
        const std::string elementTag = "XMLElement name=";
        if (detail.rfind(elementTag, 0) == 0) {
            text += " '" + detail.substr(elementTag.size()) + "'";
        } else if (!detail.empty()) {
            text += ", " + detail;
        }
    }
    return text;
}

// The pitched notes of the document, counted where the reader walks: every
// "note" with a "pitch" in a "measure" of a "part" of the root.
int pitchedNotes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string ignored;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!readScoreFileBytes(path, bytes, ignored) || !prepareScoreText(bytes, ignored) ||
        document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
            tinyxml2::XML_SUCCESS ||
        document.RootElement() == nullptr) {
        return 0;
    }
    int count = 0;
    using tinyxml2::XMLElement;
    for (const XMLElement* part = document.RootElement()->FirstChildElement("part");
         part != nullptr; part = part->NextSiblingElement("part")) {
        for (const XMLElement* measure = part->FirstChildElement("measure"); measure != nullptr;
             measure = measure->NextSiblingElement("measure")) {
            for (const XMLElement* note = measure->FirstChildElement("note"); note != nullptr;
                 note = note->NextSiblingElement("note")) {
                if (note->FirstChildElement("pitch") != nullptr)
                    ++count;
            }
        }
    }
    return count;
}

std::string noPlayableNotes(int pitched) {
    std::string why = "read, no playable notes (";
    if (pitched == 0)
        return why + "the score has no pitched note)";
    if (pitched == 1)
        return why + "its one note lies outside keys 45 to 86)";
    return why + "all " + std::to_string(pitched) + " notes lie outside keys 45 to 86)";
}

}  // namespace

UserScore::UserScore() : notes_(stage::Array::create()) {
    notes_->retain();
}

UserScore::~UserScore() {
    notes_->release();
    // The list and its records were made autoreleased; a tool may end before
    // any frame drains the pool.
    stage::AutoreleasePool::getInstance().drain();
}

void UserScore::read(const std::string& path) {
    const std::string refusal = scoreFileRefusal(path);
    if (!refusal.empty()) {
        outcome_ = ScoreReadOutcome::NotLoaded;
        problem_ = refusal;
        return;
    }
    // The reader's log line says why it gave up; the tool says it in its own line.
    std::string why;
    stage::setLogSink([&why](const std::string& line) {
        if (why.empty() && line.rfind(kNotRead, 0) == 0)
            why = line.substr(sizeof kNotRead - 1);
    });
    MusicXMLParser* reader = MusicXMLParser::getInstance();
    // From the file itself, as the app reads it; the reader never changes it.
    const bool wasPerformed = reader->isPerformedReading();
    reader->setPerformedReading(performed_);
    outcome_ = reader->readScoreFile(path, notes_);
    reader->setPerformedReading(wasPerformed);
    stage::setLogSink({});
    minNote_ = reader->getMinNote();
    maxNote_ = reader->getMaxNote();

    switch (outcome_) {
        case ScoreReadOutcome::NotLoaded:
            problem_ = "the document did not load";
            if (!why.empty())
                problem_ += " (" + loadProblem(why) + ")";
            break;
        case ScoreReadOutcome::NoPart:
            problem_ = "the document has no part";
            break;
        case ScoreReadOutcome::NotFinite:
            problem_ = "not played: its times or positions are not finite numbers";
            break;
        case ScoreReadOutcome::TooLong:
            problem_ = "not read: as performed, " + (why.empty() ? "too long" : why);
            break;
        case ScoreReadOutcome::NoRecords:
        case ScoreReadOutcome::Read:
            problem_ = playable() ? "" : noPlayableNotes(pitchedNotes(path));
            break;
        default:
            problem_ = why.empty() ? "not read" : "not read (" + why + ")";
    }
}

bool UserScore::isBadFile() const {
    return outcome_ != ScoreReadOutcome::Read && outcome_ != ScoreReadOutcome::NoRecords;
}

bool UserScore::readToPlay(const char* tool, const std::string& path) {
    read(path);
    if (playable())
        return true;
    std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), problem_.c_str());
    return false;
}

}  // namespace pipa::tools
