#pragma once

#include <cstddef>
#include <vector>

namespace stage {
class Array;
}

namespace pipa::tools {

// The demonstration starts at most one record a frame, so the notes of a
// chord sound in consecutive frames; a rest or a tie continuation at the same
// time takes its frame too.
struct SpreadChord {
    std::vector<size_t> members;  // indices of its pitched records in the list
    double spreadSeconds = 0;     // from the first pitched record to the last struck one
};

constexpr double kDemonstrationFramesPerSecond = 60;
constexpr double kChordSpreadLimitSeconds = 0.030;

// The chords (pitched records sharing one start time, grace notes left out)
// of the reader's sorted list whose strikes spread over more than the limit at
// a steady frame rate.
std::vector<SpreadChord> spreadChords(const stage::Array* sorted,
                                      double framesPerSecond = kDemonstrationFramesPerSecond,
                                      double limitSeconds = kChordSpreadLimitSeconds);

// The pitched grace notes of the sorted list that start at the same time as a
// pitched note that is no grace: the demonstration strikes them with that
// note, not before it. Indices in list order.
std::vector<size_t> gracesStruckWithTheirNote(const stage::Array* sorted);

}  // namespace pipa::tools
