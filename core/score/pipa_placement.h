#pragma once

#include "core/score/pipa_strings.h"

// Where a key is played, for the play scene's two views. The scene keeps the
// press index that is sounding and the hand position; it copies them in, asks
// for an index and keeps the hand position the placement leaves behind:
//
//   PipaPlacement placement{soundingIndex, handPosition};
//   int index = placement.extendedIndex(key);
//   handPosition = placement.handPosition;
struct PipaPlacement {
    int soundingIndex = -1;  // press index of the sounding note in the asked view, -1 for none
    int handPosition = 0;    // 0..4, shared by both views

    // Main view (keys 57..81); -1 for a key out of range.
    int mainIndex(int key);
    // Extended view (keys 45..86); -1 for a key out of range.
    int extendedIndex(int key);
};
