#pragma once

#include <string>
#include <vector>

namespace stage {
class Array;
}

// A score as numbered notation sees it: measures of events, each event a
// digit (or a stack of them) with its length, graces and marks. Built from the
// records the app's own score reader makes, so that the pages show what the
// app plays.
namespace pipa::assets {

struct JianpuPitch {
    int degree = 0;      // 1..7; 0 is a rest
    int accidental = 0;  // +1 sharp, -1 flat, relative to the key's scale
    int octave = 0;      // dots: above when positive, below when negative
};

struct JianpuEvent {
    std::vector<JianpuPitch> pitches;  // lowest first; a rest is one pitch of degree 0
    std::vector<JianpuPitch> graces;   // sounded before it, in order
    float start = 0;                   // from the measure start, in 32nd notes
    float length = 0;                  // in 32nd notes
    bool wheel = false;                // wheel-finger tremolo
    bool tieStart = false;
    bool tieStop = false;
};

struct JianpuMeasure {
    std::vector<JianpuEvent> events;
};

struct JianpuScore {
    std::string title;
    std::string origin;   // the first creator, e.g. where a folk song comes from
    std::string keyText;  // "1=E", "1=♭B"
    int beats = 4;
    int beatType = 4;
    int tempo = 120;
    std::vector<JianpuMeasure> measures;

    float measureLength() const { return beats * 32.0f / beatType; }
};

// The degree, accidental and octave of a key number in the major key of
// `fifths`, whose tonic lies in the octave from middle C.
JianpuPitch jianpuPitch(int key, int fifths);
// The key as numbered notation writes it, its sign before the letter: "1=♭E",
// "1=♯F".
std::string jianpuKeyText(int fifths);
// "♯" for +1, "♭" for -1, "" for none.
const char* accidentalSign(int accidental);

// Reads the score at `path` with the app's reader, plus its title, first
// creator and time signature. A score of one part whose measures are full is
// expected: a note that runs past a bar line stays in its measure. False, with
// the reason in `problem`, when the reader gives no records.
bool readJianpuScore(const std::string& path, JianpuScore& score, std::string& problem);

}  // namespace pipa::assets
