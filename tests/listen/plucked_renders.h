#pragma once

// Test material for the listening: melodies rendered at test time by
// fluidsynth from real sampled plucked instruments of the General MIDI
// soundfont (none of them a pipa, so every figure from them is a proxy),
// optionally with a room reverb (sox) and noise at 20 dB SNR. The true onset
// of every note is its MIDI note-on.
#include <cstdint>
#include <string>
#include <vector>

namespace pipa::listen::testing {

// The General MIDI programs used: koto, shamisen, nylon and steel guitar,
// banjo and harp (numbered from 0).
constexpr int kKoto = 107, kShamisen = 106, kNylonGuitar = 24, kSteelGuitar = 25, kBanjo = 105,
              kHarp = 46;
extern const int kPluckedPrograms[6];
const char* programName(int program);

struct TrueNote {
    double onset = 0;     // seconds
    double duration = 0;  // seconds (of the whole run for a tremolo)
    int key = 60;
    int velocity = 96;
    int strokes = 1;      // > 1: a wheel-finger tremolo at strokes / duration a second
    int chord = -1;       // notes of one strum share a number
};

struct Melody {
    std::string name;
    int program = kNylonGuitar;
    std::vector<TrueNote> notes;
};

// Why renders cannot be made here (fluidsynth, its soundfont or sox missing),
// empty when they can.
std::string renderUnavailable();

enum class Room { Clean, NoisyReverb };

// Renders at 44.1 kHz into `dir`; the mono samples and the WAV's path. False
// when a program failed.
bool render(const Melody& melody, Room room, const std::string& dir, std::vector<float>& mono,
            std::string& wavPath);

// The fixed seeded list of generated melodies: each has single notes over the
// pipa's range, fourths, fifths and other chords strummed within 60 ms, and
// wheel-finger tremolos; `index` picks the seed and the instrument.
Melody generatedMelody(int index, double tempoScale = 1.0);
// Our example songs, read by the app's reader, at the given tempo scale.
std::vector<Melody> exampleSongs(const std::string& sourceDir, double tempoScale);

// The usual note metric: a detected note matches a reference note of the same
// key whose onset lies within `tolerance` seconds; one-to-one.
struct NoteMatch {
    int matched = 0;
    int detected = 0;
    int reference = 0;
    double precision() const { return detected ? double(matched) / detected : 0; }
    double recall() const { return reference ? double(matched) / reference : 0; }
    double f() const {
        const double p = precision(), r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0;
    }
};
struct TimedKey {
    double onset = 0;
    int key = 0;
};
NoteMatch matchNotes(const std::vector<TimedKey>& reference, const std::vector<TimedKey>& detected,
                     double tolerance = 0.05);
// The reference of a melody: one entry per note, a tremolo counted once.
std::vector<TimedKey> referenceOf(const Melody& melody);

// A program's output lines (stdout), or false when it could not run.
bool runProgram(const std::string& command, std::vector<std::string>& lines);

}  // namespace pipa::listen::testing

namespace pipa::listen::testing {

// How the listening did on one render, fed as the app feeds it: blocks of 256
// samples, analysed once per 60 Hz frame (735 samples at 44.1 kHz).
struct BlindResult {
    std::vector<TimedKey> notes;          // tremolo runs gathered, one entry each
    std::vector<double> latencies;        // per note: named minus its true onset, s
    std::vector<double> onsetErrors;      // per matched note: heard minus true onset, s
    std::vector<double> centsErrors;      // per matched single note: |cents|
    int tremolos = 0, tremolosHeard = 0;  // true tremolos, and those heard as one
};
BlindResult hearMelody(const Melody& melody, const std::vector<float>& mono);

// One expected note of a melody as practice expects it: a note, the keys of a
// strum, or a wheel-finger note.
struct ExpectedAt {
    double onset = 0;
    std::vector<int> keys;
    bool wheel = false;
};
std::vector<ExpectedAt> expectedOf(const Melody& melody);

// Each expected note judged on its own: the judge is armed with it 30 ms
// before its true onset (as practice arms the next tip once the last is
// settled) and gives up 400 ms after. `played` is what sounds (the melody
// with some notes changed); results: 1 right, 2 wrong, 0 nothing.
struct JudgeResult {
    std::vector<int> verdicts;
    std::vector<double> latencies;  // right verdicts: settled minus true onset, s
};
JudgeResult judgeMelody(const std::vector<ExpectedAt>& expected, const std::vector<float>& mono);

// The melody with every fourth plain note moved by +1, -1, +2, -2, +12 or -12
// semitones in turn; `changed` marks the expected notes that became wrong.
Melody withWrongNotes(const Melody& melody, std::vector<bool>& changed);

}  // namespace pipa::listen::testing
