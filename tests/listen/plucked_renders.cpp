/*
 * Builds melodies whose notes are known, renders them to audio with outside programs, and measures
 * how well a NoteListener hears and judges them. A melody is generated or read from an example
 * score, and may be given wrong notes; render() turns it into MIDI, then a WAV file, then samples.
 * hearMelody() and judgeMelody() feed those samples in blocks, grouped as a 60 Hz host would, and
 * compare the outcome with the melody. Onsets in the reference are rounded to the MIDI tick, so
 * they match what was rendered.
 */
#include "tests/listen/plucked_renders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"
#include "tools/wav_reader.h"

namespace pipa::listen::testing {

// The order matters: generatedMelody picks by index % 6, so changing it changes which instrument
// plays each melody.
const int kPluckedPrograms[6] = {kKoto, kShamisen, kNylonGuitar, kSteelGuitar, kBanjo, kHarp};

namespace {

const char kSoundfont[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kRate = 44100;
// MIDI time: 480 ticks a quarter at 120 quarters a minute, 960 ticks a second.
constexpr int kTicksPerSecond = 960;

// The shell's command -v exits with 0 when it finds the program; its output is thrown away.
bool onPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Writes a MIDI variable-length number: seven bits a byte, highest first, with the top bit set on
// each byte but the last. The bytes are found lowest first and then emitted backwards. 960 is 7 *
// 128 + 64, giving 0x40 and then 0x87, written as 87 40. Five bytes are enough for 32 bits.
void putVariable(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = value & 0x7F;
    while (value >>= 7) bytes[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (n--) out.push_back(bytes[n]);
}

struct MidiEvent {
    int64_t tick;
    int order;  // note-offs before note-ons at one tick
    uint8_t status, data1, data2;
};

// Collects the events with absolute ticks, sorts them, and writes them as one track of time
// differences. A note with several strokes becomes that many on and off pairs on one key.
bool writeMidi(const std::string& path, const Melody& melody) {
    std::vector<MidiEvent> events;
    events.push_back({0, 0, 0xC0, static_cast<uint8_t>(melody.program), 0});
    for (const TrueNote& note : melody.notes) {
        const double stroke = note.duration / std::max(1, note.strokes);
        for (int s = 0; s < std::max(1, note.strokes); ++s) {
            const double on = note.onset + s * stroke;
            // Strokes stop at 95% of their spacing, so each is released before the next is struck:
            // five strokes in 0.5 s start 100 ms apart and last 95 ms. A single note keeps its
            // whole duration.
            const double off = note.strokes > 1 ? on + stroke * 0.95 : note.onset + note.duration;
            const int64_t onTick = std::llround(on * kTicksPerSecond);
            // At least one tick long. With equal ticks the sort would put the note-off before its
            // own note-on and leave the note sounding.
            const int64_t offTick = std::max<int64_t>(onTick + 1, std::llround(off * kTicksPerSecond));
            events.push_back({onTick, 1, 0x90, static_cast<uint8_t>(note.key),
                              static_cast<uint8_t>(note.velocity)});
            events.push_back({offTick, 0, 0x80, static_cast<uint8_t>(note.key), 0});
        }
    }
    // Ascending ticks keep the differences below from going negative. When a key is struck again
    // at the tick where it ends, the off must come first or it would silence the new note. The
    // stable sort keeps equal events in the order they were added.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> track;
    // Tempo: 500000 microseconds a quarter.
    const uint8_t tempo[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    track.insert(track.end(), tempo, tempo + sizeof tempo);
    int64_t last = 0;
    for (const MidiEvent& e : events) {
        putVariable(track, static_cast<uint32_t>(e.tick - last));
        last = e.tick;
        track.push_back(e.status);
        track.push_back(e.data1);
        // A program change carries one data byte, the note events two; an extra byte would be read
        // as the next time difference.
        if ((e.status & 0xF0) != 0xC0)
            track.push_back(e.data2);
    }
    // One second of the last notes' ringing before the end.
    putVariable(track, kTicksPerSecond);
    // The end-of-track event, which a MIDI track must close with.
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::ofstream file(path, std::ios::binary);
    // Format 0, one track, and 0x01E0 = 480 ticks a quarter. Together with the tempo of half a
    // second a quarter this gives the 960 of kTicksPerSecond, so the three must change together.
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0};
    file.write(reinterpret_cast<const char*>(header), sizeof header);
    // The length stands before the data and is big-endian, hence the track is built in memory
    // first.
    const uint32_t size = static_cast<uint32_t>(track.size());
    const uint8_t trackHeader[] = {'M', 'T', 'r', 'k', static_cast<uint8_t>(size >> 24),
                                   static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                                   static_cast<uint8_t>(size)};
    file.write(reinterpret_cast<const char*>(trackHeader), sizeof trackHeader);
    file.write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(size));
    // A failed open leaves the stream in error too, so this one test covers opening and writing.
    return static_cast<bool>(file);
}

// Noise shaped like a room's (more low than high), at `snrDb` below the
// signal's level while it sounds.
void addNoise(std::vector<float>& mono, double snrDb, uint32_t seed) {
    // The level is taken over samples above 0.001, so that rests do not pull it down and make the
    // noise too quiet.
    double sum = 0;
    size_t loud = 0;
    for (float s : mono) {
        if (std::fabs(s) > 1e-3f) {
            sum += double(s) * s;
            ++loud;
        }
    }
    // In a silent signal there is no level to measure, and the division below would be by zero.
    if (loud == 0)
        return;
    const double signalRms = std::sqrt(sum / loud);
    std::mt19937 random(seed);
    std::normal_distribution<float> white(0.0f, 1.0f);
    std::vector<float> noise(mono.size());
    float low = 0;
    double noiseSum = 0;
    for (float& n : noise) {
        const float w = white(random);
        low = 0.97f * low + 0.03f * w;  // a one-pole low-pass, mixed with white
        n = 4.0f * low + 0.3f * w;
        noiseSum += double(n) * n;
    }
    const double noiseRms = std::sqrt(noiseSum / noise.size());
    // Dividing by the noise's measured level makes the result independent of the filter's own
    // gain. At 20 dB the power term is 0.1, so a signal level of 0.1 gets noise of level 0.01.
    const double gain = signalRms / noiseRms * std::pow(10.0, -snrDb / 20.0);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] += static_cast<float>(gain * noise[i]);
}

}  // namespace

// These names become part of melody names and so of file names; programs outside the six share one
// name.
const char* programName(int program) {
    switch (program) {
        case kKoto: return "koto";
        case kShamisen: return "shamisen";
        case kNylonGuitar: return "nylon";
        case kSteelGuitar: return "steel";
        case kBanjo: return "banjo";
        case kHarp: return "harp";
        default: return "program";
    }
}

// Names the first thing missing, in the order synthesiser, soundfont, sox. sox is asked for even
// though a clean render does not run it.
std::string renderUnavailable() {
    if (!onPath("fluidsynth"))
        return "fluidsynth is not installed (Debian package fluidsynth)";
    if (!std::filesystem::exists(kSoundfont))
        return std::string("no soundfont at ") + kSoundfont + " (Debian package fluid-soundfont-gm)";
    if (!onPath("sox"))
        return "sox is not installed (Debian package sox)";
    return "";
}

// Collects the command's standard output line by line, without the newlines. True needs both a
// started command and an exit status of 0; after a failure lines may still hold what was printed.
bool runProgram(const std::string& command, std::vector<std::string>& lines) {
    lines.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char buffer[4096];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        // fgets cuts a line longer than the buffer into pieces, so pieces are joined until one
        // ends in a newline.
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    // pclose waits for the command to end and gives its status.
    return pclose(pipe) == 0;
}

// Leaves the MIDI file, the dry WAV and the final WAV in dir, which must already exist. The paths
// stand in single quotes in shell commands, so neither dir nor the melody's name may contain one.
bool render(const Melody& melody, Room room, const std::string& dir, std::vector<float>& mono,
            std::string& wavPath) {
    const std::string base = dir + "/" + melody.name;
    if (!writeMidi(base + ".mid", melody))
        return false;
    const std::string dry = base + "-dry.wav";
    // No chorus or reverb of fluidsynth's own: the room is added by sox.
    std::vector<std::string> ignored;
    const std::string synth = "fluidsynth -ni -q -R 0 -C 0 -g 0.5 -r 44100 -F '" + dry + "' " +
                              kSoundfont + " '" + base + ".mid' >/dev/null 2>&1";
    if (!runProgram(synth, ignored))
        return false;
    std::string source = dry;
    // The dry file is kept and the reverb goes to a second one; "remix -" mixes its channels down
    // to one.
    if (room == Room::NoisyReverb) {
        source = base + "-room.wav";
        const std::string reverb = "sox -q '" + dry + "' '" + source +
                                   "' reverb 40 50 60 100 0 0 remix - >/dev/null 2>&1";
        if (!runProgram(reverb, ignored))
            return false;
    }
    tools::WavSamples samples;
    std::string problem;
    // Another rate is refused because the callers turn sample positions into seconds with kRate.
    if (!tools::readWav(source, samples, problem) || samples.sampleRate != kRate)
        return false;
    mono = std::move(samples.mono);
    // Seeding from the name gives each melody its own noise and repeats it on the next run with
    // the same standard library.
    if (room == Room::NoisyReverb)
        addNoise(mono, 20.0, static_cast<uint32_t>(std::hash<std::string>{}(melody.name)));
    // Written after the noise is added, so the file holds the signal that the listener is given.
    wavPath = base + (room == Room::Clean ? "-clean.wav" : "-noisy.wav");
    return tools::writeWav(wavPath, mono, kRate);
}

// The seed depends on index and not on tempoScale, so one index gives the same keys and the same
// kinds of notes at any tempo, and only times differ. Index must not be negative, as it also
// selects the instrument.
Melody generatedMelody(int index, double tempoScale) {
    std::mt19937 random(static_cast<uint32_t>(1000 + index));
    Melody melody;
    melody.program = kPluckedPrograms[index % 6];
    // The tempo is part of the name to keep renders from overwriting each other: 1.5 adds "-t150".
    melody.name = std::string("melody") + std::to_string(index) + "-" + programName(melody.program) +
                  (tempoScale != 1.0 ? "-t" + std::to_string(int(tempoScale * 100)) : "");
    // The notes lie on a pentatonic scale over the range, as most pipa tunes do.
    std::vector<int> scale;
    for (int key = 45; key <= 86; ++key) {
        // Adding 120 keeps the difference positive for keys below 50: key 45 gives 115 % 12 = 7,
        // an A, which is kept.
        const int degree = (key - 50 + 120) % 12;  // D pentatonic: D E F# A B
        if (degree == 0 || degree == 2 || degree == 4 || degree == 7 || degree == 9)
            scale.push_back(key);
    }
    std::uniform_int_distribution<int> step(-3, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int at = static_cast<int>(scale.size() / 2);
    double time = 0.5;
    int chord = 0;
    for (int n = 0; n < 28; ++n) {
        // A random walk of up to three scale steps, held at the ends of the scale.
        at = std::clamp(at + step(random), 0, static_cast<int>(scale.size()) - 1);
        // Three beats in ten are short, 0.2 s, and the rest last 0.35 to 0.65 s, before the tempo
        // is applied.
        const double beat = (unit(random) < 0.3 ? 0.2 : 0.35 + 0.3 * unit(random)) / tempoScale;
        // Below 0.12 the note is a tremolo, below 0.3 a strum, otherwise a single pluck. A tremolo
        // draw on a key above 80 falls through to the strum.
        const double kind = unit(random);
        TrueNote note;
        note.onset = time;
        note.key = scale[static_cast<size_t>(at)];
        note.velocity = 70 + static_cast<int>(50 * unit(random));
        note.duration = beat * 0.9;
        if (kind < 0.12 && note.key <= 80) {
            // A wheel-finger tremolo of 8 to 16 strokes a second.
            const double rate = 8.0 + 8.0 * unit(random);
            note.strokes = 5 + static_cast<int>(4 * unit(random));
            // Derived from the rate so that writeMidi's division gives the spacing back: six
            // strokes at 12 a second last 0.5 s, 1/12 s each.
            note.duration = note.strokes / rate;
            melody.notes.push_back(note);
            time += note.duration + 0.15;
            continue;
        }
        if (kind < 0.3) {
            // A strum of two or three keys within 60 ms: fourths and fifths
            // above a root, or a root and its octave's fifth.
            const int intervals[][2] = {{5, 0}, {7, 0}, {7, 12}, {5, 12}, {4, 7}, {3, 7}, {7, 0}};
            // A second interval of 0 means two keys, not three. The remainder keeps the index in
            // range should the product round up to 7.
            const auto& shape = intervals[static_cast<size_t>(unit(random) * 7) % 7];
            // Lowers the root until the highest key fits: with {7, 12} a root of 83 becomes 74 and
            // its octave 86.
            note.key = std::min(note.key, 86 - std::max(shape[0], shape[1]));
            note.chord = chord;
            note.duration = std::max(beat, 0.35);
            melody.notes.push_back(note);
            const double spread = 0.015 + 0.02 * unit(random);
            // Each upper key starts one spread later and is shortened by as much, so the whole
            // strum ends together.
            for (int k = 0; k < 2 && shape[k] > 0; ++k) {
                TrueNote upper = note;
                upper.key = note.key + shape[k];
                upper.onset = note.onset + spread * (k + 1);
                upper.duration = note.duration - spread * (k + 1);
                melody.notes.push_back(upper);
            }
            ++chord;
            time += note.duration + 0.05;
            continue;
        }
        melody.notes.push_back(note);
        time += beat;
    }
    return melody;
}

// Scores that cannot be read, and those with no usable notes, are left out, so the result may hold
// fewer songs than there are files.
std::vector<Melody> exampleSongs(const std::string& sourceDir, double tempoScale) {
    std::vector<Melody> songs;
    const char* files[] = {"d_major_melody", "strums_and_graces", "two_staff_piece"};
    int which = 0;
    for (const char* file : files) {
        stage::Array* notes = stage::Array::create();
        const std::string path = sourceDir + "/examples/scores/" + file + ".musicxml";
        if (MusicXMLParser::getInstance()->readScoreFile(path, notes) != ScoreReadOutcome::Read)
            continue;
        Melody song;
        // Three files read in turn get entries 2, 1 and 0 of the list: nylon guitar, shamisen,
        // koto. A file that is skipped does not use up an entry.
        song.program = kPluckedPrograms[(which++ * 5 + 2) % 6];
        song.name = std::string(file) + "-" + programName(song.program) + "-t" +
                    std::to_string(int(tempoScale * 100));
        double lastOnset = -1;
        for (stage::Ref* object : *notes) {
            // The cast is unchecked and relies on the parser putting nothing but SongBook objects
            // in the array.
            const SongBook& record = *static_cast<SongBook*>(object);
            if (record.key < 45 || record.key > 86 || record.grace)
                continue;
            TrueNote note;
            // Half a second of lead-in comes before the first note; a higher tempoScale brings
            // notes closer together.
            note.onset = 0.5 + record.startTime / tempoScale;
            note.duration = std::max(0.08, (record.endTime - record.startTime) / tempoScale);
            note.key = record.key;
            // Notes the score starts together are strummed 20 ms apart.
            if (std::fabs(note.onset - lastOnset) < 1e-6 && !song.notes.empty()) {
                // Counts from the previous note's shifted onset, so three notes written together
                // start at 0, 20 and 40 ms.
                note.onset = song.notes.back().onset + 0.02;
                note.chord = static_cast<int>(song.notes.size());
            }
            // Keeps the time from the score, not the shifted one; otherwise the third note of a
            // chord would no longer match and would lose its delay.
            lastOnset = 0.5 + record.startTime / tempoScale;
            if (record.technique == "WheelFinger") {
                // About twelve strokes a second, at least three: a note of 0.5 s gets six.
                note.strokes = std::max(3, static_cast<int>(note.duration * 12));
            }
            song.notes.push_back(note);
        }
        // Comes after the loop has copied what it needs into song, as the records are not to be
        // used past this point.
        stage::AutoreleasePool::getInstance().drain();
        if (!song.notes.empty())
            songs.push_back(song);
    }
    return songs;
}

// Rounds as writeMidi does: 0.5104 s is tick 490, or 0.51042 s. There is one entry for each note,
// in the melody's order, which hearMelody relies on to index both; a tremolo is entered once, at
// its first stroke.
std::vector<TimedKey> referenceOf(const Melody& melody) {
    std::vector<TimedKey> reference;
    for (const TrueNote& note : melody.notes)
        reference.push_back({std::llround(note.onset * kTicksPerSecond) / double(kTicksPerSecond),
                             note.key});
    return reference;
}

// Pairs notes of equal key no further apart than the tolerance. With a reference at 1.00 s and the
// same key detected at 0.98 and 1.01, the 1.01 is taken and the 0.98 stays unmatched.
NoteMatch matchNotes(const std::vector<TimedKey>& reference, const std::vector<TimedKey>& detected,
                     double tolerance) {
    NoteMatch match;
    match.reference = static_cast<int>(reference.size());
    match.detected = static_cast<int>(detected.size());
    // Closest pairs first, each note used once.
    struct Pair {
        double distance;
        size_t r, d;
    };
    std::vector<Pair> pairs;
    for (size_t r = 0; r < reference.size(); ++r)
        for (size_t d = 0; d < detected.size(); ++d) {
            const double distance = std::fabs(reference[r].onset - detected[d].onset);
            if (reference[r].key == detected[d].key && distance <= tolerance)
                pairs.push_back({distance, r, d});
        }
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    std::vector<bool> usedR(reference.size()), usedD(detected.size());
    for (const Pair& p : pairs) {
        if (usedR[p.r] || usedD[p.d])
            continue;
        usedR[p.r] = usedD[p.d] = true;
        ++match.matched;
    }
    return match;
}

}  // namespace pipa::listen::testing

#include "core/listen/note_listener.h"
#include "core/listen/tremolo_runs.h"

namespace pipa::listen::testing {

namespace {
// 735 is no multiple of 256, so frames get different numbers of blocks: two in the first, three in
// the second, with the remainder carried over.
constexpr size_t kBlock = 256;
constexpr size_t kFrame = 735;  // one 60 Hz frame at 44.1 kHz
}  // namespace

// Input must be at kRate. Runs the listener without telling it what to expect, then compares the
// notes it named with the melody.
BlindResult hearMelody(const Melody& melody, const std::vector<float>& input) {
    std::vector<float> mono = input;
    // A quarter second of silence lets the last notes be named.
    mono.resize(mono.size() + kRate / 4, 0.0f);
    NoteListener listener;
    listener.start(kRate);
    std::vector<HeardNote> heard;
    std::vector<double> namedAt;
    HeardNote taken[64];
    size_t fed = 0;
    for (size_t frameEnd = kFrame; fed + kBlock <= mono.size(); frameEnd += kFrame) {
        while (fed + kBlock <= std::min(frameEnd, mono.size())) {
            listener.push(mono.data() + fed, kBlock);
            fed += kBlock;
        }
        for (int n; (n = listener.takeNotes(taken, 64)) > 0;) {
            for (int i = 0; i < n; ++i) {
                heard.push_back(taken[i]);
                // The time is the end of the frame in which the note was fetched, not of its
                // block, so latencies include the wait for the frame. namedAt runs parallel to
                // heard.
                namedAt.push_back(double(std::min(frameEnd, mono.size())) / kRate);
            }
        }
    }
    BlindResult result;
    // Joined strokes serve the list of notes and the tremolo count, while latency and onset errors
    // below use the separate strokes.
    const std::vector<PlayedNote> played = gatherStrokes(heard);
    for (const PlayedNote& p : played) result.notes.push_back({double(p.first.onset) / kRate, p.first.key});
    const std::vector<TimedKey> reference = referenceOf(melody);
    for (size_t r = 0; r < reference.size(); ++r) {
        const TrueNote& truth = melody.notes[r];
        // Pitch error is measured on lone plucks, leaving out strums and tremolos, where other
        // strings or strokes overlap.
        const bool single = truth.chord < 0 && truth.strokes == 1;
        // The first heard note of the same key within 50 ms.
        for (size_t h = 0; h < heard.size(); ++h) {
            const double error = double(heard[h].onset) / kRate - reference[r].onset;
            if (heard[h].key != reference[r].key || std::fabs(error) > 0.05)
                continue;
            // A reference note that finds no partner adds no entry, so these lists can be shorter
            // than the melody and say nothing about misses.
            result.latencies.push_back(namedAt[h] - reference[r].onset);
            result.onsetErrors.push_back(error);
            if (single)
                result.centsErrors.push_back(std::fabs(heard[h].cents));
            break;
        }
        if (truth.strokes > 1) {
            ++result.tremolos;
            for (const PlayedNote& p : played)
                if (p.tremolo && p.first.key == truth.key &&
                    std::fabs(double(p.first.onset) / kRate - reference[r].onset) <= 0.05)
                    ++result.tremolosHeard;
        }
    }
    return result;
}

// Neighbouring notes with the same chord number become one entry with several keys, at the onset
// of the first. Negative numbers mark notes outside a chord and are not joined.
std::vector<ExpectedAt> expectedOf(const Melody& melody) {
    std::vector<ExpectedAt> expected;
    int chord = -1;
    for (const TrueNote& note : melody.notes) {
        if (note.chord >= 0 && note.chord == chord && !expected.empty()) {
            expected.back().keys.push_back(note.key);
            continue;
        }
        chord = note.chord;
        expected.push_back({std::llround(note.onset * kTicksPerSecond) / double(kTicksPerSecond),
                            {note.key}, note.strokes > 1});
    }
    return expected;
}

// changed gets one entry for each entry of expectedOf(melody), in the same order, so it can be
// compared with judgeMelody's verdicts by index.
Melody withWrongNotes(const Melody& melody, std::vector<bool>& changed) {
    Melody played = melody;
    played.name += "-wrong";
    const int shifts[] = {1, -1, 2, -2, 12, -12};
    int next = 0;
    int expectedIndex = -1;
    int chord = -1;
    changed.clear();
    for (size_t i = 0; i < played.notes.size(); ++i) {
        TrueNote& note = played.notes[i];
        // The same grouping test as in expectedOf; the two must stay alike or the indices drift
        // apart.
        if (!(note.chord >= 0 && note.chord == chord)) {
            ++expectedIndex;
            changed.push_back(false);
        }
        chord = note.chord;
        // Candidates are entries 1, 5, 9 and so on; one that is a chord or a tremolo is left as it
        // was.
        if (note.chord >= 0 || note.strokes > 1 || expectedIndex % 4 != 1)
            continue;
        int shift = shifts[next++ % 6];
        // Turns the shift round at the ends of the range: key 86 with +1 becomes 85, key 45 with
        // -12 becomes 57.
        if (note.key + shift < 45 || note.key + shift > 86)
            shift = -shift;
        note.key += shift;
        changed.back() = true;
    }
    return played;
}

// Follows the expected notes in order, which must be sorted by onset, with one armed at a time. A
// verdict is stored as 1 for right and 2 for wrong; 0 stays where none came.
JudgeResult judgeMelody(const std::vector<ExpectedAt>& expected, const std::vector<float>& input) {
    std::vector<float> mono = input;
    // Longer than the 0.4 s a note is waited for, so the last one can still be judged or given up.
    mono.resize(mono.size() + kRate / 2, 0.0f);
    JudgeResult result;
    result.verdicts.assign(expected.size(), 0);
    NoteListener listener;
    listener.start(kRate);
    HeardNote taken[64];
    size_t fed = 0;
    size_t at = 0;
    bool armed = false;
    for (size_t frameEnd = kFrame; fed + kBlock <= mono.size(); frameEnd += kFrame) {
        while (fed + kBlock <= std::min(frameEnd, mono.size())) {
            listener.push(mono.data() + fed, kBlock);
            fed += kBlock;
        }
        // The notes are discarded, since the verdict is read from judgement(); taking them keeps
        // them from piling up.
        listener.takeNotes(taken, 64);
        const double now = double(std::min(frameEnd, mono.size())) / kRate;
        // An old note is settled before the next is armed, so both can happen in the same frame.
        if (armed) {
            const Judgement& j = listener.judgement();
            if (j.verdict == Verdict::Right || j.verdict == Verdict::Wrong) {
                result.verdicts[at] = j.verdict == Verdict::Right ? 1 : 2;
                if (j.verdict == Verdict::Right)
                    result.latencies.push_back(now - expected[at].onset);
                armed = false;
                ++at;
            } else if (now > expected[at].onset + 0.4) {
                // Withdraws the expectation, or the next pluck could be judged against a note
                // already given up.
                listener.stopExpecting();
                armed = false;
                ++at;
            }
        }
        // Arms at the first frame end from 30 ms before the onset: for an onset at 1.0 s that is
        // frame 59, at 0.983 s. The loop can pass over several overdue notes in one frame.
        while (!armed && at < expected.size() && now >= expected[at].onset - 0.03) {
            if (now > expected[at].onset + 0.4) {
                ++at;  // settled too late to be armed in time
                continue;
            }
            ExpectedNote e;
            for (int key : expected[at].keys)
                if (e.count < kMostKeys)
                    e.keys[e.count++] = key;
            e.wheel = expected[at].wheel;
            listener.expect(e, nullptr);
            armed = true;
        }
    }
    return result;
}

}  // namespace pipa::listen::testing
