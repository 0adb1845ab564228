/*
 * Converts between press indices, string and fret pairs, and key numbers for two views that differ
 * in fret count and open keys. The functions that take a string, hand position or index check it
 * first and answer -1, or a range of -1 to -1, when it is out of bounds; stringPreference falls
 * back to a row instead. Nothing here changes state, so calls can come in any order.
 */
#include "core/score/pipa_strings.h"

namespace {

constexpr int kMainOpenKeys[kPipaStringCount] = {57, 62, 64, 69};
constexpr int kExtendedOpenKeys[kPipaStringCount] = {45, 50, 52, 57};

constexpr KeyRange kHandPositionRanges[kHandPositionCount][kPipaStringCount] = {
    {{45, 51}, {50, 56}, {52, 58}, {57, 63}}, {{52, 57}, {57, 62}, {59, 64}, {64, 69}},
    {{57, 62}, {62, 67}, {64, 69}, {69, 74}}, {{62, 66}, {67, 74}, {69, 76}, {74, 81}},
    {{-1, -1}, {74, 74}, {76, 81}, {81, 86}},
};

// Another string first, so that the sounding note can ring on.
constexpr int kStringPreference[kPipaStringCount][kPipaStringCount] = {
    {1, 2, 3, 0},
    {0, 2, 3, 1},
    {1, 3, 0, 2},
    {2, 1, 0, 3},
};

bool validString(int string) {
    return string >= 0 && string < kPipaStringCount;
}

}  // namespace

int positionsPerString(PipaView view) {
    return view == PipaView::Main ? 13 : 30;
}

int highestFret(PipaView view) {
    return positionsPerString(view) - 1;
}

int openStringKey(PipaView view, int string) {
    if (!validString(string))
        return -1;
    return view == PipaView::Main ? kMainOpenKeys[string] : kExtendedOpenKeys[string];
}

KeyRange stringReach(PipaView view, int string) {
    if (!validString(string))
        return {-1, -1};
    int open = openStringKey(view, string);
    return {open, open + highestFret(view)};
}

KeyRange handPositionRange(int handPosition, int string) {
    if (handPosition < 0 || handPosition >= kHandPositionCount || !validString(string)) {
        return {-1, -1};
    }
    return kHandPositionRanges[handPosition][string];
}

const int* stringPreference(int string) {
    // A bad string gets row 0, so the result is never null and always has four entries.
    return kStringPreference[validString(string) ? string : 0];
}

int pressIndexString(PipaView view, int index) {
    int perString = positionsPerString(view);
    if (index < 0 || index >= perString * kPipaStringCount)
        return -1;
    return index / perString;
}

int codeFret(PipaView view, int code) {
    return code == highestFret(view) ? 0 : code + 1;
}

int pressIndexFret(PipaView view, int index) {
    // Without this check index -1 would give code -1, which codeFret turns into fret 0, the open
    // string.
    if (pressIndexString(view, index) < 0)
        return -1;
    return codeFret(view, index % positionsPerString(view));
}

int pressIndexKey(PipaView view, int index) {
    int string = pressIndexString(view, index);
    if (string < 0)
        return -1;
    // In the main view index 25 is string 1, code 12, so fret 0 and key 62.
    return openStringKey(view, string) + pressIndexFret(view, index);
}

int pressIndexFor(PipaView view, int string, int fret) {
    if (!validString(string) || fret < 0 || fret > highestFret(view))
        return -1;
    // Reverses codeFret, so fret 0 takes the string's last code.
    int code = fret == 0 ? highestFret(view) : fret - 1;
    return string * positionsPerString(view) + code;
}
