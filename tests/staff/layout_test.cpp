// Where the viewer puts things in its two sizes, the page cells, the buttons and
// what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "stage/menu_item.h"
#include "stage/keep_inside.h"
#include "stage/scale9_sprite.h"
#include "tests/staff/staff_test_support.h"

namespace {

using stage::Size;
using stage::Vec2;

class StaffLayoutTest : public pipa::test::StaffViewTest {};

// The label goes into each failure's trace, so that one miss among the many calls in a test names
// the node it belongs to. Both checks are non-fatal, so a wrong x does not hide a wrong y.
void expectAt(const stage::Node* node, Vec2 at, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(node->getPositionX(), at.x);
    EXPECT_FLOAT_EQ(node->getPositionY(), at.y);
}

void expectSize(Size actual, Size expected, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// Allows each colour channel to be off by one, because a multiplied colour may be cut off or
// rounded up on its way to the screen. Alpha gets no such room.
bool near(stage::Color4B a, stage::Color4B b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
           a.a == b.a;
}

// Gives the base name of the picture a node draws. A null node, a node that is not a sprite and a
// sprite without a texture all give an empty string, so a missing picture fails the caller's
// comparison instead of crashing the test.
std::string pictureOf(const stage::Node* node) {
    auto* sprite = dynamic_cast<const stage::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr
               ? pipa::test::baseName(sprite->getTexture()->getPath())
               : std::string();
}

// Goes through the toggle's selected item, so the answer follows the selected index and not only
// what was set up at creation.
std::string favouritePicture(const StaffViewLayer* viewer) {
    auto* item = dynamic_cast<stage::MenuItemSprite*>(viewer->favouriteButton->getSelectedItem());
    return item != nullptr ? pictureOf(item->getNormalImage()) : std::string();
}

// Takes a new viewer on each screen through three states: as created, after showAll() and after
// showPart(). The expected numbers are written out from the visible area and the inset, so a
// change to the viewer's layout has to be repeated here.
TEST_F(StaffLayoutTest, PartViewFullViewAndBackWithTheEdgeInset) {
    struct Case {
        float frameWidth, frameHeight, edge;
    };
    // The last screen's design width is not whole, so the visible area starts
    // a little right of the window's edge.
    for (const Case& c : std::vector<Case>{{720, 1280, 0}, {744, 1280, 40}, {1000, 1700, 30}}) {
        SCOPED_TRACE(std::to_string(c.frameWidth) + " x " + std::to_string(c.frameHeight) +
                     ", inset " + std::to_string(c.edge));
        setFrame(c.frameWidth, c.frameHeight);
        // The inset must be set before the viewer exists: edgeTB is checked straight after
        // creation, with no call in between that could pass it on.
        PlatformUtils::getInstance()->setEdgeTB(c.edge);
        StaffViewLayer* viewer = addViewer();
        ASSERT_NE(viewer, nullptr);
        const float Wv = director->getVisibleSize().width, Hv = director->getVisibleSize().height;
        const float Ox = director->getVisibleOrigin().x, Oy = director->getVisibleOrigin().y;
        // The part view is 480 high on all three screens, the 1700 high one included; it does not
        // grow with the frame.
        const float E = c.edge, part = 1280 * 0.375f;
        EXPECT_EQ(viewer->edgeTB, E);
        EXPECT_FALSE(viewer->fullScreen);

        expectAt(viewer->background, Vec2(Ox, Oy), "background");
        expectSize(viewer->background->getPreferredSize(), Size(Wv, part), "background");
        EXPECT_EQ(viewer->background->getAnchorPoint(), Vec2(0, 0));
        expectAt(viewer->favouriteButton, Vec2(Ox + 25, Oy + part - 25), "favourite");
        EXPECT_EQ(viewer->favouriteButton->getAnchorPoint(), Vec2(0, 1));
        expectAt(viewer->practiceButton, Vec2(Ox + Wv - 25, Oy + part - 25), "practice");
        EXPECT_EQ(viewer->practiceButton->getAnchorPoint(), Vec2(1, 1));
        // The top frame starts where the bottom one ends and fills the rest of the part view. With
        // an inset of 40 the bottom frame is 120 high, and the top one starts at 120 and is 360
        // high, which makes 480 together.
        expectAt(viewer->frameTop, Vec2(Ox, E + 80), "frame top");
        expectSize(viewer->frameTop->getPreferredSize(), Size(Wv, part - 80 - E), "frame top");
        expectAt(viewer->frameBottom, Vec2(Ox, Oy), "frame bottom");
        expectSize(viewer->frameBottom->getPreferredSize(), Size(Wv, E + 80), "frame bottom");
        EXPECT_EQ(viewer->frameBottom->getCapInsets().origin, Vec2(25, 20));
        expectSize(viewer->frameBottom->getCapInsets().size, Size(670, 40), "frame bottom caps");
        expectAt(viewer->statusSprite, Vec2(Ox + Wv * 0.5f, Oy + part * 0.5f), "status");
        // The table keeps 16 free at the left, at the right and at the top of the part view. With
        // an inset of 30 it starts at 102 and is 362 high, so it ends at 464, which is 480 - 16.
        expectAt(viewer->tableView, Vec2(Ox + 16, Oy + 72 + E), "table");
        expectSize(viewer->tableView->getViewSize(), Size(Wv - 32, part - 88 - E), "table");
        EXPECT_FALSE(viewer->tableView->isVisible());
        EXPECT_TRUE(viewer->statusLayer->isVisible());
        // Frames over the pages and the buttons over the frames.
        EXPECT_LT(viewer->tableView->getLocalZOrder(), viewer->frameTop->getLocalZOrder());
        // Local z order counts among siblings, so it is the button's parent that is compared with
        // the status layer, not the button itself.
        EXPECT_GT(viewer->favouriteButton->getParent()->getLocalZOrder(),
                  viewer->statusLayer->getLocalZOrder());

        viewer->showAll();
        EXPECT_TRUE(viewer->fullScreen);
        expectAt(viewer->background, Vec2(0, 0), "full background");
        expectSize(viewer->background->getPreferredSize(), Size(Wv, Hv), "full background");
        expectAt(viewer->frameTop, Vec2(0, E + 80), "full frame top");
        expectSize(viewer->frameTop->getPreferredSize(), Size(Wv, Hv - 80 - E), "full frame top");
        // The full view takes the inset off twice, at the bottom and at the top, where the part
        // view takes it off once because its upper edge is not the screen's. A visible height of
        // 1280 with an inset of 40 leaves 1112. The side margins go as well.
        expectSize(viewer->tableView->getViewSize(), Size(Wv, Hv - 88 - 2 * E), "full table");
        expectAt(viewer->statusSprite, Vec2(Ox + Wv * 0.5f, Oy + 640), "full status");
        // The buttons move down by the inset only in the full view, where they sit at the top of
        // the screen; in the part view they hang 25 below its upper edge whatever the inset is.
        expectAt(viewer->favouriteButton, Vec2(Ox + 25, Oy + Hv - 25 - E), "full favourite");
        expectAt(viewer->practiceButton, Vec2(Ox + Wv - 25, Oy + Hv - 25 - E), "full practice");

        // Going back restores sizes, status picture and buttons, but the background and the top
        // frame keep the x of 0 from the full view. Where the visible origin is not 0, this
        // differs from a freshly created part view.
        viewer->showPart(part);
        EXPECT_FALSE(viewer->fullScreen);
        expectAt(viewer->background, Vec2(0, 0),
                 "part background stays where the full view put it");
        expectSize(viewer->background->getPreferredSize(), Size(Wv, part), "part background");
        expectAt(viewer->frameTop, Vec2(0, E + 80), "part frame top");
        expectSize(viewer->frameTop->getPreferredSize(), Size(Wv, part - 80 - E), "part frame top");
        expectSize(viewer->tableView->getViewSize(), Size(Wv, part - 88 - E), "part table");
        expectAt(viewer->statusSprite, Vec2(Ox + Wv * 0.5f, Oy + part * 0.5f), "part status");
        expectAt(viewer->favouriteButton, Vec2(Ox + 25, Oy + part - 25), "part favourite");
        expectAt(viewer->practiceButton, Vec2(Ox + Wv - 25, Oy + part - 25), "part practice");
        viewer->removeFromParent();
    }
}

// The cell is the visible width less 24, so 744 gives 720. The page is scaled to that width, 720 /
// 1000 = 0.72, and the cell takes the scaled height, 1400 * 0.72 = 1008.
TEST_F(StaffLayoutTest, PageOf1000By1400At744WideFillsACellOf720By1008InItsTint) {
    setFrame(744, 1280);
    // Every number below rests on this width, so the test stops here if the frame does not give
    // it.
    ASSERT_FLOAT_EQ(director->getVisibleSize().width, 744);
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->loadStaff({url("page_1000x1400.png")});
    ASSERT_TRUE(passEnds(viewer));
    ASSERT_TRUE(tableShown(viewer));

    const Size cell = viewer->tableCellSizeForIndex(viewer->tableView, 0);
    EXPECT_EQ(cell.width, 720);
    EXPECT_EQ(cell.height, 1008);
    stage::TableViewCell* shown = viewer->tableView->cellAtIndex(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->getChildrenCount(), 1u);
    const stage::Node* page = shown->getChildren()[0];
    EXPECT_FLOAT_EQ(page->getScale(), 0.72f);
    EXPECT_EQ(page->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(page->getPosition(), Vec2(0, 0));
    EXPECT_EQ(page->getColor(), stage::Color3B(128, 198, 206));

    // White paper in the tint, where the status picture stood while loading.
    stage::Renderer renderer = stage::Renderer::forDirector();
    // Cleared to black first, so that a spot nothing draws on cannot pass for the tint.
    renderer.clear(stage::Color4B(0, 0, 0, 255));
    renderer.render(scene);
    const stage::Color4B tint(128, 198, 206, 255);
    // White multiplied by the tint is the tint itself, so these comparisons can be exact. This
    // point would show the status picture if its layer were still visible.
    EXPECT_EQ(pixelAt(renderer, viewer->statusSprite->getPosition() + Vec2(0, 60)), tint);
    EXPECT_EQ(pixelAt(renderer, Vec2(40, 120)), tint);

    // The full view shows the same page in a cell of the same size.
    viewer->showAll();
    EXPECT_EQ(cell.height, viewer->tableCellSizeForIndex(viewer->tableView, 0).height);
    // The same node, not just an equal one: changing the size must reuse the loaded page.
    EXPECT_EQ(viewer->tableView->cellAtIndex(0)->getChildren()[0], page);
}

TEST_F(StaffLayoutTest, ALandscapeScreenShowsTheTitleAndTheFirstRowOfThePage) {
    // The generated pages are 720 x 1000 pixels with their first row of
    // measures from 170 to 300 pixels below the top.
    const float firstRowEnd = 300;
    setFrame(1280, 720);
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->loadStaff({url("song101_page1.png")});
    ASSERT_TRUE(passEnds(viewer));
    ASSERT_TRUE(tableShown(viewer));
    stage::TableViewCell* cell = viewer->tableView->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->getChildrenCount(), 1u);
    const stage::Node* page = cell->getChildren()[0];

    // Page and table are both taken to world coordinates, since the page's own position is
    // relative to its cell.
    const stage::Rect drawn = stage::worldBoundingBox(page);
    const stage::Vec2 tableCorner = viewer->tableView->convertToWorldSpace(Vec2(0, 0));
    const Size view = viewer->tableView->getViewSize();
    // Turns world distances back into rows of the picture. If 1000 rows are drawn 900 units high,
    // a row is 0.9 units, and 270 visible units hold 300 rows.
    const float pixel = drawn.size.height / page->getContentSize().height;  // world units
    // Rows of the picture from its top that the table shows, and the sides.
    const float shownFrom = std::max(0.0f, drawn.getMaxY() - (tableCorner.y + view.height)) / pixel;
    // World y grows upwards, so rows are counted down from the page's upper edge. They end at the
    // table's lower edge or at the page's own, whichever is higher.
    const float shownTo = (drawn.getMaxY() - std::max(drawn.getMinY(), tableCorner.y)) / pixel;
    // Half a row is left for rounding in the float arithmetic.
    EXPECT_LE(shownFrom, 0.5f) << "the top of the page is out of view";
    EXPECT_GE(shownTo, firstRowEnd) << "the first row is cut";
    EXPECT_GE(drawn.getMinX(), tableCorner.x) << "the page runs off the table on the left";
    EXPECT_LE(drawn.getMaxX(), tableCorner.x + view.width) << "and on the right";
}

TEST_F(StaffLayoutTest, ButtonsTellTheDelegateTheirTagsAndPracticeCanBeHidden) {
    struct Recorder : StaffViewLayerDelegate {
        void onStaffViewBtn(int tag) override { tags.push_back(tag); }
        std::vector<int> tags;
    } recorder;
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getStaffViewLayerDelegate(), nullptr);
    viewer->setStaffViewLayerDelegate(&recorder);
    EXPECT_EQ(viewer->getStaffViewLayerDelegate(), &recorder);

    // Points inside the buttons of a 720 wide part view. The favourite button's upper left corner
    // is at (25, 455), as 480 - 25 = 455, and the practice button's upper right corner is at (695,
    // 455).
    const Vec2 favourite(25 + 70, 455 - 28), practice(720 - 25 - 70, 455 - 28);
    // Pressed, the favourite toggle's picture turns grey.
    director->getEventDispatcher().touchesBegan({{1, favourite}});
    stage::Renderer renderer = stage::Renderer::forDirector();
    renderer.clear(stage::Color4B(0, 0, 0, 255));
    renderer.render(scene);
    // The picture's colour times 166 / 255 in whole numbers, which cuts off fractions: 200, 85 and
    // 61 become 130, 55 and 39. The last is really 39.7, so a renderer that rounds gives 40, hence
    // near().
    const int r = 0xC8 * 166 / 255, g = 0x55 * 166 / 255, b = 0x3D * 166 / 255;
    EXPECT_TRUE(near(pixelAt(renderer, favourite + Vec2(-50, 0)), stage::Color4B(r, g, b, 255)));
    // Ends the touch with the same id, which completes the tap on the favourite button; its tag 4
    // therefore comes before the practice button's 0.
    director->getEventDispatcher().touchesEnded({{1, favourite}});
    tap(practice);
    EXPECT_EQ(recorder.tags, (std::vector<int>{4, 0}));
    EXPECT_EQ(viewer->favouriteButton->getSelectedIndex(), 1u) << "the toggle moved on";

    viewer->hidePracticeBtn();
    EXPECT_FALSE(viewer->practiceButton->isVisible());
    EXPECT_FALSE(viewer->practiceButton->isEnabled());
    // Taps the place where the button was: the count stays at the two tags from before.
    tap(practice);
    EXPECT_EQ(recorder.tags.size(), 2u);

    // The recorder is a local of this test, while the viewer is still in the scene, so the viewer
    // must not keep its address. The tap that follows also shows that a button works without a
    // delegate.
    viewer->setStaffViewLayerDelegate(nullptr);
    tap(favourite);
    EXPECT_EQ(recorder.tags.size(), 2u);
}

TEST_F(StaffLayoutTest, HandleCollectionShowsTheFavouriteStateOrHidesTheToggle) {
    struct Case {
        unsigned before;
        bool show;
        int favourite;
        bool visible;
        unsigned index;
        std::string picture;
    };
    // With the toggle shown, values above 0 select index 1 and the others index 0; 7 and -2 show
    // that the value is not used as an index. With it hidden, the index stays as it was.
    const std::vector<Case> cases = {
        {1, true, 0, true, 0, "btn_subscribe.png"},
        {0, true, 1, true, 1, "btn_unsubscribe.png"},
        {0, true, 7, true, 1, "btn_unsubscribe.png"},
        {1, true, -2, true, 0, "btn_subscribe.png"},
        {1, false, 0, false, 1, "btn_unsubscribe.png"},
        {0, false, 1, false, 0, "btn_subscribe.png"},
    };
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("handleCollection(" + std::to_string(c.show) + ", " +
                     std::to_string(c.favourite) + ") from index " + std::to_string(c.before));
        // Visibility starts as the opposite of what is expected, so handleCollection() has to
        // change it. The starting index is likewise chosen so that a wrong choice shows: the
        // hidden cases pass a favourite value that would select the other index if it were
        // applied.
        viewer->favouriteButton->setVisible(!c.visible);
        viewer->favouriteButton->setSelectedIndex(c.before);
        viewer->handleCollection(c.show, c.favourite);
        EXPECT_EQ(viewer->favouriteButton->isVisible(), c.visible);
        EXPECT_EQ(viewer->favouriteButton->getSelectedIndex(), c.index);
        EXPECT_EQ(favouritePicture(viewer), c.picture);
    }
}

}  // namespace
