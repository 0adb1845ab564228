#pragma once

#include <cstdint>
#include <string>

// Key numbers count semitones with middle C (C4) = 60 and A0 = 21.
constexpr int kLowestTableKey = 21;
constexpr int kAccidentalTableSize = 88;  // keys 21..108
constexpr int kLowestScoreKey = 45;       // A2
constexpr int kHighestScoreKey = 86;      // D6

// The alteration last read for each unaltered key (index = key - 21) during
// the current score reading; the reader clears it when a reading starts.
extern int32_t noteAccidental[kAccidentalTableSize];

// The key number of a text such as "C/4", "Bb/3" or "F##/5": letter, optional
// accidentals, "/", octave digit. An unknown letter gives 0.
int toneFromKey(const std::string& key);
// toneFromKey(step + "/" + octave) without building the text.
int toneFromStepAndOctave(const char* step, const char* octave);
