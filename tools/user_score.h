#pragma once

#include <string>

#include "core/score/music_xml_parser.h"

namespace stage {
class Array;
}

namespace pipa::tools {

// A score file named on a tool's command line, read by the app's own reader
// through readScoreFile, which never changes or deletes the file.
class UserScore {
public:
    UserScore();
    ~UserScore();
    UserScore(const UserScore&) = delete;
    UserScore& operator=(const UserScore&) = delete;

    // Read as the score is performed (MusicXMLParser::setPerformedReading)
    // instead of as written; for the readings after this call.
    void setPerformed(bool performed) { performed_ = performed; }

    void read(const std::string& path);
    // The same for a tool that plays the score: false after one line on
    // stderr ("TOOL: PATH: why") when it is not playable.
    bool readToPlay(const char* tool, const std::string& path);

    ScoreReadOutcome outcome() const { return outcome_; }
    stage::Array* notes() const { return notes_; }  // sorted by start time
    int minNote() const { return minNote_; }
    int maxNote() const { return maxNote_; }
    // Read, with at least one pitched note for the demonstration to strike.
    bool playable() const { return outcome_ == ScoreReadOutcome::Read && minNote_ <= maxNote_; }
    // Why the score is not playable, as one line without the file name;
    // empty when it is.
    const std::string& problem() const { return problem_; }
    // Not read, or refused: missing, no regular file, too large, no XML, no
    // part, or times that are no numbers. A score that reads but has nothing
    // to play is no bad file.
    bool isBadFile() const;
    // The exit status of a tool that cannot go on with this score: 2 for a
    // bad file, 1 for one that reads but cannot be played.
    int failureStatus() const { return isBadFile() ? 2 : 1; }

private:
    stage::Array* notes_;
    ScoreReadOutcome outcome_ = ScoreReadOutcome::NotRead;
    int minNote_ = 0;
    int maxNote_ = 0;
    std::string problem_;
    bool performed_ = false;
};

}  // namespace pipa::tools
