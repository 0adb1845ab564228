#pragma once

#include <string>

#include "core/score/music_xml_parser.h"

namespace stage {
class Array;
}

namespace pipa::tools {

// A score file named on a tool's command line, read by the app's own reader
// from its bytes, so the user's file is never touched (the reader deletes a
// file it cannot read).
class UserScore {
public:
    UserScore();
    ~UserScore();
    UserScore(const UserScore&) = delete;
    UserScore& operator=(const UserScore&) = delete;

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

private:
    stage::Array* notes_;
    ScoreReadOutcome outcome_ = ScoreReadOutcome::NotRead;
    int minNote_ = 0;
    int maxNote_ = 0;
    std::string problem_;
};

}  // namespace pipa::tools
