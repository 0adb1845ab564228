#pragma once

#include <string>

// Numbered-notation glyph pictures: entry i is the note i semitones above the
// degree-three glyph three octaves low; entry 32 is the unmarked "one".
constexpr int kGlyphCount = 70;
extern std::string noteNumberImages[kGlyphCount];
extern std::string noteNumberImagesIpad[kGlyphCount];

// Glyph indices n whose note is a sharp are never shown on the strings.
bool isSharpGlyph(int n);

// Glyph-table index of each string's open note, by tuning (a PipaKeySig value).
constexpr int kTuningCount = 8;
extern const int kMainOpenNotes[kTuningCount][4];
extern const int kHalfOpenNotes[kTuningCount][4];

// The host's tuning clamped into the table rows.
int clampTuning(int tuning);
