/*
 * Drives the four strings of the half pipa through the scene: by a sounding note, by direct press
 * tips and shakes, and by input out of range. Segments and glyphs are numbered string * 30 + fret,
 * so string 3, fret 28 is 118. The scene has to be started first; the checks then read node
 * colours, running actions and the shaking fret kept per string.
 */
#include <gtest/gtest.h>

#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using HalfPipa = PlaySceneTest;

TEST_F(HalfPipa, OpenStringShowsItsBottomGlyphAndShakesTheWholeString) {
    start();
    addNote(45, 0.0f, 2.0f);
    listen();
    // The clock starts one second before the first note, so at 60 frames a second 62 frames just
    // pass time 0.
    frames(62);
    EXPECT_EQ(scene->state().performance().soundingIndex, 29);
    EXPECT_TRUE(halfGlyph(0)->isVisible());
    for (int p = 0; p < 30; ++p) {
        EXPECT_EQ(halfSegment(p)->getColor(), stage::Color3B::white()) << p;
        EXPECT_EQ(halfSegment(p)->getNumberOfRunningActions() > 0, p <= 28) << p;
    }
}

TEST_F(HalfPipa, Fret29TintsButDoesNotShake) {
    start();
    scene->showHalfPressTip(3, 28);
    scene->startHalfStringShake(3, 28);
    for (int i = 90; i <= 118; ++i)
        EXPECT_EQ(halfSegment(i)->getColor(), stage::Color3B::gray()) << i;
    for (int i = 90; i < 120; ++i) EXPECT_EQ(halfSegment(i)->getNumberOfRunningActions(), 0u) << i;
    // Fret 28 is recorded as shaking although no segment moves, and stopping the string turns its
    // colour back.
    EXPECT_EQ(scene->state().halfShakingSegment()[3], 28);
    scene->stopHalfStringShake(3);
    for (int i = 90; i <= 118; ++i)
        EXPECT_EQ(halfSegment(i)->getColor(), stage::Color3B::white()) << i;
}

TEST_F(HalfPipa, ShakeEndsByItselfAndRestoresTheString) {
    start();
    // The 30 segments of a string share one x, so one sample, here fret 5, serves for all of them.
    const float x = halfSegment(35)->getPositionX();
    scene->showHalfPressTip(1, 4);
    scene->startHalfStringShake(1, 4);
    frames(30);
    EXPECT_EQ(scene->state().halfShakingSegment()[1], 4);
    frames(30);  // 1.0 s
    EXPECT_EQ(scene->state().halfShakingSegment()[1], -1);
    for (int i = 30; i < 60; ++i) {
        EXPECT_EQ(halfSegment(i)->getColor(), stage::Color3B::white()) << i;
        EXPECT_FLOAT_EQ(halfSegment(i)->getPositionX(), x) << i;
    }
}

TEST_F(HalfPipa, HidingATipThatIsNotShownHidesTheOpenGlyph) {
    start();
    halfGlyph(60)->setVisible(true);
    scene->hideHalfPressTip(2);
    EXPECT_FALSE(halfGlyph(60)->isVisible());
}

TEST_F(HalfPipa, NothingLoadedOrNothingPlayableNeverCrashes) {
    start();
    scene->nextNote();
    scene->preNote();
    scene->startPractice();  // no notes: practice ends at once
    listen();
    frames(3);
    EXPECT_FALSE(scene->state().performance().isAutoPlaying);
    for (int key : {-1, 0, 20, 44, 87, 200}) addNote(key, 0.0f, 0.1f);
    listen();
    frames(120);
    scene->startPractice();
    scene->showHalfPressTip(-1, 3);
    scene->startHalfStringShake(9, 3);
    scene->stringInput().stopStringShake(-2);
    scene->stringInput().pressString(52);
    scene->stringInput().cancelPressString(-1);
    SUCCEED();
}

}  // namespace
