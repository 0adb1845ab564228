// Volume fades: a delay that passes in silence, the halving every 1/15 s down
// to the inaudible threshold and the stop, the cap of 16 pending fades, and
// retirement strictly from the front of the list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage/director.h"
#include "tests/audio/audio_test_support.h"

namespace {

using pipa::test::AudioEngineTest;
using pipa::test::HostCall;
using pipa::test::parseCall;

using FadeTest = AudioEngineTest;

// Sets only the sound, the start volume and the delay; the current volume and elapsed time stay as
// create() leaves them. The threshold test overwrites the volume afterwards.
VolumeData* makeFade(int soundId, float startVolume, float delay) {
    VolumeData* fade = VolumeData::create();
    fade->soundId = soundId;
    fade->startVolume = startVolume;
    fade->delay = delay;
    return fade;
}

// Where a fade from `start` falls to the threshold: start * 2^(-15 t) = 0.00132.
double secondsToSilence(double start) {
    // Solved for t, this is log2(start / threshold) / 15. From full volume, 1 / 0.00132 is about
    // 758, its log2 about 9.57, and the time about 0.638 s.
    return std::log2(start / BaseAudioEngine::kSilentVolume) / 15.0;
}

TEST_F(FadeTest, DelayPassesSilentlyThenTheFadeStartsFromItsStartVolume) {
    engine->addFade(makeFade(7, 0.5f, 0.1f));
    const float dt = 0.05f;
    auto frames = runFrames(4, dt);
    // Two frames of 0.05 s use up the delay of 0.1 s without a host call.
    EXPECT_TRUE(frames[0].empty());
    EXPECT_TRUE(frames[1].empty());
    ASSERT_EQ(frames[2].size(), 1u);
    ASSERT_EQ(frames[3].size(), 1u);
    // The first fading frame is one dt into the fade from 0.5, the next two.
    for (int k = 0; k < 2; ++k) {
        HostCall call = parseCall(frames[2 + k][0]);
        EXPECT_EQ(call.name, "setSoundVolume");
        EXPECT_EQ(call.intArg(0), 7);
        // Time is added before the volume is worked out, so the start volume itself is not sent:
        // the first call is 0.5 * 2^-0.75, about 0.297, and the second 0.5 * 2^-1.5, about 0.177.
        EXPECT_NEAR(call.floatArg(1), 0.5 * std::exp2(-15.0 * dt * (k + 1)), 1e-6) << k;
    }
    // Elapsed time leaves out the delay: four frames have run, but only two count.
    EXPECT_FLOAT_EQ(engine->getFadeAt(0)->elapsed, 2 * dt);
}

TEST_F(FadeTest, FadeFromFullVolumeStopsOnceBelowTheThresholdAfterAbout064s) {
    engine->fadeOut(4);
    const float dt = 1.0f / 60;
    float previous = 1.0f;
    int stopFrame = -1;
    // Sixty frames are a limit for a fade that fails to stop; the assertion on stopFrame after the
    // loop reports that case.
    for (int frame = 1; frame <= 60 && stopFrame < 0; ++frame) {
        engine->update(dt);
        auto calls = takeCalls();
        ASSERT_FALSE(calls.empty()) << "frame " << frame;
        HostCall volume = parseCall(calls[0]);
        ASSERT_EQ(volume.name, "setSoundVolume");
        EXPECT_EQ(volume.intArg(0), 4);
        EXPECT_LT(volume.floatArg(1), previous);
        previous = volume.floatArg(1);
        // The stop comes in the same frame as the first volume at or below the threshold, right
        // after that volume call.
        if (calls.size() > 1) {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[1], "stopSound(4)");
            EXPECT_LE(previous, BaseAudioEngine::kSilentVolume);
            stopFrame = frame;
        } else {
            EXPECT_GT(previous, BaseAudioEngine::kSilentVolume);
        }
    }
    const double t = secondsToSilence(1.0);
    EXPECT_NEAR(t, 0.64, 0.005);
    ASSERT_GT(stopFrame, 0);
    // The stop must fall in the first frame that ends at or after t. At 60 frames a second t is
    // 38.3 frames, so that is frame 39, at 0.65 s. The small allowance is for float rounding.
    EXPECT_GE(stopFrame * dt, t - 1e-4);
    EXPECT_LT(stopFrame * dt, t + dt);
    EXPECT_EQ(engine->getFadeCount(), 0u);
    // After its stop the fade is gone, so further frames send nothing for it.
    for (const auto& calls : runFrames(3, dt)) EXPECT_TRUE(calls.empty());
}

TEST_F(FadeTest, TheThresholdIsComparedInDoublePrecision) {
    // The float nearest 0.00132 lies just above it, so it is still audible:
    // one more volume call before the stop. One float lower it is finished.
    const float nearest = 0.00132f;
    // The test rests on this rounding: compared as floats, the two values would be equal and the
    // first case would count as finished.
    ASSERT_GT(static_cast<double>(nearest), BaseAudioEngine::kSilentVolume);
    struct Case {
        float volume;
        size_t calls;
    };
    // The volume before the update decides. Just above the threshold, one more step is sent, falls
    // below and is followed by the stop: two calls. One float lower the step is skipped and only
    // the stop is sent.
    for (const Case& c : {Case{nearest, 2}, Case{std::nextafter(nearest, 0.0f), 1}}) {
        VolumeData* fade = makeFade(6, nearest, 0.0f);
        fade->volume = c.volume;
        engine->addFade(fade);
        engine->update(1.0f / 60);
        auto calls = takeCalls();
        ASSERT_EQ(calls.size(), c.calls) << c.volume;
        if (c.calls == 2) {
            EXPECT_EQ(parseCall(calls[0]).name, "setSoundVolume");
        }
        EXPECT_EQ(calls.back(), "stopSound(6)");
        EXPECT_EQ(engine->getFadeCount(), 0u);
    }
}

TEST_F(FadeTest, BeyondSixteenPendingTheOldestAreStoppedInTheSameFrame) {
    struct Case {
        int pending;
        int stopped;
    };
    for (const Case& c : {Case{16, 0}, Case{17, 1}, Case{20, 4}}) {
        SCOPED_TRACE(c.pending);
        for (int id = 1; id <= c.pending; ++id) engine->fadeOut(id);
        engine->update(1.0f / 60);
        auto calls = takeCalls();
        // Pending fades send their volumes first, even those about to be dropped, and the stops
        // follow. With 20 pending that is 20 + 4 = 24 calls, the stops being for sounds 1 to 4.
        ASSERT_EQ(calls.size(), static_cast<size_t>(c.pending + c.stopped));
        for (int id = 1; id <= c.pending; ++id) EXPECT_EQ(parseCall(calls[id - 1]).intArg(0), id);
        for (int k = 0; k < c.stopped; ++k)
            EXPECT_EQ(calls[c.pending + k], "stopSound(" + std::to_string(k + 1) + ")");
        ASSERT_EQ(engine->getFadeCount(), 16u);
        // The survivors move up, so after four stops sound 5 is at the front.
        EXPECT_EQ(engine->getFadeAt(0)->soundId, c.stopped + 1);
        // The next frame only fades.
        engine->update(1.0f / 60);
        EXPECT_EQ(takeCalls().size(), 16u);
        while (engine->getFadeCount() > 0) engine->update(0.5f);
        // Throws away the calls made while the fades ran out, since the next case counts its calls
        // from zero.
        takeCalls();
    }
}

TEST_F(FadeTest, FinishedFadeBehindAnUnfinishedOneKeepsItsSoundUntilItReachesTheFront) {
    // The delay puts the older fade 0.2 s behind the newer one, so the second in the list finishes
    // first.
    engine->addFade(makeFade(1, 1.0f, 0.2f));
    engine->fadeOut(2);
    const float dt = 0.05f;
    bool secondFinished = false;
    int framesWaited = 0;
    std::vector<std::string> stops;
    for (int frame = 0; frame < 40 && stops.empty(); ++frame) {
        engine->update(dt);
        for (const auto& line : takeCalls()) {
            HostCall call = parseCall(line);
            if (call.name == "stopSound") {
                stops.push_back(line);
            } else if (call.intArg(0) == 2) {
                // Sounds are told apart by id: volumes of the first fade may go on, but the second
                // must be quiet once it is finished.
                EXPECT_FALSE(secondFinished) << "a finished fade sent another volume";
            }
        }
        // The count is tested first because entry 1 exists only while both fades are pending. This
        // comes after the frame's calls have been checked, so the volume call that finishes the
        // fade is still allowed.
        if (stops.empty() && engine->getFadeCount() == 2 &&
            engine->getFadeAt(1)->volume <= BaseAudioEngine::kSilentVolume) {
            secondFinished = true;
            ++framesWaited;
        }
    }
    EXPECT_TRUE(secondFinished);
    EXPECT_GE(framesWaited, 3);  // the first fade started 0.2 s later
    // Retiring the front lets the finished one behind it go as well, so the stops follow the order
    // of the list, not the order of finishing.
    EXPECT_EQ(stops, (std::vector<std::string>{"stopSound(1)", "stopSound(2)"}));
    EXPECT_EQ(engine->getFadeCount(), 0u);
}

TEST_F(FadeTest, TheDirectorsFrameRunsTheUpdateUntilTheEngineIsGone) {
    engine->fadeOut(3);
    engine->fadeOut(5);
    // The test does not call update itself here: the director's loop has to reach the engine
    // through its scheduler.
    stage::Director::getInstance()->mainLoop(1.0f / 60);
    auto calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(parseCall(calls[0]).name, "setSoundVolume");
    // Destroying the engine drops its pending fades without a word to the host.
    engine->release();
    // Cleared so that TearDown does not release the engine a second time.
    engine = nullptr;
    EXPECT_TRUE(takeCalls().empty());
    // A scheduler entry left behind would now call into a destroyed engine.
    stage::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_TRUE(takeCalls().empty());
}

}  // namespace
