// Every button of every mode lies whole on today's screens, and a tap at its
// centre, from the screen's pixels through the engine's touch dispatch, reaches
// its own handler.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/staff/staff_view_layer.h"
#include "stage/director.h"
#include "stage/keep_inside.h"
#include "stage/menu_item.h"
#include "stage/user_default.h"
#include "tests/play/play_scene_fixture.h"

// The engine's touch natives, which the host calls with frame pixels.
extern "C" {
// Declared here so that tapPixel can call the engine's entry points directly, as plain functions
// without a Java caller.
JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                         jfloat x, jfloat y);
JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeTouchesEnd(JNIEnv*, jclass, jint id,
                                                                       jfloat x, jfloat y);
}

namespace {

using pipa::test::PlaySceneTest;

struct Screen {
    int width, height;
};

// FullView is reached from Listening: enter starts playing first and then unfolds the score.
enum class Mode { Home, Listening, Practice, FullView };

const char* modeName(Mode mode) {
    switch (mode) {
        case Mode::Home: return "home";
        case Mode::Listening: return "listening";
        case Mode::Practice: return "practice";
        case Mode::FullView: return "full view";
    }
    // Reached only by a value outside the enum; each named mode returns above.
    return "?";
}

// Puts the scene into a mode with a known position and an empty call log, and offers the lookups
// that the button table needs. The members are public, scene included, because the table's lambdas
// work on the fixture from outside the class.
class ScreenSizes : public PlaySceneTest {
public:
    using PlaySceneTest::scene;
    // The scene in a mode on a screen, its host scripted with an ad and a tip.
    void enter(const Screen& screen, Mode mode) {
        // Scripted before start, which builds the scene. The two links differ, so the log shows
        // whether the ad or the tip was tapped.
        host->script("getSystemAds", R"({"home":[{"link":"ad-link","img":""}]})");
        host->script("getSystemConfigTips", R"({"home":[{"title":"tip","link":"tip-link"}]})");
        start(0, static_cast<float>(screen.width), static_cast<float>(screen.height));
        if (mode == Mode::Home)
            return;
        // Six notes half a second apart, each lasting 0.4 s: note 2, where playback is parked
        // below, runs from 1.0 to 1.4.
        for (int i = 0; i < 6; ++i) addNote(60 + i, 0.5f * i, 0.4f);
        listen();
        scene->state().staffViewLayer()->handleCollection(true, 0);
        if (mode == Mode::Practice)
            scene->onStaffViewBtn(MainPlayScene::kPracticeButton);
        if (mode == Mode::FullView) {
            // A learner who has closed the score guide before: it would take the tap.
            stage::UserDefault::getInstance().setBoolForKey(StaffViewLayer::kGuideSeenKey, true);
            scene->showAll(nullptr);
        }
        // Stopped on the third note: the play, restart and step buttons each
        // leave their own trace.
        scene->pauseAutoPlay();
        // Index 2 separates the buttons: play resumes at 2 while repeat goes back to 0, so neither
        // can pass for the other.
        scene->seekTo(2);
        frame();
        // Clears the log last, so no call from the setup can be taken for the effect of a tap.
        host->clearCalls();
    }

    // Menu items are found by their position among the children; changing the order in a menu
    // means changing the numbers in the table below.
    stage::Node* home(size_t i) const {
        return mainChild(MainPlayScene::kTagHomeMenu)->getChildren().at(i);
    }
    stage::Node* mainChild(int tag) const {
        return scene->getChildByTag(MainPlayScene::kTagMainLayer)->getChildByTag(tag);
    }
    stage::Node* playItem(size_t i) const {
        return scene->getChildByTag(MainPlayScene::kTagPlayMenu)->getChildren().at(i);
    }
    stage::Node* tipsItem(size_t i) const {
        return scene->getChildByTag(MainPlayScene::kTagTipsBar)
            ->getChildByTag(MainPlayScene::kTagTipsMenu)
            ->getChildren()
            .at(i);
    }
    // Compares the full recorded text, arguments included.
    bool called(const std::string& call) const {
        const std::vector<std::string> calls = host->calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    bool dialogOpen() const { return scene->getChildByTag(MainPlayScene::kTagExitDialog); }
    // Needs both the running state and the index: the scene is paused on note 2 before the tap, so
    // the index alone would match already.
    bool playing(int index) const {
        return scene->state().performance().isAutoPlaying &&
               scene->state().performance().playIndex == index;
    }

    // Taps the frame pixel under a design point through the engine's natives,
    // the way the host delivers a finger.
    void tapPixel(const stage::Vec2& design) {
        stage::Director* director = stage::Director::getInstance();
        // Converts to frame pixels because the natives take those, so the tap also exercises the
        // engine's own conversion back to design units.
        const stage::Vec2 pixel = director->designPointToFrame(design);
        const stage::Size& frame = director->getFrameSize();
        EXPECT_TRUE(pixel.x >= 0 && pixel.x < frame.width && pixel.y >= 0 && pixel.y < frame.height)
            << "the centre is off the screen at pixel " << pixel.x << ", " << pixel.y;
        // Begin and end share one touch id and one pixel, which makes a complete tap without
        // movement.
        Java_com_vantorel_stage_Engine_nativeTouchesBegin(nullptr, nullptr, 1, pixel.x, pixel.y);
        Java_com_vantorel_stage_Engine_nativeTouchesEnd(nullptr, nullptr, 1, pixel.x, pixel.y);
    }
};

// find is called after the scene is built, since each run has new nodes; reached looks for the
// handler's trace after the tap.
struct Button {
    const char* name;
    Mode mode;
    std::function<stage::Node*(const ScreenSizes&)> find;
    std::function<bool(const ScreenSizes&)> reached;
    // The setting button's foot is drawn to lie below the screen's edge: only
    // its part above the edge counts.
    bool footBelowScreen = false;
};

// Crosses 24 buttons, 7 at home, 8 in each of the two playing modes and 1 in practice, with five
// screens, and builds a fresh scene for each of the 120 pairs.
TEST_F(ScreenSizes, EveryButtonLiesOnTheScreenAndItsCentreReachesItsHandler) {
    using T = const ScreenSizes&;
    const Mode H = Mode::Home, L = Mode::Listening, P = Mode::Practice, F = Mode::FullView;
    auto staffButton = [](bool practice) {
        return [practice](T t) -> stage::Node* {
            StaffViewLayer* viewer = t.scene->state().staffViewLayer();
            // The two buttons are cast to a common type, which the conditional expression needs.
            return practice ? static_cast<stage::Node*>(viewer->practiceButton)
                            : static_cast<stage::Node*>(viewer->favouriteButton);
        };
    };
    // Builds a check for one value: event("next") expects the call onUmengEvent("SongsTool",
    // "next"). The lambda keeps only the pointer, which is fine for string literals.
    auto event = [](const char* value) {
        return [value](T t) {
            return t.called(std::string("onUmengEvent(\"SongsTool\", \"") + value + "\")");
        };
    };
    std::vector<Button> buttons = {
        {"shop", H, [](T t) { return t.home(3); }, [](T t) { return t.called("transToShop()"); }},
        {"library", H, [](T t) { return t.home(0); },
         [](T t) { return t.called("transToSongLib()"); }},
        {"video", H, [](T t) { return t.home(1); },
         [](T t) { return t.called("transToSolmira(0)"); }},
        {"setting", H, [](T t) { return t.home(2); },
         [](T t) { return t.called("transToSetting()"); }, true},
        {"ad", H,
         [](T t) {
             return t.scene->getChildByTag(MainPlayScene::kTagAdMenu)
                 ->getChildByTag(MainPlayScene::kTagAdButton);
         },
         [](T t) { return t.called("transToShortLink(\"ad-link\")"); }},
        {"tip", H, [](T t) { return t.tipsItem(0); },
         [](T t) { return t.called("transToShortLink(\"tip-link\")"); }},
        {"tip's close", H, [](T t) { return t.tipsItem(1); },
         [](T t) {
             // The bar must be gone and its link not opened, so a tap that lands on the tip
             // instead of its close button fails.
             return !t.scene->getChildByTag(MainPlayScene::kTagTipsBar)->isVisible() &&
                    !t.called("transToShortLink(\"tip-link\")");
         }},
    };
    // Both modes share the same row of buttons; only the sixth changes, unfolding in one and
    // folding in the other.
    for (Mode mode : {L, F}) {
        const bool full = mode == F;
        std::vector<Button> row = {
            {"exit", mode, [](T t) { return t.playItem(0); }, [](T t) { return t.dialogOpen(); }},
            {"repeat", mode, [](T t) { return t.playItem(1); }, [](T t) { return t.playing(0); }},
            {"play", mode, [](T t) { return t.playItem(2); }, [](T t) { return t.playing(2); }},
            {"previous", mode, [](T t) { return t.playItem(3); }, event("previous")},
            {"next", mode, [](T t) { return t.playItem(4); }, event("next")},
            {full ? "fold" : "unfold", mode, [](T t) { return t.playItem(5); },
             event(full ? "fold" : "unfold")},
            {"favourite", mode, staffButton(false), [](T t) { return t.called("transToLogin()"); }},
            {"practice", mode, staffButton(true),
             [](T t) { return t.scene->state().performance().mode == SceneMode::Practice; }},
        };
        buttons.insert(buttons.end(), row.begin(), row.end());
    }
    buttons.push_back({"back", P,
                       [](T t) { return t.mainChild(MainPlayScene::kTagPracticeExitMenu)
                                     ->getChildren()
                                     .at(0); },
                       [](T t) { return t.dialogOpen(); }});

    const Screen screens[] = {{720, 1280}, {720, 1600}, {1080, 2400}, {1280, 720}, {480, 800}};
    for (const Screen& screen : screens) {
        for (const Button& button : buttons) {
            std::ostringstream where;
            where << screen.width << "x" << screen.height << " " << modeName(button.mode) << " "
                  << button.name;
            SCOPED_TRACE(where.str());
            // Entered anew for every button, because a tap may open a dialog, change the mode or
            // leave the scene playing.
            enter(screen, button.mode);
            stage::Node* node = button.find(*this);
            ASSERT_NE(node, nullptr);
            const stage::Rect visible = stage::Director::getInstance()->getVisibleRect();
            stage::Rect box = stage::worldBoundingBox(node);
            if (button.footBelowScreen) {
                // The top is saved before the origin moves, as it is derived from origin and
                // height. A box from -30 to 90 becomes 0 to 90, and the tap goes to 45 instead of
                // 30.
                const float top = box.getMaxY();
                box.origin.y = std::max(box.getMinY(), visible.getMinY());
                box.size.height = top - box.origin.y;
            }
            // Absorbs float rounding for buttons that sit exactly on the screen's edge.
            const float slack = 1e-3f;
            EXPECT_GE(box.getMinX(), visible.getMinX() - slack) << "out on the left";
            EXPECT_LE(box.getMaxX(), visible.getMaxX() + slack) << "out on the right";
            EXPECT_GE(box.getMinY(), visible.getMinY() - slack) << "out at the bottom";
            EXPECT_LE(box.getMaxY(), visible.getMaxY() + slack) << "out at the top";
            tapPixel(stage::Vec2(box.getMidX(), box.getMidY()));
            EXPECT_TRUE(button.reached(*this)) << "the tap reached another handler or none";
            // Ends this scene before the next enter starts another on the same shared director.
            stage::Director::getInstance()->end();
        }
    }
}

}  // namespace
