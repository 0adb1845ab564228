// The viewer's statuses and page downloads against the loopback content server:
// passes, failures, retry, a new list while a page is on its way, leaving the stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/staff/staff_test_support.h"

namespace {

using pipa::test::contentServer;
using pipa::test::pumpFrames;
using pipa::test::pumpUntil;
using pipa::test::ResultLog;
using stage::Vec2;

class StaffPageLoadingTest : public pipa::test::StaffViewTest {};

TEST_F(StaffPageLoadingTest, EachStatusShowsItsPictureOverAHiddenTable) {
    struct Case {
        int status;
        std::string picture;
        bool failed;
    };
    // Both 2 and -7 count as failed, so a status outside the known ones ends in the failed
    // picture. Only these set loadFailed; having no score does not.
    const std::vector<Case> cases = {
        {0, "icon_note_loading.png", false},
        {1, "icon_note_without.png", false},
        {2, "icon_note_failed.png", true},
        {-7, "icon_note_failed.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        StaffViewLayer* viewer = addViewer();
        ASSERT_NE(viewer, nullptr);
        // Both layers are put the wrong way round first. A new viewer already shows the loading
        // status over a hidden table, so otherwise status 0 would pass even if loadStatus() did
        // nothing.
        viewer->tableView->setVisible(true);
        viewer->statusLayer->setVisible(false);
        viewer->loadStatus(c.status);
        EXPECT_EQ(statusPicture(viewer), c.picture);
        EXPECT_FALSE(viewer->tableView->isVisible());
        EXPECT_TRUE(viewer->statusLayer->isVisible());
        EXPECT_EQ(viewer->loadFailed, c.failed);
        // Without a page list (a failed or absent page-list request) a touch has
        // nothing to ask for again: the status stays.
        tap(Vec2(360, 200));
        EXPECT_EQ(statusPicture(viewer), c.picture);
        EXPECT_EQ(viewer->loadFailed, c.failed);
        viewer->removeFromParent();
    }
}

TEST_F(StaffPageLoadingTest, EmptyListShowsNoScoreAndNeverTheTable) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(statusPicture(viewer), "icon_note_loading.png");
    viewer->loadStaff({});
    EXPECT_EQ(viewer->pageCount, 0);
    // Checked before any frame has run: an empty list is settled inside loadStaff() itself,
    // without waiting for a download.
    EXPECT_EQ(statusPicture(viewer), "icon_note_without.png");
    // Gives a late change the chance to happen, such as a pass with no pages ending as complete
    // and bringing up the table.
    pumpFrames(10);
    EXPECT_TRUE(viewer->statusLayer->isVisible());
    EXPECT_FALSE(viewer->tableView->isVisible());
    EXPECT_EQ(requests(""), 0);

    // No score is not a failure: a touch does not ask for anything.
    tap(Vec2(360, 200));
    pumpFrames(5);
    EXPECT_EQ(requests(""), 0);

    // The picture on the screen, beside the caption in its middle.
    stage::Renderer renderer = stage::Renderer::forDirector();
    renderer.clear(stage::Color4B(0, 0, 0, 255));
    renderer.render(scene);
    const Vec2 centre = viewer->statusSprite->getPosition();
    // The two samples lie on either side of the picture's upper edge: 60 above the centre is still
    // the picture's grey, 100 above is already the background.
    EXPECT_EQ(pixelAt(renderer, centre + Vec2(0, 60)), stage::Color4B(0x8E, 0x8E, 0x8E, 255));
    EXPECT_EQ(pixelAt(renderer, centre + Vec2(0, 100)), stage::Color4B(0xF3, 0xEF, 0xE0, 255))
        << "the viewer's background just above the picture";
}

// One failed page fails the whole pass, but the pass still goes on to the last page. The retry
// then starts over with the complete list, not just with the page that was missing.
TEST_F(StaffPageLoadingTest, FailedSecondPageShowsFailedAndATouchAsksForEveryPageAgain) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::string> urls = {url("page1.png"), url("page2.png"), url("page3.png")};
    ResultLog log({{"page1", urls[0]}, {"page2", urls[1]}, {"page3", urls[2]}});
    // Armed before loadStaff(), which sends the first request. The test counts on the fault being
    // used up by one request: nothing disarms it, and the second pass must get page 2.
    ASSERT_TRUE(contentServer().armFault("/pictures/page2.png", "status:404"));

    viewer->loadStaff(urls);
    EXPECT_EQ(statusPicture(viewer), "icon_note_loading.png");
    // The page in flight is known by the MD5 of its URL, the same key under which the viewer
    // observes the result.
    EXPECT_EQ(viewer->getPageInFlight(), MD5::md5(urls[0])) << "one page at a time";
    ASSERT_TRUE(passEnds(viewer));
    // One download at a time, so results come in the order of the requests.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"page1 request_success", "page2 request_failed",
                                                   "page3 request_success"}));
    for (const char* page : {"page1.png", "page2.png", "page3.png"}) EXPECT_EQ(requests(page), 1);
    // The failed page leaves no placeholder: the sprites are those of pages 1 and 3, next to each
    // other and in list order.
    EXPECT_EQ(pageFiles(viewer),
              (std::vector<std::string>{cacheName(urls[0]), cacheName(urls[2])}));
    EXPECT_TRUE(viewer->loadFailed);
    EXPECT_EQ(statusPicture(viewer), "icon_note_failed.png");
    // Two pages did load, but an incomplete score is not shown.
    EXPECT_FALSE(viewer->tableView->isVisible());

    stage::Renderer renderer = stage::Renderer::forDirector();
    renderer.clear(stage::Color4B(0, 0, 0, 255));
    renderer.render(scene);
    EXPECT_EQ(pixelAt(renderer, viewer->statusSprite->getPosition() + Vec2(0, 60)),
              stage::Color4B(0x9A, 0x3B, 0x3B, 255));

    // The retry does not take the touch from what lies below the viewer.
    int below = 0;
    stage::Node* under = stage::Node::create();
    // The order of -100 puts this node below the viewer, so its listener gets the touch after the
    // viewer's. If the viewer swallowed the touch, the count would stay at 0.
    scene->addChild(under, -100);
    auto* listener = stage::EventListenerTouchOneByOne::create();
    // Counts the touch and returns true in one expression, since the incremented count is above 0.
    listener->onTouchBegan = [&below](stage::Touch*) { return ++below > 0; };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, under);

    tap(Vec2(360, 200));
    EXPECT_EQ(below, 1);
    // The retry begins during the tap: flag and picture have changed before another frame runs.
    EXPECT_FALSE(viewer->loadFailed);
    EXPECT_EQ(statusPicture(viewer), "icon_note_loading.png");
    ASSERT_TRUE(passEnds(viewer));
    // Pages 1 and 3 are requested again although their files are already in the cache, so every
    // page now stands at two requests and the log at six lines.
    for (const char* page : {"page1.png", "page2.png", "page3.png"}) EXPECT_EQ(requests(page), 2);
    EXPECT_EQ(log.lines.size(), 6u);
    EXPECT_FALSE(viewer->loadFailed);
    EXPECT_TRUE(tableShown(viewer));
    // Three and not five: the two sprites of the failed pass must go before the new pass adds its
    // own.
    EXPECT_EQ(viewer->pageSprites->count(), 3u);
    EXPECT_EQ(viewer->tableView->numberOfCells(), 3);

    // Once shown, touches ask for nothing.
    tap(Vec2(360, 200));
    pumpFrames(5);
    EXPECT_EQ(requests("page1.png"), 2);
}

// Loads a two-page score and then a one-page score into the same viewer; nothing of the first may
// remain in the table, the URLs or the sprites.
TEST_F(StaffPageLoadingTest, SecondListReplacesTheFirst) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->loadStaff({url("page1.png"), url("page2.png")});
    ASSERT_TRUE(passEnds(viewer));
    ASSERT_TRUE(tableShown(viewer));
    ASSERT_EQ(viewer->tableView->numberOfCells(), 2);

    viewer->loadStaff({url("page3.jpg")});
    EXPECT_FALSE(viewer->tableView->isVisible());
    EXPECT_EQ(viewer->tableView->numberOfCells(), 0) << "the old pages leave the table at once";
    ASSERT_TRUE(passEnds(viewer));
    EXPECT_TRUE(tableShown(viewer));
    EXPECT_EQ(viewer->pageUrls, std::vector<std::string>{url("page3.jpg")});
    // The cached file keeps the extension of its URL, so a JPEG page has to be looked up with
    // .jpg.
    EXPECT_EQ(pageFiles(viewer), std::vector<std::string>{cacheName(url("page3.jpg"), ".jpg")});
    ASSERT_EQ(viewer->tableView->numberOfCells(), 1);
    stage::TableViewCell* cell = viewer->tableView->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->getChildrenCount(), 1u);
    // The cell holds the loaded sprite itself, not a copy made for the table.
    EXPECT_EQ(cell->getChildren()[0], viewer->pageSprites->objectAtIndex(0));
}

TEST_F(StaffPageLoadingTest, NewListWhilePageOfTheOldIsOnItsWayIgnoresThatPage) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    const std::string oldPage = url("page2.png");
    const std::vector<std::string> urls = {url("page1.png"), url("page3.png")};
    ResultLog log({{"old", oldPage}, {"page1", urls[0]}, {"page3", urls[1]}});
    ASSERT_TRUE(contentServer().armFault("/pictures/page2.png", "delay:800"));
    viewer->loadStaff({oldPage});
    // Waits until the server has seen the request, so that the old page is really on its way when
    // the new list arrives and not just waiting to be sent.
    ASSERT_TRUE(pumpUntil([] { return requests("page2.png") == 1; }));

    // The new list's first page comes back well after the old one.
    ASSERT_TRUE(contentServer().armFault("/pictures/page1.png", "delay:1600"));
    viewer->loadStaff(urls);
    auto& center = stage::NotificationCenter::getInstance();
    // The observation is dropped within loadStaff(), before the old result can arrive. Otherwise
    // that result could be taken for the first page of the new list.
    EXPECT_FALSE(center.hasObserver(viewer, MD5::md5(oldPage)));
    EXPECT_FALSE(registryHolds(oldPage));
    EXPECT_EQ(viewer->getPageInFlight(), MD5::md5(urls[0]));

    ASSERT_TRUE(passEnds(viewer));
    // The log observes on its own behalf, so it still hears the old page's result although the
    // viewer no longer does.
    ASSERT_TRUE(pumpUntil([&] { return log.lines.size() == 3; }));
    // The delays, 800 against 1600, bring the old result in while page 1 is still pending, which
    // is the moment when a mix-up would happen.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"old request_success", "page1 request_success",
                                                   "page3 request_success"}));
    // One request each: the old result neither restarted the new pass nor moved it on.
    EXPECT_EQ(requests("page1.png"), 1);
    EXPECT_EQ(requests("page3.png"), 1);
    EXPECT_TRUE(tableShown(viewer));
    EXPECT_EQ(pageFiles(viewer),
              (std::vector<std::string>{cacheName(urls[0]), cacheName(urls[1])}));
    EXPECT_TRUE(images->getInfos()->empty());
}

TEST_F(StaffPageLoadingTest, ViewerLeavingWhileAPageDownloadsHearsNothingMore) {
    StaffViewLayer* viewer = addViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->retain();  // to look at it after the scene let it go
    const std::string page = url("page1.png");
    ResultLog log({{"page1", page}});
    ASSERT_TRUE(contentServer().armFault("/pictures/page1.png", "delay:800"));
    viewer->loadStaff({page});
    ASSERT_TRUE(pumpUntil([] { return requests("page1.png") == 1; }));

    viewer->removeFromParent();
    auto& center = stage::NotificationCenter::getInstance();
    EXPECT_FALSE(center.hasObserver(viewer, MD5::md5(page)));
    // removeAllObservers() returns how many it removed, so 0 means that leaving the stage had
    // already cleared them all.
    EXPECT_EQ(center.removeAllObservers(viewer), 0) << "no observation of any kind is left";
    EXPECT_FALSE(registryHolds(page));
    EXPECT_TRUE(viewer->getPageInFlight().empty());

    // Waits for the result to be announced, then runs a few frames more, so that the checks below
    // come after the moment at which a viewer still listening would have reacted.
    ASSERT_TRUE(pumpUntil([&] { return log.lines.size() == 1; }));
    pumpFrames(3);
    EXPECT_EQ(viewer->currentPage, 0);
    EXPECT_EQ(viewer->pageSprites->count(), 0u);
    EXPECT_EQ(statusPicture(viewer), "icon_note_loading.png");
    EXPECT_TRUE(pipa::test::fileExists(cache.file(cacheName(page))))
        << "the transfer itself still finishes into the cache";
    // Balances the retain() above; until here the viewer had to stay alive for its fields to be
    // read.
    viewer->release();
}

// This viewer is never added to the scene, so cleaning up on leaving the stage cannot help:
// letting go of it must itself end the observation and the registry entry.
TEST_F(StaffPageLoadingTest, ViewerLetGoOffStageLeavesNothingBehind) {
    const std::string page = url("page1.png");
    ResultLog log({{"page1", page}});
    StaffViewLayer* viewer = StaffViewLayer::create();
    ASSERT_NE(viewer, nullptr);
    viewer->loadStaff({page});
    // Shows that there was something to clean up; without this the checks after the release could
    // pass for a load that never began.
    EXPECT_TRUE(registryHolds(page));
    // The address serves only as a key for the observer lookup and is not dereferenced after the
    // release.
    void* gone = viewer;
    viewer->release();
    EXPECT_FALSE(stage::NotificationCenter::getInstance().hasObserver(gone, MD5::md5(page)));
    EXPECT_FALSE(registryHolds(page));
    // Lets the transfer finish while the test is still running, so that its result is delivered
    // with the viewer already gone.
    ASSERT_TRUE(pumpUntil([&] { return log.lines.size() == 1; }));
}

}  // namespace
