// Page lists and page files the viewer must survive: odd URLs, repeated pages,
// bodies that are not pictures, a huge list of pages that all fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/http_client.h"
#include "tests/staff/staff_test_support.h"

namespace {

using pipa::test::fileExists;

// Feeds the viewer page lists that cannot all turn into pictures and checks that a pass still
// comes to an end. The first two tests hand a list to loadStaff, run frames until no page is left,
// and then look at the sprites, the status picture and the leftovers. The last one loads nothing:
// it puts a sprite without width straight into pageSprites and asks for its cell.
class StaffBadPagesTest : public pipa::test::StaffViewTest {};

TEST_F(StaffBadPagesTest, EveryPageListEndsShownOrFailedWithTheGapsWhereThePagesFailed) {
    struct Case {
        std::string name;
        std::vector<std::string> urls;
        size_t loaded;                     // pages that became sprites
        std::vector<std::string> removed;  // cache files deleted because they did not decode
    };
    // A repeated URL counts once per entry, so three times page1.png must give three sprites, not
    // one.
    const std::vector<Case> cases = {
        {"empty URL", {""}, 0, {}},
        {"not a URL", {"page one"}, 0, {}},
        {"not http", {"file:///etc/hostname", "ftp://127.0.0.1/page1.png"}, 0, {}},
        {"repeated page", {url("page1.png"), url("page1.png"), url("page1.png")}, 3, {}},
        {"HTML saved as a picture", {url("page_html.png")}, 0, {url("page_html.png")}},
        {"cut-off picture", {url("page_truncated.png")}, 0, {url("page_truncated.png")}},
        {"20000 x 20000 header", {url("page_huge_header.png")}, 0, {url("page_huge_header.png")}},
        {"9000 x 9000 header", {url("page_9000_header.png")}, 0, {url("page_9000_header.png")}},
        {"gap in the middle", {url("page1.png"), url("page_html.png"), url("page3.png")}, 2, {}},
        {"missing on the server", {url("nothing_here.png")}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaffViewLayer* viewer = addViewer();
        ASSERT_NE(viewer, nullptr);
        viewer->loadStaff(c.urls);
        ASSERT_TRUE(passEnds(viewer));
        EXPECT_EQ(viewer->pageSprites->count(), c.loaded);
        // One lost page is enough to fail the list. The gap case loads 2 of 3, so the table must
        // stay hidden although two sprites exist.
        const bool complete = c.loaded == c.urls.size();
        EXPECT_EQ(viewer->loadFailed, !complete);
        EXPECT_EQ(tableShown(viewer), complete);
        // A complete pass does not change the status sprite; it still holds the loading picture
        // behind the table.
        EXPECT_EQ(statusPicture(viewer),
                  complete ? "icon_note_loading.png" : "icon_note_failed.png");
        for (const std::string& u : c.removed) EXPECT_FALSE(fileExists(cache.file(cacheName(u))));
        // Checked before the viewer goes, so the list must be empty even while page sprites are
        // alive.
        EXPECT_TRUE(images->getInfos()->empty());
        viewer->removeFromParent();
    }
}

TEST_F(StaffBadPagesTest, TenThousandFailingPagesEndInFailed) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    // Refused by the client before any connection, so each page costs one
    // round trip through a worker.
    std::vector<std::string> urls;
    for (int i = 0; i < 10000; ++i) urls.push_back("nohttp://pages/" + std::to_string(i));
    viewer->loadStaff(urls);
    EXPECT_EQ(viewer->pageCount, 10000);
    // Each frame waits for the worker's answer, so a page fails a frame however
    // busy the machine is; the bound in frames only ends a broken run.
    for (int frame = 0; frame < 4 * 10000 && viewer->currentPage < viewer->pageCount; ++frame) {
        ASSERT_TRUE(stage::HttpClient::awaitTransfers(30)) << "a page's transfer never ended";
        director->mainLoop(0.016f);
    }
    EXPECT_EQ(viewer->currentPage, 10000);
    EXPECT_TRUE(viewer->loadFailed);
    EXPECT_EQ(statusPicture(viewer), "icon_note_failed.png");
    EXPECT_EQ(viewer->pageSprites->count(), 0u);
    EXPECT_TRUE(viewer->getPageInFlight().empty());
    EXPECT_EQ(stage::NotificationCenter::getInstance().removeAllObservers(viewer), 0);
    EXPECT_TRUE(images->getInfos()->empty());
}

TEST_F(StaffBadPagesTest, PageWithoutWidthGetsAnEmptyCell) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    stage::Sprite* blank = stage::Sprite::create();
    blank->setContentSize(stage::Size(0, 50));
    viewer->pageSprites->addObject(blank);
    const stage::Size size = viewer->tableCellSizeForIndex(viewer->tableView, 0);
    // The cell keeps the full width, 720 - 24 = 696. Its height is 0, not the sprite's 50, because
    // a width of 0 gives no ratio to scale by.
    EXPECT_EQ(size.width, 720 - 24);
    EXPECT_EQ(size.height, 0);
    stage::TableViewCell* cell = viewer->tableCellAtIndex(viewer->tableView, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(blank->getParent(), cell);
    EXPECT_EQ(blank->getScale(), 0);
    viewer->tableView->setVisible(true);
    viewer->tableView->reloadData();
    EXPECT_EQ(viewer->tableView->cellAtIndex(0), nullptr) << "a cell of height 0 is never shown";
    // Indices the table never asks for.
    EXPECT_EQ(viewer->tableCellSizeForIndex(viewer->tableView, 5).height, 0);
    // An index out of range gets a cell without children, not null.
    EXPECT_EQ(viewer->tableCellAtIndex(viewer->tableView, -1)->getChildrenCount(), 0u);
}

}  // namespace
