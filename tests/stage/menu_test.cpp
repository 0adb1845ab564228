/*
 * Sends touches through the director's event dispatcher and checks which menu items they activate.
 * The fixture puts one menu on a running scene, and its plain items append themselves to senders
 * when activated, so that list shows both whether and for whom a call-back ran. A touch passes
 * from began through optional moves to ended, and the tests vary where it ends, which finger it
 * belongs to and what lies above or below the menu. Later tests cover toggles, picture items and a
 * call-back that removes its own menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/file_utils.h"
#include "stage/layer_color.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/png_writer.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "tests/stage/stage_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using stage::Vec2;

class Menus : public pipa::test::RunningSceneTest {
protected:
    void SetUp() override {
        // The base class goes first because it provides the scene that the menu is added to.
        RunningSceneTest::SetUp();
        menu = stage::Menu::create();
        scene->addChild(menu, 10);
    }
    // A 50 x 50 plain item centred on (x, y) that records its activations.
    stage::MenuItem* item(float x, float y) {
        stage::MenuItem* it =
            stage::MenuItem::create([this](stage::Ref* sender) { senders.push_back(sender); });
        it->setContentSize(stage::Size(50, 50));
        it->setPosition(x, y);
        menu->addChild(it);
        return it;
    }
    // These helpers all send finger 1; a test with two fingers has to call the dispatcher itself.
    void press(Vec2 at) { director->getEventDispatcher().touchesBegan({{1, at}}); }
    void move(Vec2 to) { director->getEventDispatcher().touchesMoved({{1, to}}); }
    void release(Vec2 at) { director->getEventDispatcher().touchesEnded({{1, at}}); }
    void tap(Vec2 at) {
        press(at);
        release(at);
    }
    stage::Menu* menu = nullptr;
    std::vector<stage::Ref*> senders;
};

TEST_F(Menus, ReleaseOnTheItemActivatesItWithItselfAsSender) {
    stage::MenuItem* a = item(100, 100);
    item(200, 100);
    // The item covers 75 to 125 on both axes, so (80, 80) here and (124, 124) below both lie on
    // it.
    press(Vec2(80, 80));
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(senders.empty());  // nothing before the release
    release(Vec2(124, 124));       // still on the item, at its corner
    EXPECT_EQ(senders, std::vector<stage::Ref*>{a});
    EXPECT_FALSE(a->isSelected());
}

TEST_F(Menus, ReleaseElsewhereActivatesNothing) {
    stage::MenuItem* a = item(100, 100);
    stage::MenuItem* b = item(200, 100);
    press(Vec2(100, 100));
    // Sliding off takes the highlight away while the finger is still down.
    move(Vec2(300, 300));
    EXPECT_FALSE(a->isSelected());
    release(Vec2(300, 300));
    press(Vec2(100, 100));
    // With no move in between, the menu last saw the finger on a, so it has to test the place of
    // the release itself.
    release(Vec2(200, 100));  // ends on another item, without a move
    tap(Vec2(400, 400));      // never on an item
    EXPECT_TRUE(senders.empty());
    EXPECT_FALSE(b->isSelected());
}

TEST_F(Menus, OnlyTheFingerThatPressedCanActivate) {
    stage::MenuItem* a = item(100, 100);
    stage::MenuItem* b = item(200, 100);
    auto& events = director->getEventDispatcher();
    events.touchesBegan({{1, Vec2(100, 100)}});
    events.touchesMoved({{1, Vec2(300, 300)}});  // finger 1 slides off a
    events.touchesBegan({{2, Vec2(200, 100)}});  // the menu still follows finger 1
    EXPECT_FALSE(b->isSelected());
    events.touchesMoved({{1, Vec2(100, 100)}});  // and back onto a
    // Finger 2 ends on b, yet this neither activates b nor ends the menu's hold on finger 1, whose
    // own release still activates a.
    events.touchesEnded({{2, Vec2(200, 100)}});
    EXPECT_TRUE(senders.empty());
    events.touchesEnded({{1, Vec2(100, 100)}});
    EXPECT_EQ(senders, std::vector<stage::Ref*>{a});
}

TEST_F(Menus, ToggleCyclesItsIndexAndReportsItself) {
    std::vector<stage::MenuItem*> states;
    for (int i = 0; i < 3; ++i) {
        stage::MenuItem* s = stage::MenuItem::create();
        s->setContentSize(stage::Size(60, 40));
        states.push_back(s);
    }
    std::vector<unsigned> seen;
    // The lambda captures toggle by reference because the pointer is assigned only after this call
    // returns. It is read later, when a tap runs the call-back.
    stage::MenuItemToggle* toggle = stage::MenuItemToggle::createWithCallback(
        [&](stage::Ref* sender) {
            seen.push_back(static_cast<stage::MenuItemToggle*>(sender)->getSelectedIndex());
            EXPECT_EQ(sender, toggle);
        },
        states);
    toggle->setPosition(300, 300);
    menu->addChild(toggle);
    EXPECT_EQ(toggle->getContentSize(), stage::Size(60, 40));
    for (int i = 0; i < 4; ++i) tap(Vec2(300, 300));
    // The index starts at 0 and moves on before the call-back runs, so the first tap reports 1 and
    // the third wraps round to 0.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));
    EXPECT_EQ(toggle->getSelectedItem(), states[1]);
    EXPECT_EQ(states[1]->getParent(), toggle);  // only the selected state is shown
    EXPECT_EQ(states[0]->getParent(), nullptr);
    toggle->setSelectedIndex(7);  // out of range: kept
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
}

TEST_F(Menus, DisabledOrHiddenItemsLetTouchesThrough) {
    std::vector<std::string> below;
    auto* listener = stage::EventListenerTouchAllAtOnce::create();
    // This listener belongs to the scene, below the menu, so it records just the touches that the
    // menu lets through.
    listener->onTouchesBegan = [&](const std::vector<stage::Touch*>&) { below.push_back("began"); };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
    stage::MenuItem* a = item(100, 100);
    // The first tap meets a disabled item in a visible menu, the second an enabled item in a
    // hidden menu. Each passes through, which makes the two entries counted below.
    a->setEnabled(false);
    tap(Vec2(100, 100));
    a->setEnabled(true);
    menu->setVisible(false);
    tap(Vec2(100, 100));
    menu->setVisible(true);
    EXPECT_TRUE(senders.empty());
    EXPECT_EQ(below.size(), 2u);
    tap(Vec2(100, 100));
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_EQ(below.size(), 2u);  // a claimed touch is swallowed by the menu
}

TEST_F(Menus, SwallowingModalLayerAboveKeepsTouchesFromTheMenu) {
    item(100, 100);
    auto* modal = stage::LayerColor::create(stage::Color4B(0, 0, 0, 190));
    auto* swallow = stage::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and a claimed touch goes no further because swallowing is
    // on. Without the claim, the layer's higher z-order alone would not hold the touch back.
    swallow->onTouchBegan = [](stage::Touch*) { return true; };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(swallow, modal);
    scene->addChild(modal, 3000);
    tap(Vec2(100, 100));
    EXPECT_TRUE(senders.empty());
    // The listener is tied to the layer and stops with it, so the next tap reaches the item again.
    modal->removeFromParent();
    tap(Vec2(100, 100));
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(Menus, ImageItemShowsItsSelectedPictureWhilePressed) {
    pipa::test::TempDir dir;
    // Opaque white, 40 x 20 pixels of four bytes each.
    std::vector<uint8_t> px(40 * 20 * 4, 255);
    ASSERT_TRUE(stage::writePng(dir.file("button.png"), 40, 20, px));
    auto& files = stage::FileUtils::getInstance();
    std::string oldRoot = files.getResourceRoot();
    // The root points at the temporary folder only while the pictures load; the button keeps its
    // pictures after the old root is back.
    files.setResourceRoot(dir.path());
    stage::MenuItemImage* button = stage::MenuItemImage::create(
        "button.png", "button.png", [this](stage::Ref* sender) { senders.push_back(sender); });
    ASSERT_NE(button, nullptr);
    // Creation gives null when the normal picture can't be found, even though the selected one
    // exists.
    EXPECT_EQ(stage::MenuItemImage::create("absent.png", "button.png", nullptr), nullptr);
    files.setResourceRoot(oldRoot);
    // Both states use the same file, so the tint marks the selected one; gray() is 166 in each
    // channel.
    button->getSelectedImage()->setColor(stage::Color3B::gray());
    button->setPosition(360, 640);
    menu->addChild(button);
    EXPECT_EQ(button->getContentSize(), stage::Size(40, 20));
    press(Vec2(360, 640));
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_EQ(button->getSelectedImage()->getColor(), stage::Color3B(166, 166, 166));
    release(Vec2(360, 640));
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    EXPECT_FALSE(button->getSelectedImage()->isVisible());
    EXPECT_EQ(senders, std::vector<stage::Ref*>{button});
}

TEST_F(Menus, CallbackMayRemoveTheMenu) {
    // The call-back takes the menu off the scene while the menu is still handling the touch, so
    // menu and item have to outlive that handling.
    stage::MenuItem* a = stage::MenuItem::create([this](stage::Ref*) { menu->removeFromParent(); });
    a->setContentSize(stage::Size(50, 50));
    a->setPosition(100, 100);
    menu->addChild(a);
    tap(Vec2(100, 100));
    // Lets go of whatever the pool still holds from the removal; menu must not be used after this.
    stage::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
