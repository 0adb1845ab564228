#pragma once

#include <vector>

#include "core/listen/note_listener.h"

namespace pipa::listen {

// A note as a learner played it: a single stroke, or the wheel finger's run of
// strokes on one key gathered into one note.
struct PlayedNote {
    HeardNote first;  // its first stroke
    int strokes = 1;
    bool tremolo = false;
};

// Runs of this many strokes or more on one key at the wheel finger's rate are
// one tremolo note; shorter runs stay separate notes (two quick repeats).
constexpr int kTremoloStrokes = 3;

// The notes heard, oldest first, with each run of strokes gathered (for tools
// and reports, after the fact: it allocates).
std::vector<PlayedNote> gatherStrokes(const std::vector<HeardNote>& heard);

}  // namespace pipa::listen
