/*
 * Feeds synthetic plucks, noise and broken signals to a NoteListener and checks the keys, onsets
 * and verdicts it gives. Tests of what is heard go through listen(), which pushes the samples
 * block by block and collects the notes after each push. Tests of verdicts go through judgeOne(),
 * which sets the expected note before the first sample and stops at the first verdict. Each run
 * starts a fresh listener, so no state passes from one case to the next.
 */
#include "core/listen/note_listener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/listen/tremolo_runs.h"
#include "stage/log.h"
#include "tests/listen/synthetic_plucks.h"

namespace {

using pipa::listen::ExpectedNote;
using pipa::listen::HeardNote;
using pipa::listen::NoteListener;
using pipa::listen::Verdict;
using pipa::listen::testing::Pluck;
using pipa::listen::testing::synthesise;

constexpr int kRate = 44100;

// Block must be above zero, or the loop would not advance. A refused rate is recorded as a failure
// by EXPECT_TRUE and the run goes on, as gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::vector<HeardNote> listen(const std::vector<float>& samples, size_t block, int rate = kRate) {
    NoteListener listener;
    EXPECT_TRUE(listener.start(rate));
    std::vector<HeardNote> heard;
    HeardNote taken[64];
    auto take = [&] {
        // Asks again until nothing is left, so more than 64 waiting notes still come out, in
        // order.
        for (int n; (n = listener.takeNotes(taken, 64)) > 0;) heard.insert(heard.end(), taken, taken + n);
    };
    for (size_t at = 0; at < samples.size(); at += block) {
        listener.push(samples.data() + at, std::min(block, samples.size() - at));
        take();
    }
    // A fifth of a second of silence (8820 samples at 44100) gives a note struck near the end the
    // later samples it may need before it is named.
    const std::vector<float> silence(rate / 5, 0.0f);
    listener.push(silence.data(), silence.size());
    take();
    return heard;
}

TEST(NoteListener, NamesEachPluckAtItsAttackWithItsKey) {
    // Keys 45 and 86 are the two ends of the range that the bad-input test also holds notes to.
    const std::vector<Pluck> plucks = {{0.3, 45}, {0.8, 57}, {1.3, 64}, {1.8, 69}, {2.3, 81}, {2.8, 86}};
    const std::vector<HeardNote> heard = listen(synthesise(plucks, 3.4), 256);
    // Must stop the test on a mismatch, because the loop indexes heard by the plucks' positions.
    ASSERT_EQ(heard.size(), plucks.size());
    for (size_t i = 0; i < plucks.size(); ++i) {
        SCOPED_TRACE(plucks[i].key);
        EXPECT_EQ(heard[i].key, plucks[i].key);
        // 10 ms is 441 samples at this rate.
        EXPECT_NEAR(double(heard[i].onset) / kRate, plucks[i].onset, 0.010);
        EXPECT_LT(std::fabs(heard[i].cents), 5.0f);
        EXPECT_GT(heard[i].strength, 0.01f);
    }
}

// A fourth or a fifth strummed is the harmonic series of one lower key with a
// missing fundamental: both keys are named, not the lower one.
TEST(NoteListener, StrummedFourthsAndFifthsAreTwoKeysNotOneLowerKey) {
    // Two fifths, then two fourths. Keys 57 and 64 are about 220 and 330 Hz, the second and third
    // harmonics of 110 Hz, which is key 45 and so itself a key that could be named by mistake.
    const struct {
        int low, high;
    } chords[] = {{59, 66}, {57, 64}, {62, 67}, {52, 57}};
    for (const auto& chord : chords) {
        SCOPED_TRACE(std::to_string(chord.low) + "+" + std::to_string(chord.high));
        const std::vector<HeardNote> heard =
            listen(synthesise({{0.3, chord.low}, {0.32, chord.high}}, 1.0), 256);
        std::vector<int> keys;
        for (const HeardNote& note : heard) keys.push_back(note.key);
        // Comparing whole lists also fails on an extra key or a swapped order; the low key is
        // struck 20 ms earlier and so comes first.
        EXPECT_EQ(keys, (std::vector<int>{chord.low, chord.high}));
    }
}

TEST(NoteListener, AWheelFingerTremoloIsOneNoteWithItsStrokes) {
    std::vector<Pluck> plucks;
    // Twelve strokes a second, 83 ms apart; the listener names strokes one by one and
    // gatherStrokes joins them.
    for (int s = 0; s < 8; ++s) plucks.push_back({0.3 + s / 12.0, 62, 0.25});
    const std::vector<pipa::listen::PlayedNote> notes =
        pipa::listen::gatherStrokes(listen(synthesise(plucks, 1.5), 256));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].tremolo);
    EXPECT_EQ(notes[0].first.key, 62);
    EXPECT_EQ(notes[0].strokes, 8);
}

// Blocks of any size give the same notes, down to a block of one sample and
// up to a million at once; an empty block is nothing.
TEST(NoteListener, BlockSizeDoesNotChangeWhatIsHeard) {
    // 23 s at 44100 is 1,014,300 samples, just long enough that the block of a million is followed
    // by a shorter one.
    const std::vector<float> samples = synthesise({{0.2, 50}, {0.7, 62}, {1.1, 74}}, 23.0);
    const std::vector<HeardNote> reference = listen(samples, 256);
    ASSERT_EQ(reference.size(), 3u);
    for (size_t block : {size_t{1}, size_t{735}, size_t{1000000}}) {
        SCOPED_TRACE(block);
        const std::vector<HeardNote> heard = listen(samples, block);
        ASSERT_EQ(heard.size(), reference.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].key, reference[i].key);
            // Exact equality in samples, not a tolerance: block borders must not move an onset at
            // all.
            EXPECT_EQ(heard[i].onset, reference[i].onset);
        }
    }
    NoteListener listener;
    ASSERT_TRUE(listener.start(kRate));
    listener.push(samples.data(), 0);
    // A null pointer with a length counts as no input, and the sample count must stay at zero.
    listener.push(static_cast<const float*>(nullptr), 10);
    EXPECT_EQ(listener.samplesHeard(), 0);
}

TEST(NoteListener, TakesTheHostRatesAndRefusesOthersInOneLogLine) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it has to be replaced before this test returns.
    stage::setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (int rate : {16000, 22050, 44100, 48000}) {
        SCOPED_TRACE(rate);
        const std::vector<HeardNote> heard = listen(synthesise({{0.3, 57}, {0.8, 69}}, 1.4, rate), 256, rate);
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].key, 57);
        EXPECT_EQ(heard[1].key, 69);
    }
    EXPECT_TRUE(lines.empty());
    // 44101 shows that a rate must match exactly, not merely lie near one that is taken.
    for (int rate : {0, -44100, 8000, 96000, 44101}) {
        SCOPED_TRACE(rate);
        lines.clear();
        NoteListener listener;
        EXPECT_FALSE(listener.start(rate));
        EXPECT_EQ(lines.size(), 1u);
        const std::vector<float> samples = synthesise({{0.1, 60}}, 0.5);
        // Pushing after a refused start must be harmless and give no notes.
        listener.push(samples.data(), samples.size());
        HeardNote taken[4];
        EXPECT_EQ(listener.takeNotes(taken, 4), 0);
    }
    stage::setLogSink({});
}

// A kind that no branch names, such as "silence", leaves the buffer at zero. The sweep's phase 80t
// + 600t² gives a frequency of 80 + 1200t, so it climbs from 80 Hz to 3680 Hz in the 3 s. The
// fixed seed makes the noise the same on each run.
std::vector<float> badInput(const std::string& kind) {
    std::vector<float> out(kRate * 3, 0.0f);
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        if (kind == "dc offset")
            out[i] = 0.4f;
        else if (kind == "white noise")
            out[i] = noise(random);
        else if (kind == "clipped square")
            out[i] = std::sin(2 * M_PI * 220 * t) > 0 ? 1.5f : -1.5f;
        else if (kind == "sweep")
            out[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * (80 * t + 600 * t * t)));
        else if (kind == "not finite")
            out[i] = i % 3 == 0 ? NAN : (i % 3 == 1 ? INFINITY : -1e30f);
    }
    return out;
}

// Input that is no plucked note: nothing breaks, nothing is NaN, and where
// nothing is struck, nothing is heard.
TEST(NoteListener, BadInputGivesFiniteNotesAndNoneWhereNothingIsStruck) {
    // mostNotes is an upper limit, not an exact count: the square wave and the sweep may give some
    // notes, the others none.
    const struct {
        const char* kind;
        int mostNotes;
    } cases[] = {{"silence", 0},        {"dc offset", 0},       {"white noise", 0},
                 {"not finite", 0},     {"clipped square", 2},  {"sweep", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<HeardNote> heard = listen(badInput(c.kind), 256);
        EXPECT_LE(static_cast<int>(heard.size()), c.mostNotes);
        for (const HeardNote& note : heard) {
            EXPECT_TRUE(std::isfinite(note.cents) && std::isfinite(note.strength));
            EXPECT_GE(note.key, 45);
            EXPECT_LE(note.key, 86);
        }
    }
}

// Noise after the music ends gives no notes: the noise-floor gate.
TEST(NoteListener, NoiseAfterTheMusicGivesNoNotes) {
    std::vector<float> samples = synthesise({{0.2, 60}, {0.6, 64}}, 4.0);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    // The noise lies under the two plucks as well as after them, so they must still be found while
    // about three seconds of noise add nothing.
    for (float& s : samples) s += noise(random);
    EXPECT_EQ(listen(samples, 256).size(), 2u);
}

struct Judged {
    Verdict verdict;
    int heardKey;
};

// The expectation is set after start and before any sample. Leaving the loop at the first verdict
// keeps later strokes from changing the result; if none comes in 1.5 s, NothingYet is returned.
Judged judgeOne(const std::vector<Pluck>& played, const ExpectedNote& expected) {
    NoteListener listener;
    EXPECT_TRUE(listener.start(kRate));
    listener.expect(expected, nullptr);
    const std::vector<float> samples = synthesise(played, 1.5);
    for (size_t at = 0; at < samples.size(); at += 256) {
        listener.push(samples.data() + at, std::min<size_t>(256, samples.size() - at));
        if (listener.judgement().verdict != Verdict::NothingYet)
            break;
    }
    return {listener.judgement().verdict, listener.judgement().heardKey};
}

// The list must fit the keys array of ExpectedNote, as no bound is checked here.
ExpectedNote expectKeys(std::vector<int> keys, bool wheel = false) {
    ExpectedNote e;
    for (int k : keys) e.keys[e.count++] = k;
    e.wheel = wheel;
    return e;
}

// Octave errors are listed because notes an octave apart share many harmonics. For a chord the key
// reported is its lower one, 57, and without a verdict it is 0.
TEST(NoteListener, JudgesTheExpectedNoteRightOrWrongWithTheKeyHeard) {
    std::vector<Pluck> tremolo;
    for (int s = 0; s < 6; ++s) tremolo.push_back({0.2 + s / 12.0, 64, 0.25});
    const struct {
        const char* what;
        std::vector<Pluck> played;
        ExpectedNote expected;
        Verdict verdict;
        int heardKey;
    } cases[] = {
        {"right", {{0.2, 62}}, expectKeys({62}), Verdict::Right, 62},
        {"a semitone up", {{0.2, 63}}, expectKeys({62}), Verdict::Wrong, 63},
        {"a semitone down", {{0.2, 61}}, expectKeys({62}), Verdict::Wrong, 61},
        {"a tone up", {{0.2, 64}}, expectKeys({62}), Verdict::Wrong, 64},
        {"an octave up", {{0.2, 74}}, expectKeys({62}), Verdict::Wrong, 74},
        {"an octave down", {{0.2, 50}}, expectKeys({62}), Verdict::Wrong, 50},
        {"a fifth as a chord", {{0.2, 57}, {0.22, 64}}, expectKeys({57, 64}), Verdict::Right, 57},
        {"the wheel finger", tremolo, expectKeys({64}, true), Verdict::Right, 64},
        {"the wheel finger on another key", {{0.2, 66}}, expectKeys({64}, true), Verdict::Wrong, 66},
        {"silence", {}, expectKeys({62}), Verdict::NothingYet, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Judged judged = judgeOne(c.played, c.expected);
        EXPECT_EQ(judged.verdict, c.verdict);
        EXPECT_EQ(judged.heardKey, c.heardKey);
    }
}

}  // namespace
