// The score guide the viewer puts over the play scene the first time it opens
// the full view.
#include <gtest/gtest.h>

#include <vector>

#include "tests/staff/staff_test_support.h"

namespace {

class StaffGuideTest : public pipa::test::StaffViewTest {
protected:
    std::vector<StaffTipsLayer*> guides() const {
        std::vector<StaffTipsLayer*> found;
        for (stage::Node* child : scene->getChildren()) {
            if (auto* guide = dynamic_cast<StaffTipsLayer*>(child))
                found.push_back(guide);
        }
        return found;
    }
    static bool seen() {
        stage::UserDefault::getInstance().reload();  // what the store's file says
        return stage::UserDefault::getInstance().getBoolForKey("staffGuideSeen", false);
    }
};

TEST_F(StaffGuideTest, FirstFullViewShowsTheGuideOnceAndClosingItRemembersThat) {
    // The viewer inside a layer of the scene: the guide still covers the scene.
    stage::Layer* holder = stage::Layer::create();
    scene->addChild(holder, 10);
    StaffViewLayer* viewer = StaffViewLayer::create();
    ASSERT_NE(viewer, nullptr);
    holder->addChild(viewer);
    viewer->release();

    viewer->showAll();
    ASSERT_EQ(guides().size(), 1u);
    StaffTipsLayer* guide = guides()[0];
    EXPECT_EQ(guide->getLocalZOrder(), 4000);
    EXPECT_EQ(viewer->getStaffTips(), guide);
    viewer->showPart(480);
    viewer->showAll();
    EXPECT_EQ(guides().size(), 1u) << "one guide at a time";

    tap(stage::Vec2(360, 640));
    EXPECT_EQ(guides().size(), 1u) << "the first second's touches do nothing";
    EXPECT_FALSE(seen());
    for (int i = 0; i < 12; ++i) director->mainLoop(0.1f);
    tap(stage::Vec2(360, 640));
    EXPECT_TRUE(guides().empty());
    EXPECT_TRUE(seen());
    EXPECT_TRUE(viewer->fullScreen) << "closing the guide changes nothing of the viewer";

    viewer->showPart(480);
    viewer->showAll();
    EXPECT_TRUE(guides().empty());
    // Nor in a later viewer.
    StaffViewLayer* later = addViewer();
    ASSERT_NE(later, nullptr);
    later->showAll();
    EXPECT_TRUE(guides().empty());
}

TEST_F(StaffGuideTest, ViewerLeavingTakesItsGuideAlong) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->showAll();
    director->mainLoop(0);  // the frame's pool lets go of the new guide
    ASSERT_EQ(guides().size(), 1u);
    StaffTipsLayer* guide = guides()[0];
    guide->retain();
    viewer->removeFromParent();
    EXPECT_TRUE(guides().empty());
    EXPECT_EQ(guide->getParent(), nullptr);
    EXPECT_EQ(guide->getReferenceCount(), 1u) << "nobody else holds the guide";

    // Closed later by whoever still has it, it tells nobody (the viewer is gone).
    scene->addChild(guide, 4000);
    guide->release();
    guide->addExitTips(nullptr);
    tap(stage::Vec2(360, 640));
    EXPECT_TRUE(guides().empty());
    EXPECT_FALSE(seen());
}

}  // namespace
