/*
 * Plays short songs in a real play scene frame by frame and checks the sounds asked of the host
 * against the scene's state. A test adds its notes first, then starts listening or practice, lets
 * frames run and reads the result. Host calls are recorded and handed out once by takeCalls(), so
 * a later check sees only what came after the earlier one. The clock starts one second before the
 * song, which is why 61 frames are needed to hear a note at time 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ui/exit_dialog.h"
#include "core/audio/pipa_audio_engine.h"
#include "stage/director.h"
#include "stage/event_dispatcher.h"
#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using PerformanceLoop = PlaySceneTest;

// The length of one frame at 60 a second; the frame counts in these tests are worked out from it.
const float kFrame = 1.0f / 60;

TEST_F(PerformanceLoop, FirstNoteSoundsOneSecondAfterTheStart) {
    start();
    addNote(57, 0.0f, 0.5f);
    listen();
    // 59 frames leave the clock just below 0. The sound is looked for after two more, so that
    // rounding may put the strike on either the 60th or the 61st.
    frames(59);
    EXPECT_TRUE(takeCalls("playSimple").empty());
    frames(2);
    // Key 57 from hand position 0: string 2, fret 5 (index 64); sample 57 - 39.
    EXPECT_EQ(takeCalls("playSimple"),
              (std::vector<std::string>{"playSimple(18, 1.0, 1.0, false)"}));
    EXPECT_EQ(scene->state().performance().soundingIndex, 64);
}

TEST_F(PerformanceLoop, ChordMembersSoundInConsecutiveFramesOnDifferentStrings) {
    start();
    // All three start at the same time, but the loop strikes one note a frame, so they sound in
    // three frames in a row.
    for (int key : {50, 57, 62}) addNote(key, 0.0f, 1.0f);
    listen();
    std::vector<int> strings;
    for (int i = 0; i < 64; ++i) {
        frame(kFrame);
        // The sounding index is read in the frame of the strike, before the next member replaces
        // it. Each string spans 30 indices, so dividing by 30 gives the string: 64 / 30 is string
        // 2.
        if (!takeCalls("playSimple").empty())
            strings.push_back(scene->state().performance().soundingIndex / 30);
    }
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_NE(strings[0], strings[1]);
    EXPECT_NE(strings[1], strings[2]);
    EXPECT_NE(strings[0], strings[2]);
}

TEST_F(PerformanceLoop, TieSoundsOnceAndItsWheelLightLastsToTheChainsEnd) {
    start();
    // Only the first note of the tie carries the technique. The light must therefore outlast that
    // note's own end at 0.5 and stay on until the second one ends at 1.0.
    addNote(62, 0.0f, 0.5f, "WheelFinger")->tieStart = true;
    SongBook* tied = addNote(62, 0.5f, 0.5f);
    tied->tieStop = true;
    addNote(64, 1.5f, 0.5f);
    listen();
    frames(61);
    EXPECT_EQ(takeCalls("playSimple").size(), 1u);
    EXPECT_TRUE(scene->state().performance().wheelFingerLit);
    frames(50);  // clock 0.85 s: past the first note, inside the tie
    EXPECT_TRUE(scene->state().performance().wheelFingerLit);
    EXPECT_TRUE(takeCalls("playSimple").empty());
    // 131 frames in all put the clock at about 1.18, past the chain's end but before the next note
    // at 1.5. So it is the end of the tie that turns the light off, not a new strike.
    frames(20);  // past the tie's end: the chain is over
    EXPECT_FALSE(scene->state().performance().wheelFingerLit);
}

TEST_F(PerformanceLoop, PauseAndResumeKeepTheClock) {
    start();
    addNote(57, 0.0f, 0.2f);
    // A distant second note keeps the song from ending while the clock is watched.
    addNote(59, 3.0f, 0.2f);
    listen();
    frames(90);
    // 90 frames from -1 give about 0.5. The same button pauses and resumes, so startPlay() is
    // called twice below.
    const float clock = scene->state().performance().playClock;
    scene->startPlay(nullptr);  // pause
    EXPECT_FALSE(scene->state().performance().isAutoPlaying);
    frames(60);
    EXPECT_FLOAT_EQ(scene->state().performance().playClock, clock);
    scene->startPlay(nullptr);  // resume, every 0.016 s
    frames(10);
    // The tolerance is a little more than one frame, since the resumed timer has its own interval
    // and may tick once more or less.
    EXPECT_NEAR(scene->state().performance().playClock, clock + 10 * kFrame, 0.02);
    EXPECT_TRUE(scene->state().performance().isAutoPlaying);
}

TEST_F(PerformanceLoop, SteppingPastEitherEndSaysSoAndStaysPaused) {
    start();
    addNote(57, 0.0f, 0.2f);
    addNote(59, 0.5f, 0.2f);
    listen();
    // Nothing lies before the first note, so the learner is told that there is no more. The
    // attempt leaves the position alone, as the next step shows by going from 0 to 1.
    scene->preNote();
    EXPECT_EQ(takeCalls("showToast"), (std::vector<std::string>{"showToast(\"没有了\")"}));
    scene->nextNote();  // playIndex 0 -> 1: strikes the second note
    EXPECT_EQ(scene->state().performance().playIndex, 1);
    // A step sets the clock to the note's own start, so that playing can go on from there.
    EXPECT_FLOAT_EQ(scene->state().performance().playClock, 0.5f);
    scene->nextNote();
    EXPECT_EQ(takeCalls("showToast"), (std::vector<std::string>{"showToast(\"没有了\")"}));
    EXPECT_FALSE(scene->state().performance().isAutoPlaying);
}

TEST_F(PerformanceLoop, SteppedNoteIsSilencedAfterItsLength) {
    start();
    addNote(57, 0.0f, 0.2f);
    addNote(59, 0.5f, 0.3f);
    listen();
    scene->nextNote();
    ASSERT_EQ(takeCalls("playSimple").size(), 1u);
    // The string is remembered while the note sounds, to look at the same one after the silence.
    const int s = scene->state().performance().soundingIndex / 30;
    frames(15);  // 0.25 s: still sounding
    EXPECT_GE(scene->state().halfShakingSegment()[s], 0);
    EXPECT_TRUE(takeCalls("setSoundVolume(1,").empty());
    // 23 frames make about 0.38 seconds, past the length of 0.3 that the step started to count.
    frames(8);  // past 0.3 s
    EXPECT_EQ(scene->state().halfShakingSegment()[s], -1);
    EXPECT_FALSE(takeCalls("setSoundVolume(1,").empty());  // the struck sound (id 1) fades out
}

TEST_F(PerformanceLoop, KeySignatureOfTheFirstNoteChoosesTheNoteNames) {
    // The open strings keep the same distances in every row and both views: 5, 2 and 5 glyphs.
    // Only the starting glyph depends on the key. The half view lies 12 below the main view,
    // except for Bb and B, where it lies 10 below.
    struct Case {
        int fifths;
        int keySig;
        int mainOpen[4];  // glyph indices of the open strings, main view and half view
        int halfOpen[4];
    };
    // Not every count of fifths has a key of its own: -3 takes Bb like -2, while -4 and 6 both
    // take D like 2.
    const Case cases[] = {
        {-4, PipaKeySigD, {27, 32, 34, 39}, {15, 20, 22, 27}},
        {-3, PipaKeySigBb, {29, 34, 36, 41}, {19, 24, 26, 31}},
        {-2, PipaKeySigBb, {29, 34, 36, 41}, {19, 24, 26, 31}},
        {-1, PipaKeySigF, {24, 29, 31, 36}, {12, 17, 19, 24}},
        {0, PipaKeySigC, {29, 34, 36, 41}, {17, 22, 24, 29}},
        {1, PipaKeySigG, {22, 27, 29, 34}, {10, 15, 17, 22}},
        {2, PipaKeySigD, {27, 32, 34, 39}, {15, 20, 22, 27}},
        {3, PipaKeySigA, {20, 25, 27, 32}, {8, 13, 15, 20}},
        {4, PipaKeySigE, {25, 30, 32, 37}, {13, 18, 20, 25}},
        {5, PipaKeySigB, {28, 33, 35, 40}, {18, 23, 25, 30}},
        {6, PipaKeySigD, {27, 32, 34, 39}, {15, 20, 22, 27}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fifths);
        // A new, empty list makes the note added next the first one of the song, whose signature
        // decides. It has to be set before listening starts.
        scene->setSongNotes(stage::Array::create());
        addNote(57, 0.0f, 0.2f)->fifths = c.fifths;
        listen();
        EXPECT_EQ(PipaAudioEngine::getInstance()->getKeySig(), c.keySig);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(scene->state().openNotes()[s], c.mainOpen[s]) << s;
            EXPECT_EQ(scene->state().halfOpenNotes()[s], c.halfOpen[s]) << s;
        }
        // Stops the demonstration, so that the next round starts it afresh with its own note.
        scene->pauseAutoPlay();
    }
}

}  // namespace

namespace {

TEST_F(PerformanceLoop, ResumingAfterAStepKeepsPlayingPastTheStepsLength) {
    start();
    addNote(57, 0.0f, 2.0f);
    addNote(59, 0.5f, 2.0f);
    addNote(60, 9.0f, 0.5f);
    listen();
    // The step moves to the second note at 0.5, which lasts 2 seconds. Resuming hands the note
    // back to the demonstration, so the end of that length must no longer stop the timer. The
    // third note, at 9.0, keeps the song from ending by itself.
    scene->nextNote();
    scene->startPlay(nullptr);
    frames(150);  // 2.5 s: past the stepped note's length
    EXPECT_TRUE(scene->state().performance().isAutoPlaying);
    EXPECT_TRUE(scene->isScheduled("onTimer"));
}

TEST_F(PerformanceLoop, ClosingTheExitDialogResumesARunningDemonstration) {
    // Each back key opens the dialog again over the one before; the dialog's
    // close button resumes what ran before the first of them.
    struct Case {
        int backKeys;
        bool pausedByLearner;
    } cases[] = {{1, false}, {2, false}, {3, false}, {1, true}, {2, true}};
    start();
    addNote(57, 0.0f, 0.5f);
    // Far enough away that the song cannot end while the cases run one after another on the same
    // scene.
    addNote(59, 60.0f, 0.5f);
    listen();
    frames(70);
    // With two or three back keys the later ones find the demonstration already paused by the
    // first. If each remembered what it found, closing would leave it paused; the state from
    // before the first key is the one that counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.backKeys) + " back keys" +
                     (c.pausedByLearner ? ", paused by the learner" : ""));
        if (c.pausedByLearner)
            scene->startPlay(nullptr);
        ASSERT_EQ(scene->state().performance().isAutoPlaying, !c.pausedByLearner);
        for (int i = 0; i < c.backKeys; ++i) {
            stage::Director::getInstance()->getEventDispatcher().keyReleased(stage::KeyCode::Back);
            EXPECT_FALSE(scene->isScheduled("onTimer"));  // the dialog pauses the demonstration
        }
        auto* dialog = dynamic_cast<ExitDialog*>(scene->getChildByTag(MainPlayScene::kTagExitDialog));
        ASSERT_NE(dialog, nullptr);
        dialog->onClose(nullptr);
        // A single close is enough, however many back keys came before.
        EXPECT_EQ(scene->getChildByTag(MainPlayScene::kTagExitDialog), nullptr);
        EXPECT_EQ(scene->state().performance().isAutoPlaying, !c.pausedByLearner);
        EXPECT_EQ(scene->isScheduled("onTimer"), !c.pausedByLearner);
        if (c.pausedByLearner)
            scene->startPlay(nullptr);  // running again for the next case
        frames(2);
    }
}

TEST_F(PerformanceLoop, TheLastPracticeNoteIsNotCutOff) {
    start();
    addNote(60, 0.0f, 0.5f);  // main index 2, string 0
    scene->showMode(SceneMode::Practice);
    scene->startPractice();
    // Practice shows the note it waits for as the sounding index, so 2 is the segment to touch.
    ASSERT_EQ(scene->state().performance().soundingIndex, 2);
    takeCalls("");
    stage::Vec2 at = segmentCentre(2);
    touchBegin(1, at.x, at.y);
    touchEnd(1, at.x, at.y);  // the right note: practice is complete
    EXPECT_EQ(takeCalls("playSimple").size(), 1u);
    // Finishing practice must not silence the note that finished it: a fade-out would appear here
    // as a volume call for sound 1.
    frames(2);
    EXPECT_TRUE(takeCalls("setSoundVolume(1,").empty());  // sound 1 rings on
}

TEST_F(PerformanceLoop, PracticeButtonStopsTheDemonstrationForPracticeFromTheFirstNote) {
    start();
    addNote(60, 0.0f, 0.5f);  // main index 2
    addNote(62, 0.5f, 0.5f);
    listen();
    frames(70);  // the first note has sounded
    ASSERT_TRUE(scene->state().performance().isAutoPlaying);
    // An unknown button number is ignored, and the demonstration goes on.
    scene->onStaffViewBtn(7);  // no such button
    EXPECT_TRUE(scene->isScheduled("onTimer"));

    scene->onStaffViewBtn(StaffViewLayerDelegate::kPracticeButton);
    EXPECT_FALSE(scene->state().performance().isAutoPlaying);
    EXPECT_FALSE(scene->isScheduled("onTimer"));
    EXPECT_EQ(scene->state().performance().mode, SceneMode::Practice);
    // The demonstration had already moved past the first note, so practice has to go back to it
    // and expect it again.
    EXPECT_EQ(scene->state().performance().playIndex, 0);
    EXPECT_EQ(scene->state().performance().soundingIndex, 2);
    // Two seconds would be enough for the demonstration to reach the second note at 0.5, but in
    // practice only the learner's touches move the index.
    frames(120);
    EXPECT_EQ(scene->state().performance().playIndex, 0);  // practice waits for the learner
}

}  // namespace
