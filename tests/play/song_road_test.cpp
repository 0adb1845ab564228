// The road of a chosen song, with the real Java host and the loopback content
// server: selection, overlay, score pages, download, the wait for the technique
// samples, reading and the first strike; the failures and the favourites.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ui/loading_layer2.h"
#include "core/net/content_server.h"
#include "core/net/pf_http_request.h"
#include "core/play/model/song_choice.h"
#include "core/play/main_play_scene.h"
#include "core/staff/staff_view_layer.h"
#include "stage/director.h"
#include "stage/http_client.h"
#include "stage/label.h"
#include "stage/menu_item.h"
#include "stage/notification_center.h"
#include "stage/string_object.h"
#include "stage/user_default.h"
#include "tests/play/play_scene_fixture.h"
#include "tests/play/song_road_fixture.h"
#include "tests/support/net_test_env.h"
#include "tests/support/request_test_support.h"

namespace {

using pipa::test::contentServer;
using pipa::test::fileExists;
using pipa::test::pumpUntil;

using pipa::test::Song;
using pipa::test::SongRoadTest;

// Nothing is cached for id 12, so the score really travels from the content server. That takes an
// unknown number of frames, hence pumpUntil. The checks after it run with no further frame, which
// proves that the start happens in the very frame that sets attachmentPath.
TEST_F(SongRoadTest, ASongWithoutPagesStartsInTheFirstFrameAfterItsDownload) {
    start();
    choose(Song{});
    EXPECT_EQ(scene->state().performance().mode, SceneMode::Listening);
    EXPECT_EQ(overlays(), 1) << "loadSong and getAttachmend share one overlay";
    ASSERT_NE(scene->state().staffViewLayer(), nullptr);
    EXPECT_EQ(scene->getChildByTag(MainPlayScene::kTagStaffView), scene->state().staffViewLayer());
    EXPECT_EQ(scene->state().attachmentFileName(), "zither_12.xml");
    EXPECT_TRUE(takeCalls("startGetRequest").empty()) << "puId 0 asks for no pages";

    // The frame that hands over the download also finds the samples complete.
    ASSERT_TRUE(pumpUntil([&] { return !scene->state().attachmentPath().empty(); }));
    EXPECT_TRUE(songStarted());
    EXPECT_EQ(overlays(), 0);
    // Nine notes is the length of the server's own score, which tells it apart from the shorter
    // scores the other tests cache.
    EXPECT_EQ(scene->state().performance().notes()->count(), 9u);
    ASSERT_TRUE(scene->state().shownSong().has_value());
    EXPECT_EQ(scene->state().shownSong()->songId, 42);
    EXPECT_TRUE(scene->state().staffViewLayer()->favouriteButton->isVisible());
    EXPECT_TRUE(called("handleSimpleRecommendPW(\"SONG\", 42)"));
    EXPECT_EQ(contentServer().requestCount("/attachment?id=12"), 1);
}

// The score is cached, so the samples are all the song waits for. The scripted answers are used
// one per frame: 40, then 99, then a throwing call, which has to read as 0% and not as finished.
TEST_F(SongRoadTest, WithoutTheHostsOverallProgressTheSongWaitsShowingZero) {
    host->script("getSoundLoadingProgressAll", std::vector<std::string>{"40", "99", "!throw"});
    cacheScore("12", {60, 62});
    start();
    choose(Song{});
    const std::vector<std::string> texts = {
        "请稍后，高级技法加载中 40%", "请稍后，高级技法加载中 99%", "请稍后，高级技法加载中 0%"};
    for (const std::string& expected : texts) {
        frame();
        // Looked up each frame: a removed overlay is gone, not a pointer to read.
        auto* overlay = dynamic_cast<LoadingLayer2*>(scene->getChildByTag(5000));
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getContentLabel()->getString(), expected);
    }
    // Many more frames without a usable progress value must still not start the song.
    frames(30);
    EXPECT_FALSE(songStarted());

    scene->showSkillLoading();  // the overlay is up: no second one, no second check
    EXPECT_EQ(overlays(), 1);
    EXPECT_FALSE(scene->isScheduled("isSkillLoaded"));
}

// The host asks for the technique-loading progress: the overlay counts up and
// goes once the samples are in, with one toast.
TEST_F(SongRoadTest, TechniqueLoadingShowsItsProgressThenGoesWithAToast) {
    host->script("getSoundLoadingProgressAll", std::vector<std::string>{"40", "99", "100"});
    start();
    scene->showSkillLoading();
    EXPECT_EQ(overlays(), 1);
    for (const char* expected : {"请稍后，高级技法加载中 40%", "请稍后，高级技法加载中 99%"}) {
        frame();
        auto* overlay = dynamic_cast<LoadingLayer2*>(scene->getChildByTag(5000));
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getContentLabel()->getString(), expected);
    }
    // At 99% the toast must not have appeared yet; the next frame reads 100 and removes the
    // overlay.
    EXPECT_TRUE(takeCalls("showToast").empty());
    frame();
    EXPECT_EQ(overlays(), 0);
    // The extra frames would expose a repeated toast, since the comparison below accepts exactly
    // one.
    frames(5);
    EXPECT_EQ(takeCalls("showToast"),
              std::vector<std::string>{"showToast(\"高级技法加载完成，请尽情演奏吧~\")"});
    EXPECT_FALSE(scene->isScheduled("isSkillLoaded"));
}

// A song still waiting for the samples when the next is chosen gives way to it,
// also when the next one fails: nothing starts on the home screen afterwards.
TEST_F(SongRoadTest, ASongWaitingForTheSamplesGivesWayToTheNextChoice) {
    // At 50% the first song stays in its waiting state even though its score is cached.
    host->script("getSoundLoadingProgressAll", "50");
    cacheScore("12", {60, 62});
    start();
    choose(Song{});
    frame();
    ASSERT_EQ(scene->state().attachmentPath(), "zither_12.xml")
        << "downloaded, waiting for the samples";
    // Armed before the choice, because choosing starts the download. Id 13 has no cached score, so
    // the second song has to go to the server and fails there.
    ASSERT_TRUE(contentServer().armFault("/attachment?id=13", "status:404"));
    Song second;
    second.songId = 43;
    second.digitalAudio = "13";
    choose(second);
    ASSERT_TRUE(pumpUntil([&] { return scene->state().performance().mode == SceneMode::Home; }));
    host->clearCalls();

    // The samples are now complete. Had the first song's wait survived the second choice, it would
    // start within these frames.
    host->script("getSoundLoadingProgressAll", "100");
    frames(5);
    EXPECT_EQ(scene->state().performance().mode, SceneMode::Home);
    EXPECT_FALSE(songStarted());
    EXPECT_TRUE(takeCalls("handleSimpleRecommendPW").empty());
}

// Practice needs every key inside 57 to 81, both ends included: {57, 81} passes, while 56 or 82
// alone rules it out. The favourite button needs a nonzero songId and no course.
TEST_F(SongRoadTest, PracticeStaysOfferedOnlyForKeys57To81AndCoursesHideTheFavourite) {
    struct Case {
        std::vector<int> keys;
        long long courseId;
        long long songId;
        bool practice, favourite;
    };
    const Case cases[] = {
        {{57, 81}, 0, 42, true, true},  {{56, 70}, 0, 42, false, true},
        {{60, 82}, 0, 42, false, true}, {{60, 70}, 5, 42, true, false},
        {{60, 70}, 0, 0, true, false},
    };
    start();
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("keys " + std::to_string(c.keys.front()) + ".." +
                     std::to_string(c.keys.back()) + " course " + std::to_string(c.courseId));
        Song song;
        // Ids run from 101 to 105, so no case can pick up the cached score of the one before.
        song.digitalAudio = std::to_string(++id);
        song.courseId = c.courseId;
        song.songId = c.songId;
        cacheScore(song.digitalAudio, c.keys);
        // Without this, a recommendation recorded for an earlier case would satisfy the check of
        // the last one, whose songId is 0 and which expects none.
        host->clearCalls();
        choose(song);
        frame();
        ASSERT_TRUE(songStarted());
        EXPECT_EQ(scene->state().staffViewLayer()->practiceButton->isVisible(), c.practice);
        EXPECT_EQ(scene->state().staffViewLayer()->favouriteButton->isVisible(), c.favourite);
        EXPECT_EQ(called("handleSimpleRecommendPW(\"SONG\", 42)"), c.songId == 42);
        scene->onExitConfirm();  // back home, ready for the next choice
    }
}

// Whether the server answers with an error status, cuts the body, sends a picture or closes the
// connection, the result is the same: home screen, notice, no overlay and no file left for id 12.
TEST_F(SongRoadTest, FailedDownloadsEndTheSongViewWithTheirNotice) {
    struct Case {
        const char* fault;
        long long courseId;
    };
    // The last case repeats the 404 with a course, which changes the end call the host receives.
    const Case cases[] = {{"status:404", 0}, {"status:500", 0}, {"cut", 0},
                          {"jpeg", 0},       {"close", 0},      {"status:404", 5}};
    start();
    cacheScore("999", {60, 62});  // another song's good file stays
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.courseId > 0 ? " (course)" : ""));
        // The fault is armed anew for each case, before choose starts the download it is meant to
        // hit.
        ASSERT_TRUE(contentServer().armFault("/attachment?id=12", c.fault));
        host->clearCalls();
        Song song;
        song.courseId = c.courseId;
        choose(song);
        ASSERT_TRUE(
            pumpUntil([&] { return scene->state().performance().mode == SceneMode::Home; }));
        EXPECT_TRUE(called("showToast(\"歌曲加载失败\")"));
        EXPECT_TRUE(called(c.courseId > 0 ? "onBoutiqueCourseEnd()" : "onSongLibPlayEnd()"));
        EXPECT_TRUE(called("cancelSimpleRecommendPW()"));
        EXPECT_EQ(overlays(), 0);
        EXPECT_FALSE(songStarted());
        // A leftover score would also let the next case start from the cache and never reach its
        // fault.
        EXPECT_FALSE(fileExists(dir.file("zither_12.xml")));
        EXPECT_FALSE(fileExists(dir.file("zither_12.jpg"))) << "the damaged file is removed";
    }
    EXPECT_TRUE(fileExists(dir.file("zither_999.xml")));
}

// The test plays the host's part by hand: it fetches the pages reply from the content server and
// delivers it to the scene's request. The score itself is cached, so the pages are the part under
// test.
TEST_F(SongRoadTest, ScorePagesReplyFeedsTheViewerAndIsStoredUnderItsUrl) {
    start();
    Song song;
    song.puId = 1001;
    cacheScore("12", {60, 62});
    choose(song);
    const std::string url = contentServer().baseUrl() + "/song/pu?puId=1001";
    ASSERT_NE(scene->state().staffRequest(), nullptr);
    EXPECT_EQ(scene->state().staffRequest()->getUrl(), url);
    std::string reply;
    ASSERT_TRUE(contentServer().get("/song/pu?puId=1001", reply));
    pipa::test::hostReplies(env, pipa::test::addressOf(*scene->state().staffRequest()), 1, url,
                            reply);
    // The reply text is kept in UserDefault with the full request URL as its key.
    EXPECT_FALSE(stage::UserDefault::getInstance().getStringForKey(url).empty());
    // The table appears some frames after the reply, so its visibility is awaited before the three
    // pages are counted.
    ASSERT_TRUE(pumpUntil([&] { return scene->state().staffViewLayer()->tableView->isVisible(); }));
    EXPECT_EQ(scene->state().staffViewLayer()->pageSprites->count(), 3u);

    // Replies that do not list pages put the viewer in its failed state.
    struct Case {
        const char* body;
        bool stored;
    };
    // `stored` stands for two results. An errorCode of 0 or "0" gets the reply stored, and as it
    // lists no pages the viewer also fails. With errorCode null or absent, or an array at the top,
    // the reply is not stored and loadFailed stays false, even where imgs has an entry.
    const Case cases[] = {{R"({"errorCode":0,"pu":{"imgs":[]}})", true},
                          {R"({"errorCode":"0","pu":[]})", true},
                          {R"({"errorCode":0})", true},
                          {R"({"errorCode":null,"pu":{"imgs":["x"]}})", false},
                          {R"({"pu":{"imgs":["x"]}})", false},
                          {R"([1,2])", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Clears what the previous reply left behind, so that both checks speak for this reply
        // alone.
        stage::UserDefault::getInstance().setStringForKey(url, "");
        scene->state().staffViewLayer()->loadStatus(0);
        scene->state().staffViewLayer()->loadFailed = false;
        pipa::test::hostReplies(env, pipa::test::addressOf(*scene->state().staffRequest()), 1, url,
                                c.body);
        EXPECT_EQ(scene->state().staffViewLayer()->loadFailed, c.stored);
        EXPECT_EQ(!stage::UserDefault::getInstance().getStringForKey(url).empty(), c.stored);
    }
    // The last case left loadFailed false, so the true value below can come only from this failed
    // request.
    pipa::test::hostFails(env, pipa::test::addressOf(*scene->state().staffRequest()), 1, url);
    EXPECT_TRUE(scene->state().staffViewLayer()->loadFailed);
}

// Follows the toggle through a refused mark, a successful mark, an unmark and a press with nobody
// logged in. The song's favourite value changes when the server's reply reports success, not when
// the button is pressed.
TEST_F(SongRoadTest, FavouriteMarksAndUnmarksThroughTheServerReply) {
    start();
    Song song;
    cacheScore("12", {60, 62});
    choose(song);
    frame();
    ASSERT_TRUE(songStarted());
    host->clearCalls();

    // Button 4 is the favourite button. The song is not marked yet, so the press posts to the mark
    // URL; once marked, the same press posts to the unmark URL.
    scene->onStaffViewBtn(4);
    const std::string mark = contentServer().baseUrl() + "/song/favorite";
    const std::string unmark = contentServer().baseUrl() + "/song/unfavorite";
    ASSERT_NE(scene->state().favoriteRequest(), nullptr);
    EXPECT_EQ(scene->state().favoriteRequest()->getUrl(), mark);
    // The recorded call holds the request's address, the URL, an empty text and the JSON body, in
    // which the ids are numbers and the quotes are not escaped.
    EXPECT_TRUE(called("startPostRequest(" +
                       std::to_string(pipa::test::addressOf(*scene->state().favoriteRequest())) +
                       ", \"" + mark + R"(", "", "{\"userId\":7,\"songId\":42}"))"));
    EXPECT_TRUE(called("onUmengEvent(\"SongsSubscribe\", \"42.Moon\")"));
    auto reply = [&](const std::string& url, const std::string& body) {
        pipa::test::hostReplies(env, pipa::test::addressOf(*scene->state().favoriteRequest()), 11,
                                url, body);
    };
    // A nonzero errorCode is a refusal: it shows the failure toast and leaves favorite at 0. The
    // same request then takes the successful reply.
    reply(mark, R"({"errorCode":3})");
    EXPECT_TRUE(called("showToast(\"收藏失败，请检查网络...\")"));
    EXPECT_EQ(scene->state().shownSong()->favorite, 0);
    reply(mark, R"({"errorCode":0})");
    EXPECT_TRUE(called("showToast(\"收藏成功\")"));
    EXPECT_EQ(scene->state().shownSong()->favorite, 1);
    EXPECT_EQ(favouriteToggle()->getSelectedIndex(), 1u);

    // Drops the subscribe event recorded for the mark, so that its absence can be checked for the
    // unmark.
    host->clearCalls();
    scene->onStaffViewBtn(4);
    EXPECT_EQ(scene->state().favoriteRequest()->getUrl(), unmark);
    EXPECT_FALSE(called("onUmengEvent(\"SongsSubscribe\", \"42.Moon\")"));
    // Handle 12 is the second answer scripted for startPostRequest.
    pipa::test::hostReplies(env, pipa::test::addressOf(*scene->state().favoriteRequest()), 12,
                            unmark, R"({"errorCode":0})");
    EXPECT_TRUE(called("showToast(\"已取消收藏\")"));
    EXPECT_EQ(scene->state().shownSong()->favorite, 0);
    EXPECT_EQ(favouriteToggle()->getSelectedIndex(), 0u);

    host->script("getUserId", "0");  // nobody logged in: the login page, nothing sent
    host->clearCalls();
    scene->onStaffViewBtn(4);
    EXPECT_TRUE(called("transToLogin()"));
    EXPECT_TRUE(takeCalls("startPostRequest").empty());
    // Sending the user to the login page also stops the automatic playing.
    EXPECT_FALSE(scene->state().performance().isAutoPlaying);
}

// The first song's download is held back while the second is cached, so the later choice overtakes
// the earlier one. The second score has 4 notes and the server's score for id 12 has 9, so a late
// takeover would show in the count.
TEST_F(SongRoadTest, OnlyTheLatestChoicePlaysWhenAnEarlierDownloadIsLate) {
    start();
    ASSERT_TRUE(contentServer().armFault("/attachment?id=12", "delay:600"));
    Song first;
    choose(first);
    Song second;
    second.digitalAudio = "777";
    cacheScore("777", {60, 62, 64, 65});
    choose(second);
    frame();
    ASSERT_TRUE(songStarted());
    EXPECT_EQ(scene->state().performance().notes()->count(), 4u);
    // The first download lands later: it is kept for next time and starts nothing.
    ASSERT_TRUE(pumpUntil([&] { return fileExists(dir.file("zither_12.xml")); }));
    // Gives a late start the frames it would need to show itself after the file has landed.
    pipa::test::pumpFrames(10);
    EXPECT_EQ(scene->state().performance().notes()->count(), 4u);
    EXPECT_EQ(scene->state().attachmentPath(), "zither_777.xml");
}

// Page request, favourite post and delayed download are all open when the scene goes. Most of the
// test lies in running the late answers without a crash; the one result checked afterwards is that
// the file still arrives.
TEST_F(SongRoadTest, DestroyingTheSceneWithEverythingInFlightTouchesNoFreedMemory) {
    start();
    ASSERT_TRUE(contentServer().armFault("/attachment?id=12", "delay:300"));
    Song song;
    song.puId = 1001;
    choose(song);
    scene->onStaffViewBtn(4);
    // The address has to be read now, because the scene cannot be asked for it once it is gone.
    const int64_t staff = pipa::test::addressOf(*scene->state().staffRequest());
    const std::string url = contentServer().baseUrl() + "/song/pu?puId=1001";
    stage::Director::getInstance()->end();  // the scene goes with the director's end
    // The fixture's pointer would otherwise dangle.
    scene = nullptr;
    // Answers a request that went with the scene, so the native side has to recognise the old
    // address and ignore it.
    pipa::test::hostReplies(env, staff, 1, url, R"({"errorCode":0,"pu":{"imgs":["a"]}})");
    ASSERT_TRUE(pumpUntil([&] { return fileExists(dir.file("zither_12.xml")); }));
    // Runs whatever the finished download still has queued for the main loop.
    pipa::test::pumpFrames(5);
}

// The choice can also arrive as a notification whose dictionary holds texts, so "42" must become
// the number 42 and favorite "1" must select the toggle. The message names no course.
TEST_F(SongRoadTest, TheLibraryMessageCarriesTheSameChoice) {
    start();
    cacheScore("31", {60, 62, 64});
    auto* message = stage::StringDictionary::create();
    message->setValue("idSong", "42");
    message->setValue("digital_audio", "31");
    message->setValue("pu_id", "0");
    message->setValue("favorite", "1");
    message->setValue("name", "Moon");
    stage::NotificationCenter::getInstance().postNotification("onSongLibSelected", message);
    frame();
    ASSERT_TRUE(songStarted());
    EXPECT_EQ(scene->state().chosenSong().songId, 42);
    EXPECT_EQ(favouriteToggle()->getSelectedIndex(), 1u);

    // Not a dictionary of texts: nothing is chosen.
    scene->onExitConfirm();
    stage::NotificationCenter::getInstance().postNotification("onSongLibSelected",
                                                              stage::StringObject::create("x"));
    EXPECT_EQ(scene->state().performance().mode, SceneMode::Home);
}

}  // namespace
