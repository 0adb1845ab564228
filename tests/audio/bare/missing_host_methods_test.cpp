// The sound engines against a host bridge without any method: every operation
// does nothing or answers its default, fades and slides still run out, and
// Java is left clean.
#include <gtest/gtest.h>

#include "core/audio/pipa_audio_engine.h"
#include "stage/autorelease_pool.h"
#include "tests/support/jvm_env.h"

namespace {

// Built on a JVM environment of its own instead of AudioEngineTest, whose recording host would
// answer the calls.
class AudioOnBareHost : public ::testing::Test {
protected:
    void SetUp() override {
        env = pipa::test::bareJvmEnv();
        ASSERT_NE(env, nullptr);
        // Remembers how much the JVM has printed so far, so TearDown judges only the output of
        // this test.
        mark = pipa::test::jvmOutputMark();
        engine = PipaAudioEngine::create();
        ASSERT_NE(engine, nullptr);
        engine->retain();
    }
    void TearDown() override {
        if (engine != nullptr)
            engine->release();
        // The engine is released and the pool drained before Java is checked, so calls made while
        // the engine is destroyed are covered too.
        stage::AutoreleasePool::getInstance().drain();
        EXPECT_FALSE(env->ExceptionCheck());
        auto warnings = pipa::test::jniWarnings(pipa::test::jvmOutputSince(mark));
        // The message is built only when the check fails, so front() is not asked of an empty
        // list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    JNIEnv* env = nullptr;
    size_t mark = 0;
    PipaAudioEngine* engine = nullptr;
};

TEST_F(AudioOnBareHost, PlayingPlaysNothingAndLeavesEveryStringSilent) {
    for (int type : {0, 2, 3, 4}) {
        EXPECT_EQ(engine->playPipaNote(12, 1, 1, type), -1);
        EXPECT_EQ(engine->playHalfPipaNote(119, 1, 1, type), -1);
    }
    for (int string = 0; string < 4; ++string) EXPECT_EQ(engine->getStringSound(string), -1);
    // No sound, so nothing to fade or slide.
    EXPECT_EQ(engine->getFadeCount(), 0u);
    // Types 3 and 4 slide a sounding note; with -1 as the answer there is none to slide.
    EXPECT_EQ(engine->getSlideCount(), 0u);
}

TEST_F(AudioOnBareHost, ProgressReadsZero) {
    EXPECT_EQ(engine->preloadProgressNecessary(), 0);
    EXPECT_EQ(engine->preloadProgressAll(), 0);
}

TEST_F(AudioOnBareHost, SoundCallsAreSkippedAndEffectsStillRunOut) {
    engine->setPitch(3, 1.5f);
    engine->setVolume(3, 0.5f);
    engine->stop(3);
    engine->pauseAll();
    engine->resumeAll();
    engine->setPitchForXianInt(0, 1.2f);
    // String 0 is silent, so this fades sound -1. The next line adds a second fade by sound id,
    // and the slide needs 0.2 + 0.1 = 0.3 s.
    engine->fadeOutPipaNote(0);
    engine->fadeOut(9);
    engine->slideEffect(0, 9, 1.0f, -2, 0.2f, 0.1f);
    // One second is enough for the fades, which need about 0.64 s, and for the slide. They must
    // end by their own clocks, with no host method to help.
    for (int frame = 0; frame < 60; ++frame) engine->update(1.0f / 60);
    EXPECT_EQ(engine->getFadeCount(), 0u);
    EXPECT_EQ(engine->getSlideCount(), 0u);
}

}  // namespace
