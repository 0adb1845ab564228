// The scene's wheel spark follows the wheel-finger button, except in practice
// while the note to play is a wheel-finger note: then the spark is the tip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using WheelSpark = PlaySceneTest;

// Runs every case on one scene, so each must lift its finger before the next begins. Where the tip
// owns the spark, before, held and released are equal: the button may neither light nor hide it.
// Elsewhere the spark is lit exactly while the button is held.
TEST_F(WheelSpark, HoldingTheButtonLightsItUnlessThePracticeTipOwnsIt) {
    struct Case {
        const char* what;
        SceneMode mode;
        std::vector<std::string> techniques;  // of the song's notes, in order
        int playIndex;
        bool before, held, released;  // the spark's visibility
    };
    const SceneMode home = SceneMode::Home;
    const SceneMode listening = SceneMode::Listening;
    const SceneMode practice = SceneMode::Practice;
    // The rows with playIndex 2 have two notes, so the index is one past the end and the last note
    // decides who owns the spark.
    const Case cases[] = {
        {"home", home, {}, 0, false, true, false},
        {"listening, whatever the note", listening, {"WheelFinger"}, 0, false, true, false},
        {"practice, a plain note", practice, {"", "WheelFinger"}, 0, false, true, false},
        {"practice, a wheel-finger note keeps its tip",
         practice,
         {"WheelFinger"},
         0,
         true,
         true,
         true},
        {"practice, a wheel-finger note leaves the spark alone",
         practice,
         {"WheelFinger", ""},
         0,
         false,
         false,
         false},
        {"practice past the end, the last note is wheel-finger",
         practice,
         {"", "WheelFinger"},
         2,
         true,
         true,
         true},
        {"practice past the end, the last note is plain",
         practice,
         {"WheelFinger", ""},
         2,
         false,
         true,
         false},
    };
    start();
    stage::Node* button = scene->getChildByTag(MainPlayScene::kTagSkillWheel);
    stage::Node* spark = scene->getChildByTag(MainPlayScene::kTagWheelSpark);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(spark, nullptr);
    // Just inside the button's corner, whatever the size of its picture.
    const stage::Vec2 onButton = button->getBoundingBox().origin + stage::Vec2(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new array drops the notes of the previous case; the loop then adds keys 60, 62 and so
        // on, half a second apart.
        scene->setSongNotes(stage::Array::create());
        for (size_t i = 0; i < c.techniques.size(); ++i)
            addNote(60 + 2 * static_cast<int>(i), 0.5f * static_cast<float>(i), 0.5f,
                    c.techniques[i]);
        scene->showMode(c.mode);
        if (c.mode == practice)
            scene->startPractice();
        // Seeking comes after the mode is set and practice has started, so that the case's own
        // index is the one in force at the touch.
        scene->seekTo(c.playIndex);
        // Set last, so that the touch starts from the row's value whatever the mode change and
        // seek did to the spark. The two rows owned by a first note start from true and from
        // false, which tells "left alone" from "switched on" or "switched off".
        spark->setVisible(c.before);

        touchBegin(1, onButton.x, onButton.y);
        EXPECT_TRUE(scene->state().wheelButtonHeld());
        EXPECT_EQ(button->getColor(), stage::Color3B::gray());
        EXPECT_EQ(spark->isVisible(), c.held);
        touchEnd(1, onButton.x, onButton.y);
        EXPECT_FALSE(scene->state().wheelButtonHeld());
        EXPECT_EQ(button->getColor(), stage::Color3B::white());
        EXPECT_EQ(spark->isVisible(), c.released);
    }
}

// Here the scene itself lights the spark, with no touch: practice shows it together with the press
// spark at the note's position.
TEST_F(WheelSpark, PracticeOnAWheelFingerNoteShowsTheSparkAsItsTip) {
    start();
    addNote(60, 0.0f, 0.5f, "WheelFinger");  // main index 2
    scene->showMode(SceneMode::Practice);
    scene->startPractice();
    EXPECT_TRUE(scene->getChildByTag(MainPlayScene::kTagWheelSpark)->isVisible());
    EXPECT_TRUE(scene->state().pressSparks()->at<stage::Node>(2)->isVisible());
}

}  // namespace
