// While a passage loops, the screen says which one and at what rate, beside the
// exit button of the mode, inside the visible screen on every screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "stage/director.h"
#include "stage/keep_inside.h"
#include "stage/snapshot.h"
#include "tests/play/play_scene_fixture.h"

namespace {

class PassageBadge : public pipa::test::PlaySceneTest {
protected:
    // Two notes a measure, half a second each: measure m holds notes 2m-2 and 2m-1.
    void addMeasures(int measures) {
        // Measures count from 1 and times from 0, so measure 2 has its notes at 1.0 and 1.5. The
        // measure is written on the note after it is added, and passages are cut by it.
        for (int m = 1; m <= measures; ++m) {
            for (int i = 0; i < 2; ++i)
                addNote(i == 0 ? 60 : 62, static_cast<float>((m - 1) * 2 + i) * 0.5f, 0.5f)->measure = m;
        }
    }
    // The badge's texts the screen shows (labels starting with "第").
    std::vector<std::string> shownBadges() {
        std::vector<std::string> badges;
        // Collecting every match, not just the first, makes a badge left over from an earlier
        // state show up as an extra entry.
        for (const std::string& text : stage::visibleLabelTexts()) {
            if (text.rfind("第", 0) == 0)
                badges.push_back(text);
        }
        return badges;
    }
    static stage::Rect sceneBox(const stage::Node* node) { return stage::worldBoundingBox(node); }
    // Listening has its exit button in a menu directly on the scene, other modes in a menu on the
    // main layer. Either way the button must stay the first child of its menu, or the boxes
    // compared later belong to something else.
    stage::Node* exitButton(SceneMode mode) {
        stage::Node* menu = mode == SceneMode::Listening
                                ? scene->getChildByTag(MainPlayScene::kTagPlayMenu)
                                : scene->getChildByTag(MainPlayScene::kTagMainLayer)
                                      ->getChildByTag(MainPlayScene::kTagPracticeExitMenu);
        return menu->getChildren().front();
    }
    void toMode(SceneMode mode) { scene->showMode(mode); }
    // A whole tap with touch id 1: the begin and the end fall on the same point, the middle of the
    // given segment.
    void touchCentre(int pressIndex) {
        const stage::Vec2 at = segmentCentre(pressIndex);
        touchBegin(1, at.x, at.y);
        touchEnd(1, at.x, at.y);
    }
};

TEST_F(PassageBadge, ALoopShowsItsPassageAndRateUntilItEnds) {
    start();
    addMeasures(3);
    // Three passages of one measure each, so that a passage has only two notes and a later pass
    // takes two taps.
    scene->setChosenSong(SongChoice::ownScore("1-1,2-2,3-3"));
    listen();
    EXPECT_TRUE(shownBadges().empty()) << "the whole song plays: nothing to say";

    // The steps run in order on one scene, and each starts from what the ones before left. So the
    // 60% set for the second passage still holds in the third and in practice, and the trainer's
    // 40% outlives the spell without a loop. The first exit leads from practice back to listening
    // with the loop kept; the second ends it.
    struct Step {
        const char* what;
        void (*act)(MainPlayScene*);
        std::vector<std::string> shown;
    } steps[] = {
        {"loop the second passage", [](MainPlayScene* s) { s->setPassageLoop(1); },
         {"第2段 · 速度 100%"}},
        {"slow down", [](MainPlayScene* s) { s->setPlaybackRate(0.6f); }, {"第2段 · 速度 60%"}},
        {"the next passage from the dialog", [](MainPlayScene* s) { s->onSegment(1); },
         {"第3段 · 速度 60%"}},
        {"practice", [](MainPlayScene* s) { s->onStaffViewBtn(StaffViewLayerDelegate::kPracticeButton); },
         {"第3段 · 速度 60%"}},
        {"the trainer from 40%", [](MainPlayScene* s) { s->setSpeedTrainer(0.4f, 0.2f, 1.0f); },
         {"第3段 · 速度 40%"}},
        {"the whole song again", [](MainPlayScene* s) { s->setPassageLoop(-1); }, {}},
        {"the first passage", [](MainPlayScene* s) { s->setPassageLoop(0); }, {"第1段 · 速度 40%"}},
        {"back to listening", [](MainPlayScene* s) { s->onExitConfirm(); }, {"第1段 · 速度 40%"}},
        {"home", [](MainPlayScene* s) { s->onExitConfirm(); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(scene);
        // An assertion that stops the test, because the boxes below can be measured only if the
        // badge is really there.
        ASSERT_EQ(shownBadges(), step.shown);
        if (step.shown.empty())
            continue;
        // Beside the exit button of the mode: next to it, not over it.
        const stage::Rect button = sceneBox(exitButton(scene->state().performance().mode));
        // The button is looked up for the current mode on each round, since some steps switch
        // between listening and practice.
        const stage::Rect badge = sceneBox(scene->getChildByTag(MainPlayScene::kTagPassageBadge));
        EXPECT_FALSE(badge.intersectsRect(button));
        EXPECT_NEAR(badge.getMinX(), button.getMinX(), 1.0f);
        // The badge may sit above or below the button, so the smaller of the two gaps counts. With
        // a button from 100 to 150 and a badge from 158 to 178 the gaps are 8 and 78, and 8
        // passes.
        EXPECT_LT(std::min(std::abs(badge.getMinY() - button.getMaxY()),
                           std::abs(button.getMinY() - badge.getMaxY())),
                  12.0f);
    }

    // A clean pass of a looped passage in practice raises the trainer's rate.
    toMode(SceneMode::Practice);
    scene->setPassageLoop(0);
    // In practice the sounding index is the note the learner has to play. It is read again for the
    // second tap because the first one moves it on. Two right notes complete the passage, and the
    // trainer goes from 40% to 60%.
    touchCentre(scene->state().performance().soundingIndex);
    touchCentre(scene->state().performance().soundingIndex);
    EXPECT_EQ(shownBadges(), std::vector<std::string>{"第1段 · 速度 60%"});
}

// A screen size and the strip, edge, that the badge must leave free at the top and the bottom.
struct Screen {
    int width, height, edge;
};

// Found by GoogleTest when it prints the parameter of a failing case; without it the struct would
// appear as raw bytes.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.width << "x" << s.height << ", edge " << s.edge;
}

class PassageBadgeOnScreens : public PassageBadge, public testing::WithParamInterface<Screen> {};

TEST_P(PassageBadgeOnScreens, TheBadgeStaysInsideTheVisibleScreenInBothModes) {
    const Screen screen = GetParam();
    start(static_cast<float>(screen.edge), static_cast<float>(screen.width),
          static_cast<float>(screen.height));
    stage::Director* director = stage::Director::getInstance();
    // No segment text is set here, so the passages come from the measures, 48 / 4 = 12. Index 11
    // is the last one, and its two-digit number with a three-digit rate makes the text long.
    addMeasures(48);  // twelve passages of four measures: the widest text
    listen();
    scene->setPlaybackRate(1.5f);
    scene->setPassageLoop(11);
    const stage::Vec2 origin = director->getVisibleOrigin();
    const stage::Size visible = director->getVisibleSize();
    // The loop and the rate are set once, before the modes change, so the same text has to fit
    // beside both exit buttons.
    for (SceneMode mode : {SceneMode::Listening, SceneMode::Practice}) {
        SCOPED_TRACE(mode == SceneMode::Listening ? "listening" : "practice");
        toMode(mode);
        ASSERT_EQ(shownBadges(), std::vector<std::string>{"第12段 · 速度 150%"});
        const stage::Rect badge = sceneBox(scene->getChildByTag(MainPlayScene::kTagPassageBadge));
        // Sideways the badge may reach the border of the visible area; only the top and bottom
        // checks take the edge into account.
        EXPECT_GE(badge.getMinX(), origin.x);
        EXPECT_LE(badge.getMaxX(), origin.x + visible.width);
        EXPECT_GE(badge.getMinY(), origin.y + screen.edge);
        EXPECT_LE(badge.getMaxY(), origin.y + visible.height - screen.edge);
        const stage::Rect button = sceneBox(exitButton(mode));
        EXPECT_FALSE(badge.intersectsRect(button));
        EXPECT_LT(std::min(std::abs(badge.getMinY() - button.getMaxY()),
                           std::abs(button.getMinY() - badge.getMaxY())),
                  12.0f);
    }
}

// Test names may hold only letters, digits and underscores, and must differ. The edge is part of
// the name because 1080x2400 occurs twice.
std::string screenName(const testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "edge" +
           std::to_string(info.param.edge);
}

// Upright screens from short to tall, one lying on its side, and one with a strip of 60 to keep
// free.
INSTANTIATE_TEST_SUITE_P(Screens, PassageBadgeOnScreens,
                         testing::Values(Screen{720, 1280, 0}, Screen{720, 1600, 0},
                                         Screen{1080, 2400, 0}, Screen{1280, 720, 0},
                                         Screen{480, 800, 0}, Screen{1080, 2400, 60}),
                         screenName);

}  // namespace
