#pragma once

// The pipa's four strings (0 = lowest) as the play scene shows them. The main
// view has 13 positions per string (code 0..11 = frets 1..12, code 12 = open);
// the extended view has 30 (code 0..28 = frets 1..29, code 29 = open).
// A press index is string * positions + code.

enum class PipaView { Main, Extended };

constexpr int kPipaStringCount = 4;
constexpr int kHandPositionCount = 5;

struct KeyRange {
    int lowest;
    int highest;
    bool contains(int key) const { return lowest <= key && key <= highest; }
};

int positionsPerString(PipaView view);  // 13 or 30
int highestFret(PipaView view);         // 12 or 29
int openStringKey(PipaView view, int string);
// Open string to the highest fret.
KeyRange stringReach(PipaView view, int string);
// What a string reaches from one of the five hand positions; string 0 at hand
// position 4 reaches nothing (-1, -1).
KeyRange handPositionRange(int handPosition, int string);
// The strings tried, in order, when `string` is sounding; the last is `string`.
const int* stringPreference(int string);

// The fret of a position code on any string (0 for the open string's code);
// -1, "no code", gives 0 as well.
int codeFret(PipaView view, int code);
// Press index helpers; an index outside the view gives -1.
int pressIndexString(PipaView view, int index);
int pressIndexFret(PipaView view, int index);
int pressIndexKey(PipaView view, int index);
// The index of a fret (0 = open) on a string; -1 outside the string's reach.
int pressIndexFor(PipaView view, int string, int fret);
