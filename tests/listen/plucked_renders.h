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
