// The pipa engine: which sample each position plays, one sounding note per
// string, the slide techniques, and the host's loading progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/director.h"
#include "tests/audio/audio_test_support.h"

namespace {

using pipa::test::AudioEngineTest;
using pipa::test::HostCall;
using pipa::test::parseCall;

using PipaEngineTest = AudioEngineTest;

// The views number their positions differently, so an index means nothing without its view: 29 is
// an open string on the extended view but a fretted position on the main one.
enum class View { Main, Extended };

// One pluck and the key it must sound. The key is written out instead of computed, so the table
// checks the engine's translation independently.
struct PlayCase {
    View view;
    int pressIndex;
    int type;
    int key;  // key number of the position (middle C = 60)
};

// Open strings are keys 57, 62, 64, 69 on the main view and 45, 50, 52, 57 on
// the extended one; a plain pluck of key k is sample k - 39, the wheel finger k - 2.
const PlayCase kPlayCases[] = {
    {View::Main, 12, 0, 57},      {View::Main, 0, 0, 58},      {View::Main, 11, 0, 69},
    {View::Main, 25, 0, 62},      {View::Main, 38, 0, 64},     {View::Main, 51, 0, 69},
    {View::Main, 50, 0, 81},      {View::Main, 12, 2, 57},     {View::Main, 40, 2, 71},
    {View::Extended, 29, 0, 45},  {View::Extended, 0, 0, 46},  {View::Extended, 119, 0, 57},
    {View::Extended, 118, 0, 86}, {View::Extended, 59, 0, 50}, {View::Extended, 29, 2, 45},
    {View::Extended, 61, 2, 54},
};

// Builds the line the host should record. Key 57 gives sample 18 with false when plucked and
// sample 55 with true for the wheel finger. The gain comes as text because the recorded line holds
// it as text; 1.0 is the value play() passes ahead of the gain.
std::string expectedPlay(const PlayCase& c, const std::string& gain) {
    const bool wheel = c.type == 2;
    const int sample = wheel ? c.key - 2 : c.key - 39;
    return "playSimple(" + std::to_string(sample) + ", 1.0, " + gain + ", " +
           (wheel ? "true" : "false") + ")";
}

// Sends the case to the call for its view and returns the sound id that call answers.
int play(PipaAudioEngine* engine, const PlayCase& c, float gain) {
    return c.view == View::Main ? engine->playPipaNote(c.pressIndex, 1.0f, gain, c.type)
                                : engine->playHalfPipaNote(c.pressIndex, 1.0f, gain, c.type);
}

TEST_F(PipaEngineTest, EachPositionPlaysTheSampleOfItsKey) {
    // A single scripted answer serves every case, so each play returns 6.
    host->script("playSimple", "6");
    for (const PlayCase& c : kPlayCases) {
        SCOPED_TRACE(std::to_string(c.pressIndex) + (c.view == View::Main ? " main" : " ext"));
        EXPECT_EQ(play(engine, c, 0.8f), 6);
        EXPECT_EQ(takeCalls(), std::vector<std::string>{expectedPlay(c, "0.8")});
        // The translation is also checked without playing: given the base of the technique, it
        // must return the same sample number the host was sent.
        const int base = c.type == 2 ? PipaAudioEngine::kWheelBase : PipaAudioEngine::kPluckBase;
        const int translated = c.view == View::Main ? engine->noteTrans(c.pressIndex, base)
                                                    : engine->noteHalfTrans(c.pressIndex, base);
        EXPECT_EQ(translated, c.type == 2 ? c.key - 2 : c.key - 39);
        // Leave every string silent for the next case.
        for (int string = 0; string < 4; ++string) engine->fadeOutPipaNote(string);
        while (engine->getFadeCount() > 0) engine->update(1.0f);
        // Fading the strings out sent volume and stop calls, for silent strings as well; they must
        // not be compared with the next case.
        takeCalls();
    }
}

TEST_F(PipaEngineTest, TheKeySignatureAndTimbreDoNotChangeTheSample) {
    for (int keySig = PipaKeySigD; keySig <= PipaKeySigBb; ++keySig) {
        engine->setKeySig(static_cast<PipaKeySig>(keySig));
        // Any varying number will do for the timbre; the point is that the sample stays the same.
        engine->setToneType(static_cast<PipaTone>(keySig * 3));
        EXPECT_EQ(engine->getKeySig(), keySig);
        for (const PlayCase& c : kPlayCases) {
            play(engine, c, 1.0f);
            // Strings are not silenced between cases here, so many plucks are restrikes. That adds
            // fades, but no update runs to send their calls, and the last recorded call is the
            // pluck.
            EXPECT_EQ(takeCalls().back(), expectedPlay(c, "1.0")) << "key signature " << keySig;
        }
    }
}

TEST_F(PipaEngineTest, OneSoundingNotePerStringAndARestrikeFadesTheOldNote) {
    // The answers are handed out in order, which gives each pluck an id of its own to follow.
    host->script("playSimple", std::vector<std::string>{"11", "12", "13"});
    EXPECT_EQ(engine->playPipaNote(0, 1, 1, 0), 11);
    // The main view has 13 positions to a string, so 13 is the first on string 1, while 0 and 5
    // share string 0.
    EXPECT_EQ(engine->playPipaNote(13, 1, 1, 0), 12);
    EXPECT_EQ(engine->getFadeCount(), 0u);  // different strings sound together
    EXPECT_EQ(engine->getStringSound(0), 11);
    EXPECT_EQ(engine->getStringSound(1), 12);
    EXPECT_EQ(engine->playPipaNote(5, 1, 1, 2), 13);
    // The restrike registers the fade at once, before any update. It starts from full volume with
    // no delay, and the string's slot already holds the new id.
    ASSERT_EQ(engine->getFadeCount(), 1u);
    EXPECT_EQ(engine->getFadeAt(0)->soundId, 11);
    EXPECT_EQ(engine->getFadeAt(0)->startVolume, 1.0f);
    EXPECT_EQ(engine->getFadeAt(0)->delay, 0.0f);
    EXPECT_EQ(engine->getStringSound(0), 13);
    EXPECT_EQ(engine->getStringSound(1), 12);
    // Removes the three plucks, so the loop below sees only calls made by the fade.
    takeCalls();
    int stops = 0;
    for (int frame = 0; frame < 60; ++frame) {
        engine->update(1.0f / 60);
        for (const auto& line : takeCalls()) {
            HostCall call = parseCall(line);
            // Sounds 12 and 13 are still held by their strings, so one call with their id means
            // the wrong note is being faded.
            EXPECT_EQ(call.intArg(0), 11) << line;  // the new notes are left alone
            stops += call.name == "stopSound";
        }
    }
    EXPECT_EQ(stops, 1);
}

TEST_F(PipaEngineTest, FadeOutOfASilentStringFadesAndStopsSoundMinusOne) {
    engine->fadeOutPipaNote(2);
    // The empty slot's -1 is taken as a sound id like any other, so the fade exists and runs its
    // full course.
    ASSERT_EQ(engine->getFadeCount(), 1u);
    EXPECT_EQ(engine->getFadeAt(0)->soundId, -1);
    std::vector<std::string> calls;
    // About 39 volume calls and one stop are expected; the limit of 100 only keeps a fade that
    // does not end from looping forever.
    while (engine->getFadeCount() > 0 && calls.size() < 100) {
        engine->update(1.0f / 60);
        for (const auto& line : takeCalls()) calls.push_back(line);
    }
    ASSERT_GE(calls.size(), 2u);
    // Each call but the last must begin with this text; rfind with position 0 matches only at the
    // start of the line.
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i].rfind("setSoundVolume(-1, ", 0), 0u) << calls[i];
    EXPECT_EQ(calls.back(), "stopSound(-1)");
    EXPECT_EQ(engine->getStringSound(2), -1);
}

TEST_F(PipaEngineTest, FadeOutOfASoundingStringFreesItsSlot) {
    host->script("playSimple", "21");
    // The extended view has 30 positions to a string, so 100 is on string 3, which covers 90 to
    // 119.
    engine->playHalfPipaNote(100, 1, 1, 0);
    ASSERT_EQ(engine->getStringSound(3), 21);
    engine->fadeOutPipaNote(3);
    // The slot is free as soon as the fade is registered, although the sound itself has yet to die
    // away; only the fade still knows id 21.
    EXPECT_EQ(engine->getStringSound(3), -1);
    ASSERT_EQ(engine->getFadeCount(), 1u);
    EXPECT_EQ(engine->getFadeAt(0)->soundId, 21);
}

// For both views, checks which techniques register a slide, in which direction, and whether a
// pitch call goes out first. Technique 3 slides two semitones up and 4 two down, while 0 and 2 do
// not slide.
TEST_F(PipaEngineTest, SlideTechniquesRegisterAWholeToneAfterAFifthOfASecond) {
    struct Case {
        View view;
        int type;
        bool pitchFirst;  // the sound's pitch is set to 1.0 before the slide
        int semitones;    // 0: no slide
    };
    // Technique 3 on the extended view is the one slide without a pitch call before it, so the
    // flag is listed for each case instead of derived from the type.
    const Case cases[] = {
        {View::Main, 3, true, 2},      {View::Main, 4, true, -2}, {View::Extended, 3, false, 2},
        {View::Extended, 4, true, -2}, {View::Main, 0, false, 0}, {View::Extended, 2, false, 0},
    };
    host->script("playSimple", "8");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.view == View::Main ? " main" : " ext"));
        // Valid in both views, but on string 1 of the main one and string 0 of the extended one,
        // which is why the clean-up below fades all four strings.
        const int index = 14;
        c.view == View::Main ? engine->playPipaNote(index, 1, 1, c.type)
                             : engine->playHalfPipaNote(index, 1, 1, c.type);
        auto calls = takeCalls();
        // The size is asserted first because the second call is read by index when a pitch call is
        // expected.
        ASSERT_EQ(calls.size(), c.pitchFirst ? 2u : 1u);
        EXPECT_EQ(parseCall(calls[0]).name, "playSimple");
        if (c.pitchFirst) {
            EXPECT_EQ(calls[1], "setSoundPitch(8, 1.0)");
        }
        if (c.semitones == 0) {
            EXPECT_EQ(engine->getSlideCount(), 0u);
        } else {
            ASSERT_EQ(engine->getSlideCount(), 1u);
            const SlideData* slide = engine->getSlideAt(0);
            EXPECT_EQ(slide->noteIndex, index);
            EXPECT_EQ(slide->soundId, 8);
            EXPECT_EQ(slide->basePitch, 1.0f);
            EXPECT_EQ(slide->semitones, c.semitones);
            // The pitch is held for 0.2 s and then glides for 0.1 s, so a slide is over 0.3 s
            // after the pluck.
            EXPECT_FLOAT_EQ(slide->delay, 0.2f);
            EXPECT_FLOAT_EQ(slide->duration, 0.1f);
        }
        for (int string = 0; string < 4; ++string) engine->fadeOutPipaNote(string);
        while (engine->getFadeCount() + engine->getSlideCount() > 0) engine->update(1.0f);
        // The fades and slides that just ran out left calls behind, which would spoil the next
        // case's count.
        takeCalls();
    }
    // The same two semitones that technique 3 registers.
    EXPECT_EQ(engine->slideUpStepWith(7), 2);
}

TEST_F(PipaEngineTest, HostSoundCallsPassTheirArguments) {
    host->script("playSimple", "31");
    // Position 26 is the first on string 2, so the pitch call below, which names the string, must
    // find sound 31 there. The volume and stop calls name the sound id directly.
    engine->playPipaNote(26, 1, 1, 0);
    takeCalls();
    engine->setPitchForXianInt(2, 1.5f);
    engine->setVolume(31, 0.25f);
    engine->stop(31);
    engine->pauseAll();
    engine->resumeAll();
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"setSoundPitch(31, 1.5)", "setSoundVolume(31, 0.25)",
                                        "stopSound(31)", "pauseSoundAll()", "resumeSoundAll()"}));
}

TEST_F(PipaEngineTest, LoadingProgressComesFromTheHost) {
    // Two different answers in a row show that each question goes to the host again and that an
    // earlier value is not kept.
    host->script("getSoundLoadingProgressNecessary", std::vector<std::string>{"40", "100"});
    host->script("getSoundLoadingProgressAll", "65");
    EXPECT_EQ(engine->preloadProgressNecessary(), 40);
    EXPECT_EQ(engine->preloadProgressNecessary(), 100);
    EXPECT_EQ(engine->preloadProgressAll(), 65);
    // The four preload calls send nothing to the host: the list below holds only the three
    // progress questions.
    engine->preloadEffects();
    engine->preloadYaozhiEffects();
    engine->preloadBaseSuc(true);
    engine->preloadYaozhiSuc(false);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"getSoundLoadingProgressNecessary()",
                                                     "getSoundLoadingProgressNecessary()",
                                                     "getSoundLoadingProgressAll()"}));
}

TEST_F(PipaEngineTest, TheSingletonStartsInDMajorWithItsUpdateScheduled) {
    PipaAudioEngine* shared = PipaAudioEngine::getInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(PipaAudioEngine::getInstance(), shared);
    // The fixture creates its own engine, so key signatures, timbres and notes set in the other
    // tests do not reach the shared one, and its starting values can be checked here.
    EXPECT_NE(shared, engine);
    EXPECT_EQ(shared->getKeySig(), PipaKeySigD);
    EXPECT_EQ(shared->getToneType(), 0);
    for (int string = 0; string < 4; ++string) EXPECT_EQ(shared->getStringSound(string), -1);
    // Nobody calls update on the shared engine by hand; without this entry its fades and slides
    // would stay pending.
    EXPECT_TRUE(stage::Director::getInstance()->getScheduler().isScheduled("update", shared));
    BaseAudioEngine* base = BaseAudioEngine::getInstance();
    EXPECT_EQ(BaseAudioEngine::getInstance(), base);
    // The base engine keeps an instance of its own, which needs a separate entry under the same
    // key.
    EXPECT_TRUE(stage::Director::getInstance()->getScheduler().isScheduled("update", base));
}

}  // namespace
