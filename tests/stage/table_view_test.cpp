#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/scene.h"
#include "stage/table_view.h"
#include "tests/stage/stage_fixtures.h"

namespace {

using stage::Vec2;

// Rows of given heights; counts how cells are made.
class Rows : public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    std::vector<float> heights;
    ssize_t countOverride = -2;  // -2: the number of heights
    int made = 0, reused = 0;
    std::vector<ssize_t> touched;
    std::set<stage::TableViewCell*> everMade;

    stage::Size tableCellSizeForIndex(stage::TableView*, ssize_t idx) override {
        const size_t i = static_cast<size_t>(idx);
        return stage::Size(100, i < heights.size() ? heights[i] : 50.0f);
    }
    stage::TableViewCell* tableCellAtIndex(stage::TableView* table, ssize_t) override {
        stage::TableViewCell* cell = table->dequeueCell();
        if (cell != nullptr) {
            ++reused;
            cell->removeAllChildren();
        } else {
            cell = stage::TableViewCell::create();
            everMade.insert(cell);
            ++made;
        }
        return cell;
    }
    ssize_t numberOfCellsInTableView(stage::TableView*) override {
        return countOverride == -2 ? static_cast<ssize_t>(heights.size()) : countOverride;
    }
    void tableCellTouched(stage::TableView*, stage::TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
    }
};

class Tables : public pipa::test::RunningSceneTest {
protected:
    // A 100 x 120 view at (50, 100) of `n` rows 50 high.
    stage::TableView* table(Rows& rows, int n) {
        rows.heights.assign(static_cast<size_t>(n), 50.0f);
        stage::TableView* t = stage::TableView::create(&rows, stage::Size(100, 120));
        t->setDelegate(&rows);
        t->setPosition(50, 100);
        scene->addChild(t);
        t->reloadData();
        return t;
    }
    // A finger from `from` to `to` in ten moves.
    void drag(Vec2 from, Vec2 to) {
        auto& events = director->getEventDispatcher();
        events.touchesBegan({{1, from}});
        for (int i = 1; i <= 10; ++i) events.touchesMoved({{1, from + (to - from) * (i / 10.0f)}});
        events.touchesEnded({{1, to}});
    }
    void tap(Vec2 at, Vec2 jitter = Vec2()) {
        auto& events = director->getEventDispatcher();
        events.touchesBegan({{1, at}});
        if (jitter != Vec2())
            events.touchesMoved({{1, at + jitter}});
        events.touchesEnded({{1, at + jitter}});
    }
    float offset(stage::TableView* t) { return t->getContentOffset().y; }
};

TEST_F(Tables, FillsTheViewFromTheTopWithCellsOfTheirSize) {
    Rows rows;
    stage::TableView* t = table(rows, 10);
    EXPECT_EQ(t->numberOfCells(), 10);
    EXPECT_EQ(t->getContainer()->getContentSize().height, 500);
    // 120 units show rows 0 and 1 whole and the top of row 2.
    EXPECT_EQ(rows.made, 3);
    for (ssize_t i = 0; i < 3; ++i) ASSERT_NE(t->cellAtIndex(i), nullptr);
    EXPECT_EQ(t->cellAtIndex(3), nullptr);
    Vec2 top = t->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 50));
    EXPECT_EQ(top, Vec2(50, 220));  // row 0's top edge is the view's top edge
    Vec2 second = t->cellAtIndex(1)->convertToWorldSpace(Vec2(0, 0));
    EXPECT_EQ(second, Vec2(50, 120));
    // Fewer rows than the view holds still start at the top.
    Rows few;
    stage::TableView* small = table(few, 1);
    EXPECT_EQ(small->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 50)), Vec2(50, 220));
}

TEST_F(Tables, ScrolledOutCellsAreReused) {
    Rows rows;
    stage::TableView* t = table(rows, 10);
    drag(Vec2(100, 110), Vec2(100, 310));  // the content moves up by 200
    EXPECT_FLOAT_EQ(offset(t), -380 + 200);
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
    for (ssize_t i = 4; i <= 6; ++i) {
        ASSERT_NE(t->cellAtIndex(i), nullptr);
        EXPECT_EQ(t->cellAtIndex(i)->getIdx(), i);
    }
    EXPECT_GT(rows.reused, 0);
    EXPECT_LE(rows.made, 4);  // never more cells than fit in the view at once
    EXPECT_EQ(rows.everMade.count(t->cellAtIndex(5)), 1u);
    EXPECT_TRUE(rows.touched.empty());  // a drag touches no cell
}

TEST_F(Tables, TouchWithoutDragTouchesTheCellUnderIt) {
    Rows rows;
    table(rows, 10);
    tap(Vec2(100, 195));              // row 0 (y 170..220)
    tap(Vec2(60, 145), Vec2(3, -3));  // row 1, a small jitter is no drag
    tap(Vec2(100, 105));              // row 2, partly shown
    tap(Vec2(100, 90));               // below the view
    EXPECT_EQ(rows.touched, (std::vector<ssize_t>{0, 1, 2}));
    Rows few;
    stage::TableView* small = table(few, 1);
    small->setPosition(300, 100);
    tap(Vec2(350, 120));  // in the view but below the only row
    EXPECT_TRUE(few.touched.empty());
}

TEST_F(Tables, BounceOffStopsAtTheEndsBounceOnSpringsBack) {
    Rows rows;
    stage::TableView* t = table(rows, 10);
    float top = offset(t);
    t->setBounceable(false);
    drag(Vec2(100, 150), Vec2(100, 50));  // pulls the first row down
    EXPECT_FLOAT_EQ(offset(t), top);
    drag(Vec2(100, 110), Vec2(100, 900));  // far past the last row
    EXPECT_FLOAT_EQ(offset(t), 0);
    ASSERT_NE(t->cellAtIndex(9), nullptr);

    t->setBounceable(true);
    drag(Vec2(100, 110), Vec2(100, 200));
    EXPECT_GT(offset(t), 0);  // pulled past the end while the finger was down
    for (int i = 0; i < 30; ++i) director->mainLoop(0.02f);
    EXPECT_FLOAT_EQ(offset(t), 0);

    // A tap on a row while the content springs back lets it finish.
    drag(Vec2(100, 110), Vec2(100, 200));
    director->mainLoop(0.02f);
    const size_t touchedBefore = rows.touched.size();
    tap(Vec2(100, 150));
    EXPECT_EQ(rows.touched.size(), touchedBefore + 1);
    for (int i = 0; i < 30; ++i) director->mainLoop(0.02f);
    EXPECT_FLOAT_EQ(offset(t), 0);
}

TEST_F(Tables, EmptyNegativeAndOddDataDoNotBreakTheTable) {
    struct Case {
        std::vector<float> heights;
        ssize_t count;
    };
    for (const Case& c :
         {Case{{}, -2}, Case{{50, 50}, -7}, Case{{-40, -1e30f, 30}, -2},
          Case{{std::nanf(""), INFINITY, 20}, -2}, Case{{}, std::numeric_limits<ssize_t>::max()}}) {
        Rows rows;
        rows.heights = c.heights;
        rows.countOverride = c.count;
        stage::TableView* t = stage::TableView::create(&rows, stage::Size(100, 120));
        t->setDelegate(&rows);
        scene->addChild(t);
        t->reloadData();
        drag(Vec2(50, 60), Vec2(50, 400));
        tap(Vec2(50, 100));
        t->reloadData();
        float content = t->getContainer()->getContentSize().height;
        EXPECT_TRUE(std::isfinite(content) && content >= 0);
        EXPECT_TRUE(std::isfinite(offset(t)));
        t->removeFromParent();
    }
    Rows rows;
    rows.heights = {-40, 30};
    stage::TableView* t = stage::TableView::create(&rows, stage::Size(100, -5));
    scene->addChild(t);
    t->reloadData();
    EXPECT_EQ(t->getViewSize(), stage::Size(100, 0));
    EXPECT_EQ(t->getContainer()->getContentSize().height, 30);
}

TEST_F(Tables, RemeasuringAfterTheCountShrankDropsTheCellsPastTheEnd) {
    Rows rows;
    rows.heights.assign(4, 50.0f);
    stage::TableView* t = stage::TableView::create(&rows, stage::Size(100, 200));
    scene->addChild(t);
    t->reloadData();
    ASSERT_NE(t->cellAtIndex(3), nullptr);
    rows.heights.assign(1, 50.0f);
    t->updateContentSize();  // without asking for cells again
    EXPECT_EQ(t->numberOfCells(), 1);
    EXPECT_NE(t->cellAtIndex(0), nullptr);
    EXPECT_EQ(t->cellAtIndex(3), nullptr);
    EXPECT_EQ(t->getContainer()->getChildrenCount(), 1u);
}

}  // namespace
