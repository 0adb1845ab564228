// The loading overlay and the score guide: what they show, that they take
// every touch, and when the guide lets itself be closed.
#include <gtest/gtest.h>

#include <string>

#include "core/ui/loading_layer2.h"
#include "core/ui/staff_tips_layer.h"
#include "stage/label.h"
#include "stage/renderer.h"
#include "stage/sprite.h"
#include "tests/ui/dialog_test_support.h"

namespace {

using stage::Vec2;

class OverlaysTest : public pipa::test::DialogTest {};

// Looks exactly two levels down and returns the first label that is not the content label. Call it
// after show(), which creates the labels; without a match it returns null, so the caller asserts
// on it.
stage::Label* tipLabelOf(LoadingLayer2* overlay) {
    for (stage::Node* child : overlay->getChildren()) {
        for (stage::Node* grandchild : child->getChildren()) {
            auto* label = dynamic_cast<stage::Label*>(grandchild);
            if (label != nullptr && label != overlay->getContentLabel())
                return label;
        }
    }
    return nullptr;
}

TEST_F(OverlaysTest, LoadingOverlayShowsItsMessageAndTipAndTakesEveryTouch) {
    int below = 0;
    // The counter goes into the scene before the overlay, so a count still at 0 after the taps
    // means that the overlay kept them.
    addTouchCounterBelow(&below);

    LoadingLayer2* overlay = LoadingLayer2::create();
    overlay->updateContent("before show");  // nothing to update yet
    EXPECT_EQ(overlay->getContentLabel(), nullptr);
    EXPECT_EQ(overlay->getChildrenCount(), 0u);

    overlay->show("");
    scene->addChild(overlay, 5000, 5000);
    ASSERT_NE(overlay->getContentLabel(), nullptr);
    EXPECT_EQ(overlay->getContentLabel()->getString(), "歌曲加载中\n请稍候...");
    EXPECT_EQ(overlay->getContentLabel()->getStringNumLines(), 2u);
    stage::Label* tip = tipLabelOf(overlay);
    ASSERT_NE(tip, nullptr) << "an empty tip still has its label";
    EXPECT_EQ(tip->getString(), "");
    EXPECT_EQ(tip->getOpacity(), 128);
    EXPECT_EQ(tip->getDimensions().width, 440);
    EXPECT_EQ(tip->getPosition().y, 85);

    // The message sits at the middle of the window, over a dim that covers all of it.
    stage::Label* message = overlay->getContentLabel();
    // The label's position is relative to its parent, so it is converted to world space before it
    // is compared with (360, 640), half of the 720 x 1280 window.
    EXPECT_EQ(message->getParent()->convertToWorldSpace(message->getPosition()), Vec2(360, 640));
    {
        stage::Renderer r = stage::Renderer::forDirector();
        // A white ground makes the dim measurable: black at alpha 190 leaves 255 * (1 - 190/255) =
        // 65 in each channel.
        r.clear(stage::Color4B(255, 255, 255, 255));
        r.render(scene);
        const stage::Color4B dimmedWhite(65, 65, 65, 255);  // white under (0, 0, 0, 190)
        for (Vec2 corner : {Vec2(2, 2), Vec2(717, 2), Vec2(2, 1277), Vec2(717, 1277)}) {
            // Points count y up from the bottom and pixel rows count down from the top, so y = 2
            // is read at row 1278 and y = 1277 at row 3.
            EXPECT_EQ(r.pixelAt(static_cast<int>(corner.x), static_cast<int>(1280 - corner.y)),
                      dimmedWhite)
                << corner.x << ", " << corner.y;
        }
    }

    overlay->updateContent("技巧音色加载中 40%");
    EXPECT_EQ(overlay->getContentLabel()->getString(), "技巧音色加载中 40%");

    for (Vec2 at : {Vec2(5, 5), Vec2(360, 640), Vec2(715, 1275)}) tap(at);
    EXPECT_EQ(below, 0);
}

TEST_F(OverlaysTest, GuideIgnoresTouchesForASecondThenTheFirstTouchClosesIt) {
    struct ClosedCounter : StaffTipsLayerDelegate {
        void onStaffTipsClosed() override { ++closed; }
        int closed = 0;
    };
    // The second pass sets no delegate, so closing has to work with nobody to notify.
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate ? "with a delegate" : "without a delegate");
        int below = 0;
        stage::Node* counter = addTouchCounterBelow(&below);
        ClosedCounter delegate;
        StaffTipsLayer* guide = StaffTipsLayer::create();
        if (withDelegate)
            guide->setDelegate(&delegate);
        scene->addChild(guide, 4000, 4000);

        for (int i = 0; i < 55; ++i) {  // 0.88 s of frames, a touch in each
            frame();
            tap(Vec2(360, 640));
        }
        EXPECT_FALSE(guide->isExitTipsShown());
        EXPECT_EQ(scene->getChildByTag(4000), guide);
        EXPECT_EQ(guide->getChildrenCount(), 1u) << "only the guide picture so far";

        // 55 + 10 frames of 0.016 s make 1.04 s, just beyond the second in which touches are
        // ignored.
        for (int i = 0; i < 10; ++i) frame();  // past the second
        ASSERT_TRUE(guide->isExitTipsShown());
        ASSERT_EQ(guide->getChildrenCount(), 2u);
        // The hint was added after the picture and is therefore the last child; the count asserted
        // above has to hold before this cast.
        auto* hint = static_cast<stage::Sprite*>(guide->getChildren().back());
        EXPECT_EQ(hint->getAnchorPoint(), Vec2(0.5f, 1));
        // With the anchor at its top centre, the hint's upper edge hangs 46 below the window's
        // top, at y = 1234.
        EXPECT_EQ(hint->getPosition(), Vec2(360, 1280 - 46));

        tap(Vec2(100, 100));
        EXPECT_EQ(scene->getChildByTag(4000), nullptr);
        EXPECT_EQ(delegate.closed, withDelegate ? 1 : 0);
        EXPECT_EQ(below, 0) << "the closing touch is taken too";
        tap(Vec2(100, 100));
        EXPECT_EQ(below, 1) << "once closed, touches reach what lies below";
        // The counter holds the address of this pass's `below`, so it must leave the scene before
        // that variable goes out of scope.
        counter->removeFromParent();
    }
}

}  // namespace
