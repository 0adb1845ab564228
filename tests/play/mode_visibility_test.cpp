// Which node groups each scene mode shows, and what the score viewer becomes.
#include <gtest/gtest.h>

#include "core/audio/pipa_audio_engine.h"
#include "core/staff/staff_view_layer.h"
#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using ModeVisibility = PlaySceneTest;

// Absent means neither the state nor the scene's children hold a viewer; Hidden means the same
// viewer is kept but invisible.
enum class Viewer { Absent, Hidden, Shown };

// One change of mode. The flags are the visibility expected afterwards, except tipsBarBefore,
// which the test sets itself before the change.
struct Step {
    const char* what;
    SceneMode mode;
    bool homeMenu, ads, practiceExit, playMenu, mainLayer, halfLayer;
    bool tipsBarBefore;
    bool tipsBarAfter;  // kept, or hidden by listening
    Viewer viewer;
};

// Each row starts from the mode and the viewer the row before it left, so the rows cannot be
// reordered or run alone. The tips bar follows a rule of its own: listening hides it, and the
// other modes leave it as it was, so a bar hidden before stays hidden.
TEST_F(ModeVisibility, EachModeShowsItsOwnGroups) {
    const SceneMode home = SceneMode::Home;
    const SceneMode listening = SceneMode::Listening;
    const SceneMode practice = SceneMode::Practice;
    // In this order the viewer is made, hidden, shown again, removed, and stays away.
    // Columns: home menu, ads, practice exit, play menu, main layer, half layer, then
    // the tips bar before and after.
    const Step steps[] = {
        {"listening from home", listening, false, false, false, true, false, true, true, false,
         Viewer::Shown},
        {"practice from listening", practice, false, false, true, false, true, false, true, true,
         Viewer::Hidden},
        {"listening again", listening, false, false, false, true, false, true, true, false,
         Viewer::Shown},
        {"home from listening", home, true, true, false, false, true, false, true, true,
         Viewer::Absent},
        {"practice from home", practice, false, false, true, false, true, false, false, false,
         Viewer::Absent},
        {"home from practice", home, true, true, false, false, true, false, false, false,
         Viewer::Absent},
    };
    start();
    stage::Node* mainLayer = scene->getChildByTag(MainPlayScene::kTagMainLayer);
    // Ties a node to its column in Step, so that step.*g.shown reads the expected visibility. Two
    // nodes, the ad menu and the ad frame, share the ads column.
    struct Group {
        stage::Node* node;
        bool Step::*shown;
    };
    const Group groups[] = {
        {mainLayer->getChildByTag(MainPlayScene::kTagHomeMenu), &Step::homeMenu},
        {scene->getChildByTag(MainPlayScene::kTagAdMenu), &Step::ads},
        {scene->getChildByTag(MainPlayScene::kTagAdFrame), &Step::ads},
        {mainLayer->getChildByTag(MainPlayScene::kTagPracticeExitMenu), &Step::practiceExit},
        {scene->getChildByTag(MainPlayScene::kTagPlayMenu), &Step::playMenu},
        {mainLayer, &Step::mainLayer},
        {scene->getChildByTag(MainPlayScene::kTagHalfLayer), &Step::halfLayer},
    };
    for (const Group& g : groups) ASSERT_NE(g.node, nullptr);
    stage::Node* tipsBar = scene->getChildByTag(MainPlayScene::kTagTipsBar);
    ASSERT_NE(tipsBar, nullptr);

    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Every group starts out the wrong way, so that one left alone shows up.
        for (const Group& g : groups) g.node->setVisible(!(step.*g.shown));
        tipsBar->setVisible(step.tipsBarBefore);
        // Taken before the change, to tell a viewer that was kept from one that was made again.
        StaffViewLayer* viewerBefore = scene->state().staffViewLayer();
        if (viewerBefore != nullptr) {
            // Starts hidden where the row expects it shown and visible otherwise, so a mode that
            // leaves it alone fails the check.
            viewerBefore->setVisible(step.viewer != Viewer::Shown);
            // The delegate starts the wrong way too: listening sets it, home clears it.
            viewerBefore->setStaffViewLayerDelegate(step.viewer == Viewer::Shown ? nullptr : scene);
            viewerBefore->retain();  // to look at it after a removal
        }

        scene->showMode(step.mode);

        for (const Group& g : groups)
            EXPECT_EQ(g.node->isVisible(), step.*g.shown) << g.node->getTag();
        EXPECT_EQ(tipsBar->isVisible(), step.tipsBarAfter);
        // The state's pointer and the scene's child are looked up separately, because a viewer
        // could be dropped from one and left in the other.
        stage::Node* child = scene->getChildByTag(MainPlayScene::kTagStaffView);
        switch (step.viewer) {
            case Viewer::Absent:
                EXPECT_EQ(scene->state().staffViewLayer(), nullptr);
                EXPECT_EQ(child, nullptr);
                // A removed viewer must also have let go of its delegate, or it would still point
                // to the scene. The reference taken above keeps it readable here.
                if (viewerBefore != nullptr) {
                    EXPECT_EQ(viewerBefore->getParent(), nullptr);
                    EXPECT_EQ(viewerBefore->getStaffViewLayerDelegate(), nullptr);
                }
                break;
            case Viewer::Hidden:
                // Practice hides the viewer that listening made, so there has to be one already.
                ASSERT_NE(viewerBefore, nullptr);
                EXPECT_EQ(scene->state().staffViewLayer(), viewerBefore);
                EXPECT_EQ(child, viewerBefore);
                EXPECT_FALSE(viewerBefore->isVisible());
                break;
            case Viewer::Shown:
                ASSERT_NE(scene->state().staffViewLayer(), nullptr);
                EXPECT_EQ(child, scene->state().staffViewLayer());
                // The tag's number serves as the drawing order too.
                EXPECT_EQ(child->getLocalZOrder(), MainPlayScene::kTagStaffView);
                EXPECT_TRUE(child->isVisible());
                // The cast gives the scene's address as the delegate interface, the form in which
                // the viewer hands it back.
                EXPECT_EQ(scene->state().staffViewLayer()->getStaffViewLayerDelegate(),
                          static_cast<StaffViewLayerDelegate*>(scene));
                if (viewerBefore != nullptr) {
                    EXPECT_EQ(scene->state().staffViewLayer(), viewerBefore)
                        << "kept, not made again";
                }
                break;
        }
        // Gives back the reference taken before the change; for a removed viewer it may be the
        // last one.
        if (viewerBefore != nullptr)
            viewerBefore->release();
    }
}

TEST_F(ModeVisibility, HomeTakesTheNoteNamesBackToTheHostsTuning) {
    host->script("getCurrentTuning", "4");
    start();
    // The key is set on the note before listening starts, since listening takes the open notes
    // from it.
    addNote(60, 0.0f, 0.5f)->fifths = 5;
    listen();  // the song's own key
    // 28 instead of the 22 expected at home proves that the song's key had moved the names;
    // without this the checks below could pass with nothing restored.
    ASSERT_EQ(scene->state().openNotes()[0], 28);
    scene->pauseAutoPlay();
    scene->showMode(SceneMode::Home);
    EXPECT_EQ(PipaAudioEngine::getInstance()->getKeySig(), PipaKeySigG);
    // Each main string lies 12 above its half string: 10 + 12 = 22, 15 + 12 = 27, 17 + 12 = 29 and
    // 22 + 12 = 34.
    const int mainOpen[4] = {22, 27, 29, 34};
    const int halfOpen[4] = {10, 15, 17, 22};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(scene->state().openNotes()[s], mainOpen[s]) << s;
        EXPECT_EQ(scene->state().halfOpenNotes()[s], halfOpen[s]) << s;
    }
}

}  // namespace
