#include "core/score/pipa_placement.h"

namespace {

// The first string of the reference string's preference row that the hand
// reaches the key with, else the reference string. A string that cannot sound
// the key at all in this view is replaced by the first string of the same row
// that can, because the position named would otherwise sound another pitch.
int chooseString(PipaView view, int key, int referenceString, int handPosition) {
    const int* row = stringPreference(referenceString);
    int chosen = referenceString;
    for (int k = 0; k < kPipaStringCount - 1; ++k) {
        if (handPositionRange(handPosition, row[k]).contains(key)) {
            chosen = row[k];
            break;
        }
    }
    if (stringReach(view, chosen).contains(key))
        return chosen;
    for (int k = 0; k < kPipaStringCount; ++k) {
        if (stringReach(view, row[k]).contains(key))
            return row[k];
    }
    return chosen;
}

int indexOnString(PipaView view, int string, int key) {
    int perString = positionsPerString(view);
    int d = key - openStringKey(view, string) + string * perString;
    if (d % perString == 0)
        return (d / perString) * perString + perString - 1;
    return (d / perString) * perString + d % perString - 1;
}

// A sounding index outside the view counts as nothing sounding.
int soundingString(PipaView view, int soundingIndex) {
    return soundingIndex >= 0 ? pressIndexString(view, soundingIndex) : -1;
}

}  // namespace

int PipaPlacement::mainIndex(int key) {
    if (key < 57 || key > 81)
        return -1;
    int sounding = soundingString(PipaView::Main, soundingIndex);
    if (sounding >= 0 && pressIndexKey(PipaView::Main, soundingIndex) == key)
        return soundingIndex;

    if (key <= 61) {
        handPosition = 2;
    } else if (key > 74) {
        handPosition = 3;
    }
    int reference = sounding >= 0 ? sounding : 2;
    int string = chooseString(PipaView::Main, key, reference, handPosition);
    return indexOnString(PipaView::Main, string, key);
}

int PipaPlacement::extendedIndex(int key) {
    if (key < 45 || key > 86)
        return -1;
    int sounding = soundingString(PipaView::Extended, soundingIndex);
    if (sounding >= 0 && pressIndexKey(PipaView::Extended, soundingIndex) == key) {
        return soundingIndex;
    }

    if (handPosition < 0)
        handPosition = 0;
    if (handPosition >= kHandPositionCount)
        handPosition = kHandPositionCount - 1;
    while (handPosition > 0 && handPositionRange(handPosition, 0).lowest > key) --handPosition;
    while (handPosition < kHandPositionCount - 1 &&
           handPositionRange(handPosition, 3).highest < key) {
        ++handPosition;
    }
    int reference = sounding >= 0 ? sounding : 0;
    int string = chooseString(PipaView::Extended, key, reference, handPosition);
    return indexOnString(PipaView::Extended, string, key);
}
