#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/score/music_xml_parser.h"

namespace pipa::tools {

// What the app does with a score where that is not what the notation says.
// Every kind but Wheel is a difference; Wheel says where the wheel finger
// applies, which the app does as written.
enum class FindingKind {
    Dropped,    // pitched notes outside the reader's keys, never played
    Tempo,      // measures played at another tempo than the marks say
    Transpose,  // a transposing part, played at written pitch
    Ending,     // an ending played in turn with the others
    Repeat,     // a repeat that is not played out
    Jump,       // a da capo or dal segno that is not followed
    Practice,   // notes outside the practice range: the practice button is hidden
    Chord,      // a chord struck one note per frame over more than 30 ms
    Grace,      // grace notes struck with their main note, not before it
    GraceTime,  // grace notes that take time: the notes after them come later
    WheelLost,  // a wheel-finger mark that reaches no note
    Wheel,      // a note played with the wheel finger

    // Read as performed: a repeat or jump that cannot be followed.
    Unfollowed,
};

const char* findingKindName(FindingKind kind);
bool isDifference(FindingKind kind);

struct Finding {
    FindingKind kind = FindingKind::Dropped;
    int part = -1;            // index into ScoreCheck::partIds; -1 for every part
    int measure = 0;          // ordinal within the part, from 1
    int through = 0;          // last measure of a range (Tempo, Practice); else `measure`
    std::vector<int> keys;    // Dropped, Practice (each key once), Chord, Grace, Wheel
    int count = 0;            // notes (Dropped, Practice, Chord, Grace, GraceTime, Wheel)
                              // or marks (WheelLost)
    int writtenTempo = 0;     // Tempo
    int playedTempo = 0;      // Tempo
    int semitones = 0;        // Transpose: sounding minus written
    int repeatFrom = 0;       // Repeat: the measure the repeat goes back to
    int repeatTimes = 0;      // Repeat: how often the section is written to be played
    std::string label;        // Ending: its number text; Jump: "D.C." or "D.S.";
                              // Unfollowed: what cannot be followed
    float spreadSeconds = 0;  // Chord: first to last strike
    double delayUnits = 0;    // GraceTime: 32nd notes the notes after them come later
    double delaySeconds = 0;  // GraceTime: the same in seconds, at the measure's tempo
};

// The key signature as the app reads it: the note names follow the fifths of
// the first note.
struct KeyReading {
    int fifths = 2;
    std::string mode = "major";
    bool written = false;      // the score writes a key with fifths
    bool modeWritten = false;  // that key has a mode; without one it is major
    int part = 0;              // where the key is written: part index, from 0
    int measure = 0;           // and measure ordinal, from 1
};

struct ScoreCheck {
    ScoreReadOutcome outcome = ScoreReadOutcome::NotRead;
    // Why the score does not read (outcome NotLoaded, NoPart, NotFinite), or a
    // fault of the check itself (outcome Read with `faulty`).
    std::string problem;
    bool faulty = false;

    std::vector<std::string> partIds;  // the part elements' ids ("" when absent)
    // Per part, the measures' written numbers ("" when absent), by ordinal - 1.
    std::vector<std::vector<std::string>> measureNumbers;
    std::vector<Finding> findings;  // by measure, then part, then kind
    KeyReading key;

    int notes = 0;  // pitched records the app keeps
    int rests = 0;
    int dropped = 0;            // pitched notes the reader drops
    float durationSeconds = 0;  // end of the last record the demonstration plays
    bool practiceShown = false;

    bool readable() const {
        return !faulty &&
               (outcome == ScoreReadOutcome::Read || outcome == ScoreReadOutcome::NoRecords);
    }
    int differences() const;
};

// Reads the bytes of a score with the app's reader and compares what it kept
// with the document it came from. `performed`: what the performed reading
// (MusicXMLParser::setPerformedReading) still plays differently; the summary
// is then that reading's.
ScoreCheck checkScore(const std::vector<uint8_t>& bytes, bool performed = false);

}  // namespace pipa::tools
