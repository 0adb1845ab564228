// The listening on real sampled plucked instruments rendered here (none of
// them a pipa: a proxy for the real instrument). Skipped, saying why, where
// fluidsynth, its soundfont or sox are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tests/listen/plucked_renders.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace pipa::listen::testing;

double median(std::vector<double> values) {
    if (values.empty())
        return 1e9;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

#define SKIP_WITHOUT_RENDERER()                           \
    if (const std::string why = renderUnavailable(); !why.empty()) \
    GTEST_SKIP() << why

TEST(PluckedRenders, BlindNotesMatchTheTrueNotes) {
    SKIP_WITHOUT_RENDERER();
    pipa::test::TempDir dir;
    // Thresholds sit well below what these renders give (see bench/listen_bench).
    const struct {
        int melody;
        Room room;
        double leastF;
    } cases[] = {{0, Room::Clean, 0.8}, {3, Room::Clean, 0.8}, {2, Room::NoisyReverb, 0.65}};
    for (const auto& c : cases) {
        const Melody melody = generatedMelody(c.melody);
        SCOPED_TRACE(melody.name + (c.room == Room::Clean ? " clean" : " noisy"));
        std::vector<float> mono;
        std::string wav;
        ASSERT_TRUE(render(melody, c.room, dir.path(), mono, wav));
        const BlindResult heard = hearMelody(melody, mono);
        const NoteMatch match = matchNotes(referenceOf(melody), heard.notes);
        EXPECT_GE(match.f(), c.leastF) << "P " << match.precision() << " R " << match.recall();
        // Onsets: the render's sound begins a few ms after its note-on.
        std::vector<double> errors;
        for (double e : heard.onsetErrors) errors.push_back(std::fabs(e));
        EXPECT_LT(median(errors), 0.012);
        EXPECT_LT(median(heard.centsErrors), 10.0);
    }
}

TEST(PluckedRenders, JudgementAcceptsRightNotesAndRefusesWrongOnes) {
    SKIP_WITHOUT_RENDERER();
    pipa::test::TempDir dir;
    const Melody melody = generatedMelody(3);
    std::vector<bool> changed;
    const Melody played = withWrongNotes(melody, changed);
    const std::vector<ExpectedAt> expected = expectedOf(melody);
    std::vector<float> mono;
    std::string wav;
    ASSERT_TRUE(render(played, Room::Clean, dir.path(), mono, wav));
    const JudgeResult judged = judgeMelody(expected, mono);
    int right = 0, rightAccepted = 0, wrong = 0, wrongRefused = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (changed[i]) {
            ++wrong;
            wrongRefused += judged.verdicts[i] != 1;
        } else {
            ++right;
            rightAccepted += judged.verdicts[i] == 1;
        }
    }
    ASSERT_GT(wrong, 3);
    EXPECT_GE(double(rightAccepted) / right, 0.6);
    EXPECT_EQ(wrongRefused, wrong);
}

}  // namespace
