// The listening on real sampled plucked instruments rendered by fluidsynth
// (koto, shamisen, nylon and steel guitar, banjo, harp: none of them a pipa,
// so every figure is a proxy), clean and with a room reverb and noise at
// 20 dB SNR, beside aubio's note tracker (aubionotes, run as a program) on
// the same files. Note F-measure: onset within 50 ms and the same key,
// one-to-one. The figures are counters of one run of each benchmark.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/listen/note_listener.h"
#include "tests/listen/plucked_renders.h"

namespace {

using namespace pipa::listen::testing;

// The built program, run as a separate process by pipaListen; the in-process benchmarks use
// NoteListener and the test helpers instead.
const std::string kPipa = PIPA_BINARY_DIR "/bin/pipa";

// One melody rendered in both rooms: the paths are for the programs that read a file, the samples
// for the listening run in process. heldOut only decides which of the two partial means a file
// goes into.
struct Render {
    Melody melody;
    bool heldOut = false;
    std::string clean, noisy;
    std::vector<float> cleanSamples, noisySamples;
};

// The fixed list: twelve generated melodies (the first six were looked at
// while the listening was tuned, the last six were not), and our example songs
// at two tempos.
std::vector<Render>& renders(std::string& why) {
    // Made by the first benchmark that asks and shared by the later ones. A failure is kept too:
    // every later call returns the same reason in `why` and an empty list, so callers must check
    // `why` before they index the list.
    static std::vector<Render> all;
    static std::string failure;
    static bool made = false;
    why = failure;
    if (made)
        return all;
    // Set before the work, so that a failed attempt is not repeated by the next benchmark.
    made = true;
    failure = renderUnavailable();
    if (failure.empty() && access("/usr/bin/aubionotes", X_OK) != 0)
        failure = "aubionotes is not installed (Debian package aubio-tools)";
    if (!failure.empty()) {
        why = failure;
        return all;
    }
    // The renders live as long as the run.
    struct ScratchFolder {
        std::string path = std::filesystem::temp_directory_path() / "pipa-listen-bench-XXXXXX";
        // Runs at program exit, since the one instance is static. The error code keeps a failed
        // removal from throwing out of the destructor.
        ~ScratchFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static ScratchFolder scratch;
    // A reference, not a copy: mkdtemp below writes the final name over the XXXXXX in place, and
    // the renders must go to that name.
    const std::string& dir = scratch.path;
    if (!mkdtemp(&scratch.path[0])) {
        why = failure = "no scratch folder";
        return all;
    }
    // Filled apart and moved into `all` only when every render has succeeded, so a failure halfway
    // leaves no partial list behind.
    std::vector<Render> list;
    auto add = [&](const Melody& melody, bool heldOut) {
        Render r;
        r.melody = melody;
        r.heldOut = heldOut;
        list.push_back(std::move(r));
    };
    // The generated melodies come first, so index 2, which the cost benchmarks use, is one of
    // those that served for tuning.
    for (int i = 0; i < 12; ++i) add(generatedMelody(i), i >= 6);
    for (double tempo : {1.0, 1.3})
        for (const Melody& song : exampleSongs(PIPA_SOURCE_DIR, tempo)) add(song, false);
    for (Render& r : list) {
        if (!render(r.melody, Room::Clean, dir, r.cleanSamples, r.clean) ||
            !render(r.melody, Room::NoisyReverb, dir, r.noisySamples, r.noisy)) {
            why = failure = "a render failed: " + r.melody.name;
            return all;
        }
    }
    all = std::move(list);
    return all;
}

// Takes the onset and key from the start of each output line. A line that does not yield both
// numbers is skipped, so a run without usable output gives an empty list, not an error.
std::vector<TimedKey> pipaListen(const std::string& wav) {
    std::vector<std::string> lines;
    runProgram("'" + kPipa + "' listen '" + wav + "'", lines);
    std::vector<TimedKey> notes;
    for (const std::string& line : lines) {
        double onset = 0;
        int key = 0;
        if (std::sscanf(line.c_str(), "{\"onset\": %lf, \"key\": %d", &onset, &key) == 2)
            notes.push_back({onset, key});
    }
    return notes;
}

// The options go into the command unquoted, so that the shell splits them into separate arguments.
// A note line holds key, onset and end; lines with fewer than three numbers are skipped. The key
// may be fractional and is rounded to the nearest, 61.6 to 62.
std::vector<TimedKey> aubioNotes(const std::string& wav, const std::string& options) {
    std::vector<std::string> lines;
    runProgram("aubionotes " + options + " -i '" + wav + "' 2>/dev/null", lines);
    std::vector<TimedKey> notes;
    for (const std::string& line : lines) {
        double midi = 0, onset = 0, offset = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %lf", &midi, &onset, &offset) == 3)
            notes.push_back({onset, static_cast<int>(std::lround(midi))});
    }
    return notes;
}

// Works on its own copy, since the caller tries many lags on the same stored notes. With a lag of
// 0.05, an onset at 1.05 s becomes 1.00 s.
std::vector<TimedKey> shifted(std::vector<TimedKey> notes, double lag) {
    for (TimedKey& n : notes) n.onset -= lag;
    return notes;
}

// `count` is the final number of files, known beforehand, so `mean` is right only after that many
// adds: 0.8 and 0.6 with a count of 2 give 0.4 + 0.3 = 0.7, with worst 0.6. `worst` starts at 1,
// the highest F there is.
struct Spread {
    double mean = 0, worst = 1;
    void add(double f, size_t count) {
        mean += f / count;
        worst = std::min(worst, f);
    }
};

// The value at the rank, without interpolation: for ten values and a share of 0.5 it is index 5,
// the sixth smallest. The min keeps a share of 1 inside the list. An empty list gives NaN, which
// stays NaN when scaled to milliseconds.
double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// Blind notes: pipa listen and aubionotes, F mean and worst file.
void BM_ListenNotesAgainstAubio(benchmark::State& state) {
    std::string why;
    std::vector<Render>& all = renders(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        for (int noisy = 0; noisy < 2; ++noisy) {
            const std::string room = noisy ? "noisy" : "clean";
            Spread pipa, pipaTuned, pipaHeldOut, aubioDefault;
            size_t tuned = 0, heldOut = 0;
            // Counted before any scoring, because Spread::add divides by the full count each time.
            for (const Render& r : all) (r.heldOut ? heldOut : tuned)++;
            // aubio: its defaults, and its best settings and constant lag.
            const std::vector<std::string> settings = {"", "-O specflux -t 0.2", "-O complex -t 0.4",
                                                       "-O hfc -t 0.5 -s -60"};
            // Indexed by setting, then by file. The program runs once for each pair, and the lag
            // search below works on these stored notes without running it again.
            std::vector<std::vector<std::vector<TimedKey>>> aubio(settings.size());
            for (size_t s = 0; s < settings.size(); ++s)
                for (const Render& r : all) aubio[s].push_back(aubioNotes(noisy ? r.noisy : r.clean, settings[s]));
            Spread aubioBest;
            double bestLag = 0;
            std::string bestSetting;
            for (size_t s = 0; s < settings.size(); ++s) {
                // 25 lags for each of the four settings, 100 trials in all. The best is picked on
                // the very files it is scored on, which favours aubio.
                for (int lagMs = 0; lagMs <= 120; lagMs += 5) {
                    Spread trial;
                    trial.mean = 0;
                    for (size_t i = 0; i < all.size(); ++i)
                        trial.add(matchNotes(referenceOf(all[i].melody), shifted(aubio[s][i], lagMs / 1000.0)).f(),
                                  all.size());
                    // The first trial, default options without lag, is taken whatever its mean, so
                    // that aubioBest holds real figures even if every mean is 0. After that only a
                    // strictly better mean wins, so a tie keeps the earlier setting and the
                    // smaller lag.
                    if (trial.mean > aubioBest.mean || (s == 0 && lagMs == 0)) {
                        aubioBest = trial;
                        bestLag = lagMs;
                        bestSetting = settings[s];
                    }
                }
            }
            for (size_t i = 0; i < all.size(); ++i) {
                const Render& r = all[i];
                // Our notes are scored as printed, with no search for a setting or a lag.
                const double f = matchNotes(referenceOf(r.melody), pipaListen(noisy ? r.noisy : r.clean)).f();
                pipa.add(f, all.size());
                if (r.heldOut)
                    pipaHeldOut.add(f, heldOut);
                else
                    pipaTuned.add(f, tuned);
                // Index 0 is the empty option string, and no lag is taken off.
                aubioDefault.add(matchNotes(referenceOf(r.melody), aubio[0][i]).f(), all.size());
            }
            state.counters["F_" + room + "_mean"] = pipa.mean;
            state.counters["F_" + room + "_worst"] = pipa.worst;
            state.counters["F_" + room + "_tuned_mean"] = pipaTuned.mean;
            state.counters["F_" + room + "_heldout_mean"] = pipaHeldOut.mean;
            state.counters["aubio_" + room + "_default_mean"] = aubioDefault.mean;
            state.counters["aubio_" + room + "_best_mean"] = aubioBest.mean;
            state.counters["aubio_" + room + "_best_worst"] = aubioBest.worst;
            state.counters["aubio_" + room + "_best_lag_ms"] = bestLag;
            std::fprintf(stderr, "listen bench: aubio's best on %s: '%s' moved back %.0f ms\n",
                         room.c_str(), bestSetting.c_str(), bestLag);
        }
        state.counters["files"] = static_cast<double>(all.size());
    }
}
// One pass is enough for the figures: each further pass would only set the same counters again.
BENCHMARK(BM_ListenNotesAgainstAubio)->Iterations(1)->Unit(benchmark::kSecond);

// Blind notes in process, fed as the app feeds them (256-sample blocks, once
// per 60 Hz frame): latency, onsets, pitch and tremolos; and the judgement of
// each expected note with every fourth plain note played wrong.
void BM_ListenJudgementAndLatency(benchmark::State& state) {
    std::string why;
    std::vector<Render>& all = renders(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Holds the renders with wrong notes, which are made in the loop below; the unchanged renders
    // come from renders().
    std::string dir = std::filesystem::temp_directory_path() / "pipa-listen-judge-XXXXXX";
    if (!mkdtemp(&dir[0])) {
        state.SkipWithError("no scratch folder");
        return;
    }
    for (auto _ : state) {
        for (int noisy = 0; noisy < 2; ++noisy) {
            const std::string room = noisy ? "noisy" : "clean";
            std::vector<double> blindLatency, judgeLatency, wheelLatency, onsetError, cents;
            int tremolos = 0, tremolosHeard = 0, wheels = 0, wheelsRight = 0;
            int right = 0, rightAccepted = 0, wrong = 0, wrongRefused = 0;
            for (const Render& r : all) {
                const std::vector<float>& samples = noisy ? r.noisySamples : r.cleanSamples;
                const BlindResult blind = hearMelody(r.melody, samples);
                blindLatency.insert(blindLatency.end(), blind.latencies.begin(), blind.latencies.end());
                // The absolute value, so that early and late onsets do not cancel out in the
                // percentiles.
                for (double e : blind.onsetErrors) onsetError.push_back(std::fabs(e));
                cents.insert(cents.end(), blind.centsErrors.begin(), blind.centsErrors.end());
                tremolos += blind.tremolos;
                tremolosHeard += blind.tremolosHeard;

                // What the judge waits for, taken from the unchanged melody. The same list serves
                // both runs, first against the right performance and then against the one with
                // wrong notes.
                const std::vector<ExpectedAt> expected = expectedOf(r.melody);
                const JudgeResult asPlayed = judgeMelody(expected, samples);
                // Latency of notes and chords; a wheel-finger note waits for its strokes.
                for (size_t i = 0, r = 0; i < expected.size(); ++i) {
                    // The latencies have one entry per accepted note, not per expected one, so
                    // their index r (which hides the Render here) moves on only at a verdict of 1.
                    // Verdicts 1, 0, 1 take latencies[0] for the first note and latencies[1] for
                    // the third.
                    if (asPlayed.verdicts[i] != 1)
                        continue;
                    (expected[i].wheel ? wheelLatency : judgeLatency).push_back(asPlayed.latencies[r++]);
                }
                for (size_t i = 0; i < expected.size(); ++i) {
                    ++right;
                    // The comparison adds 1 or 0; any verdict other than 1 counts as not accepted.
                    rightAccepted += asPlayed.verdicts[i] == 1;
                    if (expected[i].wheel) {
                        ++wheels;
                        wheelsRight += asPlayed.verdicts[i] == 1;
                    }
                }
                std::vector<bool> changed;
                // `changed` is filled alongside and read below with the indices of `expected`, so
                // the two must stay in step, one flag per expected note.
                const Melody played = withWrongNotes(r.melody, changed);
                std::vector<float> wrongSamples;
                std::string wav;
                if (!render(played, noisy ? Room::NoisyReverb : Room::Clean, dir, wrongSamples, wav)) {
                    state.SkipWithError("a render failed");
                    return;
                }
                const JudgeResult withWrong = judgeMelody(expected, wrongSamples);
                // Only the replaced notes count here. The right notes around them in this
                // performance are not scored, so a refusal spilling over onto a neighbour does not
                // show in these figures.
                for (size_t i = 0; i < expected.size(); ++i) {
                    if (!changed[i])
                        continue;
                    ++wrong;
                    wrongRefused += withWrong.verdicts[i] != 1;
                }
            }
            // The cast makes this a fraction: 3 of 4 gives 0.75, where integers would give 0. With
            // nothing to count, the division gives NaN.
            state.counters["judge_" + room + "_right_accepted"] = double(rightAccepted) / right;
            state.counters["judge_" + room + "_wrong_refused"] = double(wrongRefused) / wrong;
            state.counters["judge_" + room + "_wheel_right"] = double(wheelsRight) / wheels;
            // Latencies and onset errors are in seconds, hence the factor of 1000; the cents below
            // are reported as they come.
            state.counters["judge_" + room + "_latency_p95_ms"] = 1000 * percentile(judgeLatency, 0.95);
            state.counters["judge_" + room + "_wheel_latency_p95_ms"] = 1000 * percentile(wheelLatency, 0.95);
            state.counters["blind_" + room + "_latency_p95_ms"] = 1000 * percentile(blindLatency, 0.95);
            state.counters["blind_" + room + "_tremolo_heard"] = double(tremolosHeard) / tremolos;
            state.counters["onset_" + room + "_median_error_ms"] = 1000 * percentile(onsetError, 0.5);
            state.counters["onset_" + room + "_p95_error_ms"] = 1000 * percentile(onsetError, 0.95);
            state.counters["pitch_" + room + "_median_cents"] = percentile(cents, 0.5);
            // The number of cases behind the wrong_refused share, to show how much weight it can
            // bear.
            state.counters["wrong_notes_" + room] = wrong;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ListenJudgementAndLatency)->Iterations(1)->Unit(benchmark::kSecond);

// Main-thread cost: one 60 Hz frame of audio (735 samples in 256-sample
// blocks) through the listening, with the judge armed, over a whole melody.
void BM_ListenFrameCost(benchmark::State& state) {
    std::string why;
    std::vector<Render>& all = renders(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The noisy render, the same one whose file the two whole-program benchmarks read.
    const std::vector<float>& samples = all[2].noisySamples;
    pipa::listen::ExpectedNote expected;
    expected.keys[0] = 62;
    expected.count = 1;
    size_t frames = 0;
    for (auto _ : state) {
        // A new listener for each pass, so that nothing heard in the last one carries over; its
        // construction and start are part of the measured time.
        pipa::listen::NoteListener listener;
        listener.start(44100);
        listener.expect(expected, nullptr);
        pipa::listen::HeardNote taken[64];
        // A last block of fewer than 256 samples is left out. Notes are taken after every block
        // here, more often than once a frame.
        for (size_t at = 0; at + 256 <= samples.size(); at += 256) {
            listener.push(samples.data() + at, 256);
            listener.takeNotes(taken, 64);
        }
        // 44100 / 60 = 735 samples a frame; the division drops an incomplete last frame.
        frames += samples.size() / 735;
        benchmark::DoNotOptimize(listener.samplesHeard());
    }
    // A rate divides the count by the elapsed seconds and the inversion turns it over, so frames /
    // 1000 comes out as milliseconds per frame: 600 frames in 0.03 s give 0.6 / 0.03 = 20,
    // inverted 0.05 ms.
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(frames) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListenFrameCost)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The anchor's and our cost as whole programs on one rendered file.
void BM_ListenProcessPipa(benchmark::State& state) {
    std::string why;
    std::vector<Render>& all = renders(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Covers starting the process, reading the file and parsing the output as well as the
    // listening. The wall time is the figure to read, since the CPU column does not include the
    // child process.
    for (auto _ : state) benchmark::DoNotOptimize(pipaListen(all[2].noisy).size());
}
BENCHMARK(BM_ListenProcessPipa)->Unit(benchmark::kMillisecond)->Iterations(5);

// The counterpart of the benchmark above, on the same noisy file and with aubio's default options,
// so that the two wall times can be compared.
void BM_ListenProcessAubio(benchmark::State& state) {
    std::string why;
    std::vector<Render>& all = renders(why);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(aubioNotes(all[2].noisy, "").size());
}
BENCHMARK(BM_ListenProcessAubio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
