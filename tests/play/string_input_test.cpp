/*
 * Drives the play scene with simulated fingers and checks which string segment counts as pressed,
 * which one shakes and which sounds the host is asked to play. Segments are numbered 13 * string +
 * position, position 12 being the open string, and -1 in the scene's state means no segment. Each
 * test calls start() first, sends touches by finger id, then reads the state and the recorded host
 * calls. takeCalls removes what it returns, so a later call sees only what was recorded since.
 */
#include <gtest/gtest.h>

#include "stage/director.h"
#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using StringInputScene = PlaySceneTest;

TEST_F(StringInputScene, LiftingAFingerPlucksAndShakesTheVibratingPart) {
    start();
    stage::Vec2 at = segmentCentre(3);
    touchBegin(1, at.x, at.y);
    EXPECT_EQ(scene->state().pressedSegment()[0], 3);
    EXPECT_TRUE(takeCalls("playSimple").empty());
    touchEnd(1, at.x, at.y);
    // Index 3: fret 4 of the lowest main string, key 61, sample 22.
    EXPECT_EQ(takeCalls("playSimple"),
              (std::vector<std::string>{"playSimple(22, 1.0, 1.0, false)"}));
    EXPECT_EQ(scene->state().shakingSegment()[0], 3);
    // The pressed segment 3 and those above it stay still, while the nine from 4 to 12 swing,
    // being the part that sounds.
    for (int p = 0; p < 13; ++p) {
        EXPECT_EQ(mainSegment(p)->getNumberOfRunningActions() > 0, p >= 4) << p;
    }
}

TEST_F(StringInputScene, TheFingerNearestTheBodyCountsAndLiftingItRevealsTheOther) {
    start();
    // These are indices 15 and 20, both on string 1; the larger position is the one nearer the
    // body and wins while both fingers are down.
    stage::Vec2 high = segmentCentre(13 + 2), low = segmentCentre(13 + 7);
    touchBegin(1, high.x, high.y);
    touchBegin(2, low.x, low.y);
    EXPECT_EQ(scene->state().pressedSegment()[1], 7);
    EXPECT_TRUE(takeCalls("playSimple").size() == 1u);  // moving the tip from 2 to 7 plucked 2
    touchEnd(2, low.x, low.y);
    // Index 20: string 1, fret 8, key 70, sample 31.
    EXPECT_EQ(takeCalls("playSimple"),
              (std::vector<std::string>{"playSimple(31, 1.0, 1.0, false)"}));
    // Finger 1 never left, so position 2 counts again without a new touch.
    EXPECT_EQ(scene->state().pressedSegment()[1], 2);
}

TEST_F(StringInputScene, SlidingToTheNextSegmentPlucksTheOneLeft) {
    start();
    stage::Vec2 from = segmentCentre(5), to = segmentCentre(6);
    touchBegin(1, from.x, from.y);
    touchMove(1, to.x, to.y);
    EXPECT_EQ(takeCalls("playSimple"),
              (std::vector<std::string>{"playSimple(24, 1.0, 1.0, false)"}));
    EXPECT_EQ(scene->state().pressedSegment()[0], 6);
}

TEST_F(StringInputScene, HitBoxReaches27UnitsLeftButNot29) {
    start();
    stage::Node* layer = scene->getChildByTag(MainPlayScene::kTagMainLayer);
    stage::Rect box = mainSegment(40)->getBoundingBox();
    // The hit test takes world points while the box is in the layer's space, hence the conversion.
    // Index 40 is string 3, position 1.
    stage::Vec2 inside = layer->convertToWorldSpace(stage::Vec2(box.getMinX() - 27, box.getMidY()));
    stage::Vec2 outside =
        layer->convertToWorldSpace(stage::Vec2(box.getMinX() - 29, box.getMidY()));
    EXPECT_EQ(scene->stringInput().whichLightTappingOnPoint(inside), 40);
    EXPECT_NE(scene->stringInput().whichLightTappingOnPoint(outside), 40);
}

TEST_F(StringInputScene, WheelFingerStartsAtOnceAndFadesWhenLeft) {
    start();
    stage::Node* button = scene->getChildByTag(MainPlayScene::kTagSkillWheel);
    ASSERT_NE(button, nullptr);
    stage::Rect wheel = button->getBoundingBox();
    touchBegin(9, wheel.getMidX(), wheel.getMidY());
    EXPECT_TRUE(scene->state().wheelButtonHeld());
    EXPECT_EQ(scene->getChildByTag(MainPlayScene::kTagSkillWheel)->getColor(),
              stage::Color3B::gray());
    stage::Vec2 at = segmentCentre(12);
    // With the wheel held, the press itself sounds the note, and the last argument of playSimple
    // turns true. Lifting the finger then plucks nothing, but starts volume changes in the frames
    // that follow.
    touchBegin(1, at.x, at.y);
    // The open lowest string with the wheel finger: sample 57 - 2.
    EXPECT_EQ(takeCalls("playSimple"),
              (std::vector<std::string>{"playSimple(55, 1.0, 1.0, true)"}));
    touchEnd(1, at.x, at.y);
    EXPECT_TRUE(takeCalls("playSimple").empty());
    frames(2);
    EXPECT_FALSE(takeCalls("setSoundVolume(1,").empty());
    touchEnd(9, wheel.getMidX(), wheel.getMidY());
    EXPECT_FALSE(scene->state().wheelButtonHeld());
    EXPECT_EQ(scene->getChildByTag(MainPlayScene::kTagSkillWheel)->getColor(),
              stage::Color3B::white());
}

TEST_F(StringInputScene, PracticeSoundsOnlyTheExpectedPosition) {
    start();
    addNote(61, 0.0f, 0.5f);  // main index 3 (string 0, fret 4)
    addNote(62, 0.5f, 0.5f);
    scene->showMode(SceneMode::Practice);
    scene->startPractice();
    ASSERT_EQ(scene->state().performance().soundingIndex, 3);
    EXPECT_TRUE(scene->state().pressSparks()->at<stage::Node>(3)->isVisible());
    takeCalls("");
    // Index 4 has key 62, the pitch of the second note, so a pitch that is due later does not
    // count early either.
    stage::Vec2 wrong = segmentCentre(4), right = segmentCentre(3);
    touchBegin(1, wrong.x, wrong.y);
    touchEnd(1, wrong.x, wrong.y);
    EXPECT_TRUE(takeCalls("playSimple").empty());
    EXPECT_EQ(scene->state().shakingSegment()[0], 4);  // shaken, silently
    EXPECT_EQ(scene->state().performance().playIndex, 0);
    touchBegin(1, right.x, right.y);
    touchEnd(1, right.x, right.y);
    EXPECT_EQ(takeCalls("playSimple").size(), 1u);
    EXPECT_EQ(scene->state().performance().playIndex, 1);
    // Key 62 lies both at index 4 and on the open string 1 (index 25), so the check asks only that
    // the tip has left 3.
    EXPECT_NE(scene->state().performance().soundingIndex, 3);
}

TEST_F(StringInputScene, ListeningModeIgnoresTheMainStrings) {
    start();
    addNote(57, 5.0f, 0.5f);
    listen();
    stage::Vec2 at = segmentCentre(3);
    touchBegin(1, at.x, at.y);
    touchEnd(1, at.x, at.y);
    // The press is not even recorded, unlike a wrong press in practice, which still shakes the
    // string.
    EXPECT_EQ(scene->state().pressedSegment()[0], -1);
    EXPECT_TRUE(takeCalls("playSimple").empty());
}

TEST_F(StringInputScene, StrayTouchesDoNotDisturbTheScene) {
    start();
    touchEnd(77, 100, 100);  // never began
    // A thousand fingers at once, on and off the strings.
    std::vector<std::pair<int, stage::Vec2>> fingers;
    // The x values are 384, 470, 556 and 642, on or within a unit of the four strings, and y runs
    // from 60 to 1059, so every string gets 250 fingers.
    for (int i = 0; i < 1000; ++i)
        fingers.emplace_back(i, stage::Vec2(384.0f + (i % 4) * 86, 60.0f + i));
    stage::EventDispatcher& events = stage::Director::getInstance()->getEventDispatcher();
    events.touchesBegan(fingers);
    EXPECT_EQ(scene->state().activeTouches()->count(), 1000u);
    EXPECT_GE(scene->state().pressedSegment()[0], 0);
    events.touchesEnded(fingers);
    // Finger 3 was already lifted with the others; a second end must not disturb the count.
    touchEnd(3, 384, 60);  // ended twice
    EXPECT_EQ(scene->state().activeTouches()->count(), 0u);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(scene->state().pressedSegment()[s], -1);
}

}  // namespace
