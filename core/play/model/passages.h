#pragma once

#include <string>
#include <vector>

namespace stage {
class Array;
}

// A stretch of the song a learner repeats: whole measures of the score, and
// where they lie in the scene's time-ordered note list.
struct Passage {
    int firstMeasure = 0;  // 1-based, as the records count them
    int lastMeasure = 0;   // inclusive
    int firstNote = 0;     // the passage's notes are [firstNote, endNote) of the list
    int endNote = 0;
    float startTime = 0;  // the first note's start
    float endTime = 0;    // the latest end of the passage's notes
};

// The passages of a song: the song's `segment` text when it is a list of
// ascending measure ranges ("1-8,9-16,17-24", 1-based, inclusive, every range
// holding notes), otherwise consecutive passages of kDefaultPassageMeasures.
// An empty list when the song has no notes. A text that is given but cannot be
// used falls back to the default with a log line.
std::vector<Passage> cutPassages(const stage::Array* notes, const std::string& segment);

constexpr int kDefaultPassageMeasures = 4;
