// The song's road when the content server or the network misbehaves: scores
// that arrive but cannot be read, a server that is not there, score pages that
// fail on the way, favourite requests that fail, and nobody logged in.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/net/content_server.h"
#include "core/net/pf_http_request.h"
#include "core/play/model/song_choice.h"
#include "core/play/main_play_scene.h"
#include "core/score/music_xml_parser.h"
#include "core/staff/staff_view_layer.h"
#include "stage/menu_item.h"
#include "tests/play/song_road_fixture.h"
#include "tests/support/net_test_env.h"
#include "tests/support/request_test_support.h"

namespace {

using pipa::test::contentServer;
using pipa::test::fileExists;
using pipa::test::filesIn;
using pipa::test::pumpUntil;
using pipa::test::Song;

constexpr const char* kLoadFailed = "showToast(\"歌曲加载失败\")";
constexpr const char* kFavouriteFailed = "showToast(\"收藏失败，请检查网络...\")";

// A loopback port that is bound but never listens: connecting is refused.
class RefusingPort {
public:
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

class SongRoadFaultsTest : public pipa::test::SongRoadTest {
protected:
    // The notice and the toast of a song view that ended after a failure.
    void expectEndedAfterFailure(long long courseId) {
        EXPECT_EQ(scene->state().performance().mode, SceneMode::Home);
        EXPECT_TRUE(called(kLoadFailed));
        EXPECT_TRUE(called("cancelSimpleRecommendPW()"));
        EXPECT_TRUE(called(courseId > 0 ? "onBoutiqueCourseEnd()" : "onSongLibPlayEnd()"));
        EXPECT_FALSE(called(courseId > 0 ? "onSongLibPlayEnd()" : "onBoutiqueCourseEnd()"));
        EXPECT_EQ(overlays(), 0);
        EXPECT_FALSE(songStarted());
    }
};

// A score that arrives whole but is no readable score is removed, so that the
// next choice of the song fetches it again, and that one plays.
TEST_F(SongRoadFaultsTest, UnreadableScoresAreRemovedAndFetchedAgainNextTime) {
    struct Case {
        const char* fault;  // empty: a damaged copy is already cached
        long long courseId;
    };
    const Case cases[] = {{"empty", 0}, {"notjson", 5}, {"jpeg", 5}, {"", 0}};
    start();
    cacheScore("999", {60, 62});  // another song's good file stays
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*c.fault ? c.fault : "damaged cache") +
                     (c.courseId > 0 ? " (course)" : ""));
        const long downloads = contentServer().requestCount("/attachment?id=12");
        if (*c.fault) {
            ASSERT_TRUE(contentServer().armFault("/attachment?id=12", c.fault));
        } else {
            dir.write("zither_12.xml", "<?xml version=\"1.0\"?><score-partwise><part");
        }
        host->clearCalls();
        Song song;
        song.courseId = c.courseId;
        choose(song);
        ASSERT_TRUE(
            pumpUntil([&] { return scene->state().performance().mode == SceneMode::Home; }));
        expectEndedAfterFailure(c.courseId);
        EXPECT_EQ(contentServer().requestCount("/attachment?id=12"),
                  downloads + (*c.fault ? 1 : 0));
        EXPECT_FALSE(fileExists(dir.file("zither_12.xml")));
        EXPECT_FALSE(fileExists(dir.file("zither_12.jpg")));
        EXPECT_TRUE(fileExists(dir.file("zither_999.xml")));

        choose(song);
        ASSERT_TRUE(pumpUntil([&] { return songStarted(); }));
        EXPECT_EQ(contentServer().requestCount("/attachment?id=12"),
                  downloads + (*c.fault ? 2 : 1));
        scene->onExitConfirm();
        ASSERT_EQ(std::remove(dir.file("zither_12.xml").c_str()), 0);
    }
}

// A score that the host's chosen performed reading refuses as too long takes
// the road of a score that cannot be read: the toast, back home, the end notice.
TEST_F(SongRoadFaultsTest, ASongTooLongToPerformEndsTheSongViewAsAnUnreadableScore) {
    auto chooseReading = [this](bool performed) {
        jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
        ASSERT_NE(helper, nullptr);
        jmethodID method = env->GetStaticMethodID(helper, "setPerformedReading", "(Z)V");
        ASSERT_NE(method, nullptr);
        env->CallStaticVoidMethod(helper, method, performed ? JNI_TRUE : JNI_FALSE);
        ASSERT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(helper);
    };
    start();
    dir.write("zither_12.xml",
              "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/>"
              "</part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1"
              "</divisions></attributes><note><pitch><step>D</step><octave>4</octave></pitch>"
              "<duration>1</duration></note><barline location=\"right\"><repeat "
              "direction=\"backward\" times=\"200000\"/></barline></measure></part>"
              "</score-partwise>");
    chooseReading(true);
    host->clearCalls();
    choose(Song());
    const bool home =
        pumpUntil([&] { return scene->state().performance().mode == SceneMode::Home; });
    chooseReading(false);
    ASSERT_TRUE(home);
    EXPECT_EQ(MusicXMLParser::getInstance()->getLastOutcome(), ScoreReadOutcome::TooLong);
    expectEndedAfterFailure(0);
}

// Nothing listens where the content server should be: the download fails like
// any other and nothing is written.
TEST_F(SongRoadFaultsTest, AServerThatIsNotThereEndsTheSongView) {
    RefusingPort nowhere;
    ASSERT_GT(nowhere.port(), 0);
    ContentServer::setBaseUrl("http://127.0.0.1:" + std::to_string(nowhere.port()));
    start();
    cacheScore("999", {60, 62});
    Song song;
    song.puId = 1001;
    choose(song);
    ASSERT_TRUE(pumpUntil([&] { return scene->state().performance().mode == SceneMode::Home; }));
    expectEndedAfterFailure(0);
    for (const std::string& name : filesIn(dir.path()))
        EXPECT_TRUE(name.rfind("zither_", 0) != 0 || name == "zither_999.xml") << name;
}

// The score pages come through the host from the content server; whatever goes
// wrong on the way, the viewer shows its failed state and the song plays on.
// (The client's read time-out is 30 s and set at every download, so the server
// that never answers is the "close" fault rather than a long delay.)
TEST_F(SongRoadFaultsTest, ScorePagesThatFailOnTheWayLeaveTheViewerFailed) {
    struct Case {
        long long puId;
        const char* fault;  // empty: none
        bool failed;
    };
    const Case cases[] = {
        {1001, "", false},       {1001, "status:404", true}, {1001, "status:500", true},
        {1001, "notjson", true}, {1001, "empty", true},      {1001, "cut", true},
        {1001, "close", true},   {1002, "", true},  // a record without pages
    };
    start();
    cacheScore("12", {60, 62});
    long long handle = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.puId) + " " + c.fault);
        const std::string path = "/song/pu?puId=" + std::to_string(c.puId);
        if (*c.fault) {
            ASSERT_TRUE(contentServer().armFault(path, c.fault));
        }
        host->script("startGetRequest", std::to_string(++handle));
        Song song;
        song.puId = c.puId;
        choose(song);
        frame();
        ASSERT_TRUE(songStarted());
        ASSERT_NE(scene->state().staffViewLayer(), nullptr);
        EXPECT_EQ(viewerStatus(), "icon_note_loading.png");
        answerPagesFromServer(handle);
        if (c.failed) {
            EXPECT_EQ(viewerStatus(), "icon_note_failed.png");
            EXPECT_TRUE(scene->state().staffViewLayer()->loadFailed);
        } else {
            ASSERT_TRUE(
                pumpUntil([&] { return scene->state().staffViewLayer()->tableView->isVisible(); }));
            EXPECT_EQ(scene->state().staffViewLayer()->pageSprites->count(), 3u);
        }
        EXPECT_TRUE(songStarted()) << "the pages do not stop the song";
        EXPECT_EQ(scene->state().performance().mode, SceneMode::Listening);
        scene->onExitConfirm();
    }
}

// A failed favourite request tells the learner and changes nothing, whichever
// way the failure comes back.
TEST_F(SongRoadFaultsTest, FailedFavouriteRequestsLeaveTheStateAsItWas) {
    enum class Answer { Failed, ErrorCode, NotJson, Empty };
    struct Case {
        int favorite;  // 0: a mark request, 1: an unmark request
        Answer answer;
    };
    const Case cases[] = {{0, Answer::Failed},    {1, Answer::Failed},  {0, Answer::ErrorCode},
                          {1, Answer::ErrorCode}, {0, Answer::NotJson}, {1, Answer::Empty}};
    start();
    long long handle = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE("favourite " + std::to_string(c.favorite) + ", answer " +
                     std::to_string(static_cast<int>(c.answer)));
        startSongWithFavourite(c.favorite);
        host->script("startPostRequest", std::to_string(++handle));
        scene->onStaffViewBtn(MainPlayScene::kFavouriteToggle);
        ASSERT_NE(scene->state().favoriteRequest(), nullptr);
        const std::string url = scene->state().favoriteRequest()->getUrl();
        EXPECT_EQ(url, contentServer().baseUrl() +
                           (c.favorite > 0 ? "/song/unfavorite" : "/song/favorite"));
        const int64_t address = pipa::test::addressOf(*scene->state().favoriteRequest());
        switch (c.answer) {
            case Answer::Failed:
                pipa::test::hostFails(env, address, handle, url, false);
                break;
            case Answer::ErrorCode:
                pipa::test::hostReplies(env, address, handle, url, R"({"errorCode":500})");
                break;
            case Answer::NotJson:
                pipa::test::hostReplies(env, address, handle, url, "<html>busy</html>");
                break;
            case Answer::Empty:
                pipa::test::hostReplies(env, address, handle, url, "");
                break;
        }
        EXPECT_TRUE(called(kFavouriteFailed));
        EXPECT_EQ(scene->state().shownSong()->favorite, c.favorite);
        EXPECT_EQ(favouriteToggle()->getSelectedIndex(), c.favorite > 0 ? 1u : 0u);
        EXPECT_TRUE(favouriteToggle()->isVisible());
        scene->onExitConfirm();
    }
}

// Without a logged-in user the favourite toggle opens the login page and sends
// nothing; a host that cannot say who is logged in counts as nobody.
TEST_F(SongRoadFaultsTest, NobodyLoggedInOpensTheLoginPage) {
    const char* const users[] = {"0", "-1", "-2147483648", "!throw"};
    start();
    for (const char* user : users) {
        SCOPED_TRACE(user);
        startSongWithFavourite(1);
        host->script("getUserId", user);
        scene->onStaffViewBtn(MainPlayScene::kFavouriteToggle);
        // The sounds stop before the host's login page opens over the scene.
        EXPECT_EQ(callsNamed({"pauseSoundAll", "transToLogin"}),
                  (std::vector<std::string>{"pauseSoundAll()", "transToLogin()"}));
        EXPECT_TRUE(takeCalls("startPostRequest").empty());
        EXPECT_EQ(scene->state().favoriteRequest(), nullptr);
        EXPECT_FALSE(scene->state().performance().isAutoPlaying);
        EXPECT_TRUE(favouriteToggle()->isVisible());
        EXPECT_EQ(favouriteToggle()->getSelectedIndex(), 0u);
        EXPECT_EQ(scene->state().shownSong()->favorite, 1)
            << "only a server reply changes the state";
        scene->onExitConfirm();
        host->script("getUserId", "7");
    }
}

// Answers about the song shown before arrive after the next one was chosen:
// its pages and its favourite state stay the next song's own.
TEST_F(SongRoadFaultsTest, LateRepliesAboutThePreviousSongChangeNothingOfTheNext) {
    start();
    cacheScore("12", {60, 62});
    cacheScore("13", {64, 65});
    host->script("startGetRequest", "301");
    host->script("startPostRequest", "311");
    Song first;
    first.puId = 1001;
    choose(first);
    frame();
    ASSERT_TRUE(songStarted());
    scene->onStaffViewBtn(MainPlayScene::kFavouriteToggle);
    ASSERT_NE(scene->state().staffRequest(), nullptr);
    ASSERT_NE(scene->state().favoriteRequest(), nullptr);
    const int64_t pages = pipa::test::addressOf(*scene->state().staffRequest());
    const std::string pagesUrl = scene->state().staffRequest()->getUrl();
    const int64_t favourite = pipa::test::addressOf(*scene->state().favoriteRequest());
    const std::string favouriteUrl = scene->state().favoriteRequest()->getUrl();
    std::string pagesReply;
    ASSERT_TRUE(contentServer().get("/song/pu?puId=1001", pagesReply));

    Song second;  // chosen from the library while the first is shown
    second.songId = 43;
    second.digitalAudio = "13";
    choose(second);
    frame();
    ASSERT_TRUE(songStarted());
    ASSERT_EQ(scene->state().shownSong()->songId, 43);
    ASSERT_EQ(viewerStatus(), "icon_note_without.png");
    host->clearCalls();

    pipa::test::hostReplies(env, pages, 301, pagesUrl, pagesReply);
    pipa::test::hostReplies(env, favourite, 311, favouriteUrl, R"({"errorCode":0})");
    pipa::test::pumpFrames(5);
    EXPECT_EQ(viewerStatus(), "icon_note_without.png");
    EXPECT_EQ(scene->state().staffViewLayer()->pageCount, 0);
    EXPECT_EQ(scene->state().shownSong()->favorite, 0);
    EXPECT_EQ(favouriteToggle()->getSelectedIndex(), 0u);
    EXPECT_FALSE(called("showToast(\"收藏成功\")"));
}

}  // namespace
