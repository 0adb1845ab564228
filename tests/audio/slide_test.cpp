// Pitch slides: silent until the delay has passed, a cubic path through the
// slide, the exact end value, and nothing registered for sounds that do not exist.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/audio/audio_test_support.h"

namespace {

using pipa::test::AudioEngineTest;
using pipa::test::HostCall;
using pipa::test::parseCall;

using SlideTest = AudioEngineTest;

// 2^(2/12) is 1.122462, cut here to the digits that the recorded calls show. In the eighth-way
// expectations the cut costs about 3e-7, inside their 1e-6 tolerance.
constexpr double kWholeTone = 1.12246;

TEST_F(SlideTest, RiseOfTwoSemitonesWaitsThenClimbsAlongACubicToExactlyTheRatio) {
    engine->slideEffect(5, 9, 1.0f, 2, 0.2f, 0.1f);
    // Update i ends at (i + 1) * 0.05 s, so frames[3] falls on 0.2 s, where the delay ends,
    // frames[4] on 0.25 s, half way, and frames[5] on 0.3 s, the end of the slide.
    auto frames = runFrames(7, 0.05f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frames[i].empty()) << "frame " << i;
    EXPECT_EQ(frames[3], std::vector<std::string>{"setSoundPitch(9, 1.0)"});
    ASSERT_EQ(frames[4].size(), 1u);
    // Half way through the slide a cubic has risen an eighth of the way.
    EXPECT_NEAR(parseCall(frames[4][0]).floatArg(1), 1.0 + (kWholeTone - 1.0) / 8, 1e-6);
    EXPECT_EQ(frames[5], std::vector<std::string>{"setSoundPitch(9, 1.12246)"});
    EXPECT_TRUE(frames[6].empty());
    // A slide that has sent its end value takes itself off the list, which is why the seventh
    // frame is silent too.
    EXPECT_EQ(engine->getSlideCount(), 0u);
}

TEST_F(SlideTest, FallOfTwoSemitonesJumpsUpAtItsStartAndComesBackToExactlyTheBase) {
    engine->slideEffect(5, 9, 1.0f, -2, 0.2f, 0.1f);
    auto frames = runFrames(7, 0.05f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(frames[i].empty()) << "frame " << i;
    // For a fall the base pitch is the end of the slide, not its start: the first call jumps to
    // the upper ratio and the rest come down from there.
    EXPECT_EQ(frames[3], std::vector<std::string>{"setSoundPitch(9, 1.12246)"});
    ASSERT_EQ(frames[4].size(), 1u);
    // The same value as in the rise, because a fall runs the cubic backwards: with 0.05 s left of
    // 0.1 s, (0.05 / 0.1)^3 is again an eighth.
    EXPECT_NEAR(parseCall(frames[4][0]).floatArg(1), 1.0 + (kWholeTone - 1.0) / 8, 1e-6);
    EXPECT_EQ(frames[5], std::vector<std::string>{"setSoundPitch(9, 1.0)"});
    EXPECT_TRUE(frames[6].empty());
    EXPECT_EQ(engine->getSlideCount(), 0u);
}

TEST_F(SlideTest, FineFramesFollowTheCubicAndEndExactly) {
    for (int direction : {2, -2}) {
        SCOPED_TRACE(direction);
        engine->slideEffect(0, 4, 1.0f, direction, 0.2f, 0.1f);
        // A power of two is exact in binary, so elapsed adds up without rounding error. The first
        // call comes at update 26 (0.203 s) and the last at update 39 (0.305 s), well before the
        // limit of 64, which ends the loop if a slide never finishes.
        const float dt = 1.0f / 128;
        double elapsed = 0;
        std::vector<std::string> last;
        for (int frame = 0; frame < 64 && engine->getSlideCount() > 0; ++frame) {
            engine->update(dt);
            elapsed += dt;
            auto calls = takeCalls();
            if (elapsed < 0.2 - 1e-6) {
                EXPECT_TRUE(calls.empty()) << elapsed;
                continue;
            }
            ASSERT_EQ(calls.size(), 1u) << elapsed;
            last = calls;
            // The last update lands past 0.3 s, where the cubic would overshoot. The engine sends
            // the end value instead, so this call is left to the exact comparison after the loop.
            if (engine->getSlideCount() == 0)
                break;
            const double t = elapsed - 0.2;
            // A rise is measured from its start and a fall from its end, so one formula serves
            // both.
            const double along = direction > 0 ? t : 0.1 - t;
            EXPECT_NEAR(parseCall(calls[0]).floatArg(1),
                        1.0 + (kWholeTone - 1.0) * std::pow(along / 0.1, 3), 1e-4)
                << elapsed;
        }
        EXPECT_EQ(last, std::vector<std::string>{direction > 0 ? "setSoundPitch(4, 1.12246)"
                                                               : "setSoundPitch(4, 1.0)"});
    }
}

TEST_F(SlideTest, EverySizeEndsOnItsEqualTemperedRatioOfTheBasePitch) {
    for (int semitones = 1; semitones <= 11; ++semitones) {
        engine->slideEffect(0, semitones, 0.5f, semitones, 0.0f, 0.1f);
        // The curve is the factor of t cubed that reaches the ratio after 0.1 s, hence the
        // division by 0.1^3 = 0.001: two semitones give about 122.46. The base pitch of 0.5 is not
        // part of it.
        ASSERT_NEAR(engine->getSlideAt(0)->curve,
                    (BaseAudioEngine::pitchRatio(semitones) - 1.0) / 0.001, 1e-2);
        engine->update(1.0f);  // past the whole slide at once: only the end value
        auto calls = takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        HostCall call = parseCall(calls[0]);
        EXPECT_EQ(call.intArg(0), semitones);
        EXPECT_NEAR(call.floatArg(1), 0.5 * std::exp2(semitones / 12.0), 1e-4) << semitones;
    }
}

TEST_F(SlideTest, SlidesAdvanceTogetherAndKeepTheirFields) {
    engine->slideEffect(33, 1, 1.0f, 2, 0.0f, 0.1f);
    engine->slideEffect(34, 2, 1.0f, -2, 0.1f, 0.1f);
    ASSERT_EQ(engine->getSlideCount(), 2u);
    const SlideData* second = engine->getSlideAt(1);
    EXPECT_EQ(second->noteIndex, 34);
    EXPECT_EQ(second->soundId, 2);
    EXPECT_EQ(second->semitones, -2);
    EXPECT_FLOAT_EQ(second->delay, 0.1f);
    EXPECT_FLOAT_EQ(second->duration, 0.1f);
    EXPECT_EQ(second->elapsed, 0.0f);
    engine->update(0.05f);
    EXPECT_EQ(takeCalls().size(), 1u);  // only the first has started
    // The elapsed time also counts during the delay, so a waiting slide moves on although it sends
    // nothing.
    EXPECT_FLOAT_EQ(engine->getSlideAt(1)->elapsed, 0.05f);
}

TEST_F(SlideTest, SlidesOfNoSoundNoSizeInTheTableOrNoLengthRegisterNothing) {
    struct Case {
        int soundId;
        int semitones;
        float duration;
    };
    // NaN fails every ordered comparison, so a plain test for a duration of zero or less would let
    // it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Twelve semitones is one past the largest size that registers, in either direction, and
    // INT_MIN has no positive counterpart in an int, so a bounds check that negates it first would
    // overflow.
    const Case cases[] = {{-1, 2, 0.1f},      {INT_MIN, 2, 0.1f}, {3, 12, 0.1f}, {3, -12, 0.1f},
                          {3, INT_MIN, 0.1f}, {3, INT_MAX, 0.1f}, {3, 2, 0.0f},  {3, -2, -0.1f},
                          {3, 2, nan},        {3, 2, inf}};
    for (const Case& c : cases) {
        engine->slideEffect(0, c.soundId, 1.0f, c.semitones, 0.2f, c.duration);
        EXPECT_EQ(engine->getSlideCount(), 0u)
            << c.soundId << " " << c.semitones << " " << c.duration;
    }
    runFrames(10, 0.05f);
    EXPECT_TRUE(takeCalls().empty());
}

}  // namespace
