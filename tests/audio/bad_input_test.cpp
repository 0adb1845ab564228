// Positions off the strings, unknown techniques, key signatures outside the
// table and hosts that answer nonsense or throw: nothing crashes, nothing
// reads outside a table, and an invalid position plays nothing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/audio/audio_test_support.h"

namespace {

using pipa::test::AudioEngineTest;
using pipa::test::parseCall;

using AudioBadInputTest = AudioEngineTest;

TEST_F(AudioBadInputTest, PositionsOffTheStringsPlayNothing) {
    host->script("playSimple", "5");
    engine->playPipaNote(0, 1, 1, 0);  // string 0 sounds; it must stay untouched
    takeCalls();
    // The main view has 4 strings of 13 positions, 0 to 51, and the extended one 4 of 30, 0 to
    // 119. Each list tries both neighbours of its range, one more step beyond, a large index and
    // the limits of int, where careless arithmetic would overflow.
    const int mainIndices[] = {-1, 52, 53, 1000, INT_MIN, INT_MAX};
    const int extendedIndices[] = {-1, 120, 121, 1000, INT_MIN, INT_MAX};
    for (int type : {0, 2, 3, 4}) {
        for (int index : mainIndices) {
            EXPECT_EQ(engine->playPipaNote(index, 1, 1, type), -1) << index;
            // The answer is -1 itself, not -1 shifted by the base that was passed in.
            EXPECT_EQ(engine->noteTrans(index, -32), -1) << index;
        }
        for (int index : extendedIndices) {
            EXPECT_EQ(engine->playHalfPipaNote(index, 1, 1, type), -1) << index;
            EXPECT_EQ(engine->noteHalfTrans(index, 5), -1) << index;
        }
    }
    // Not even the slide techniques may send a pitch call for a note that did not play.
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(engine->getStringSound(0), 5);
    EXPECT_EQ(engine->getFadeCount(), 0u);
    EXPECT_EQ(engine->getSlideCount(), 0u);
}

// A silent string that exists still gets a fade for sound -1; a string number outside 0 to 3 must
// not add one.
TEST_F(AudioBadInputTest, StringsThatDoNotExistAreLeftAlone) {
    for (int string : {-1, 4, INT_MIN, INT_MAX}) {
        engine->fadeOutPipaNote(string);
        engine->setPitchForXianInt(string, 2.0f);
        EXPECT_EQ(engine->getStringSound(string), -1);
    }
    EXPECT_EQ(engine->getFadeCount(), 0u);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(AudioBadInputTest, UnknownTechniquesPlayAPlainPluck) {
    // 1 and 5 lie right beside the known techniques 0, 2, 3 and 4, and the rest lie far outside.
    for (int type : {1, 5, -1, INT_MIN, INT_MAX}) {
        engine->playPipaNote(12, 1, 1, type);
        // Position 12 is the open lowest string, key 57, and a plain pluck plays sample 57 - 39 =
        // 18. The wheel flag stays false.
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"playSimple(18, 1.0, 1.0, false)"}) << type;
        EXPECT_EQ(engine->getSlideCount(), 0u);
    }
}

TEST_F(AudioBadInputTest, KeySignaturesOutsideTheTableStillPlayTheRightSample) {
    for (int keySig : {8, -1, 100, INT_MIN, INT_MAX}) {
        engine->setKeySig(static_cast<PipaKeySig>(keySig));
        engine->playPipaNote(12, 1, 1, 0);
        engine->playHalfPipaNote(119, 1, 1, 2);
        // Extended position 119 is an open string with key 57 too, but the wheel finger plays
        // sample 57 - 2 = 55.
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"playSimple(18, 1.0, 1.0, false)",
                                                         "playSimple(55, 1.0, 1.0, true)"}))
            << keySig;
    }
}

TEST_F(AudioBadInputTest, NegativeIdsFromTheHostAreNeitherFadedNorSlid) {
    host->script("playSimple", "-7");
    // The host's answer is passed on and stored as it is, yet technique 3 starts no slide for it.
    EXPECT_EQ(engine->playPipaNote(3, 1, 1, 3), -7);
    EXPECT_EQ(engine->getStringSound(0), -7);
    EXPECT_EQ(engine->getSlideCount(), 0u);
    // Extended position 3 is on string 0 as well, so this restrikes the string that holds -7. The
    // old id must not be given a fade.
    EXPECT_EQ(engine->playHalfPipaNote(3, 1, 1, 4), -7);
    EXPECT_EQ(engine->getFadeCount(), 0u);
    EXPECT_EQ(engine->getSlideCount(), 0u);
}

TEST_F(AudioBadInputTest, AThrowingHostGivesTheDefaultsAndLeavesJavaClean) {
    pipa::test::installThrowingHost();
    EXPECT_EQ(engine->playPipaNote(12, 1, 1, 3), -1);
    EXPECT_EQ(engine->playHalfPipaNote(29, 1, 1, 0), -1);
    // A throwing host leaves the slot at -1, as if nothing had been plucked.
    EXPECT_EQ(engine->getStringSound(0), -1);
    EXPECT_EQ(engine->preloadProgressNecessary(), 0);
    EXPECT_EQ(engine->preloadProgressAll(), 0);
    engine->pauseAll();
    engine->resumeAll();
    engine->fadeOutPipaNote(1);
    // The slide is requested directly, because the failed plucks above registered none.
    engine->slideEffect(0, 4, 1.0f, 2, 0.0f, 0.1f);
    // One second of frames outlasts both the fade of about 0.64 s and the slide of 0.1 s.
    for (int frame = 0; frame < 60; ++frame) engine->update(1.0f / 60);
    // The fade ends and the slide is finished whatever the host made of them.
    EXPECT_EQ(engine->getFadeCount(), 0u);
    EXPECT_EQ(engine->getSlideCount(), 0u);
    EXPECT_FALSE(env->ExceptionCheck());
    // The checks above are EXPECTs, which do not leave the test, so this line is reached. An
    // ASSERT added above could return early and leave the throwing host installed for later tests.
    pipa::test::installDefaultHost();
}

}  // namespace
