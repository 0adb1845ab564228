// The song's road fed with bad input: host arguments with empty, huge, broken or
// path-like texts and ids at the ends of their range, library messages with
// missing or malformed values, and server replies of every wrong shape. Each
// ends in a clear outcome: the song plays, or the failure path runs, and nothing
// is written outside the writable directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/net/pf_http_request.h"
#include "core/play/model/song_choice.h"
#include "core/play/main_play_scene.h"
#include "core/staff/staff_view_layer.h"
#include "stage/array.h"
#include "stage/log.h"
#include "stage/menu_item.h"
#include "stage/notification_center.h"
#include "stage/string_object.h"
#include "stage/user_default.h"
#include "tests/play/song_road_fixture.h"
#include "tests/support/net_test_env.h"
#include "tests/support/request_test_support.h"

namespace {

using pipa::test::contentServer;
using pipa::test::filesIn;
using pipa::test::pumpFrames;
using pipa::test::pumpUntil;

constexpr const char* kLoadFailed = "showToast(\"歌曲加载失败\")";

// The native callback's arguments as Java holds them (UTF-16, lone surrogates
// and NUL included); `nullTexts` passes null for every text but the score id.
struct HostChoice {
    int64_t songId = 42;
    std::u16string digitalAudio = u"12";
    int64_t puId = 0;
    int64_t courseId = 0;
    int32_t favorite = 0;
    std::u16string name = u"Moon";
    bool nullTexts = false;
};

class SongRoadBadInputTest : public pipa::test::SongRoadTest {
protected:
    void SetUp() override {
        SongRoadTest::SetUp();
        stage::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        stage::setLogSink({});
        SongRoadTest::TearDown();
    }
    void chooseRaw(const HostChoice& c) {
        jclass helper = nullptr;
        jmethodID method = songLibSelected(helper);
        ASSERT_NE(method, nullptr);
        std::vector<jstring> texts;
        auto text = [&](const std::u16string& t) {
            texts.push_back(env->NewString(reinterpret_cast<const jchar*>(t.data()),
                                           static_cast<jsize>(t.size())));
            return texts.back();
        };
        jstring other = c.nullTexts ? nullptr : text(u"");
        env->CallStaticVoidMethod(
            helper, method, static_cast<jlong>(c.songId), text(c.digitalAudio),
            static_cast<jlong>(c.puId), static_cast<jlong>(c.courseId), 0.0f, c.favorite, 0, 0, 0,
            0, c.nullTexts ? nullptr : text(c.name), other, other, other, other, other);
        ASSERT_FALSE(env->ExceptionCheck());
        for (jstring t : texts) env->DeleteLocalRef(t);
        env->DeleteLocalRef(helper);
    }
    void post(stage::Ref* message) {
        stage::NotificationCenter::getInstance().postNotification("onSongLibSelected", message);
    }
    int logged(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : logLines) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> scoreFiles() const {
        std::vector<std::string> names;
        for (const std::string& name : filesIn(dir.path())) {
            if (name.rfind("zither_", 0) == 0)
                names.push_back(name);
        }
        return names;
    }
    void expectFailurePath() {
        EXPECT_EQ(scene->state().performance().mode, SceneMode::Home);
        EXPECT_TRUE(called(kLoadFailed));
        EXPECT_TRUE(called("onSongLibPlayEnd()"));
        EXPECT_EQ(overlays(), 0);
        EXPECT_FALSE(songStarted());
    }

    std::vector<std::string> logLines;
};

std::u16string lone(char16_t surrogate) {
    return std::u16string(1, surrogate);
}

// Entries of a folder whose name starts with `prefix`.
std::vector<std::string> entriesStarting(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& name : filesIn(folder)) {
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

std::string parentOf(const std::string& folder) {
    const std::string trimmed = folder.substr(0, folder.find_last_not_of('/') + 1);
    return trimmed.substr(0, trimmed.find_last_of('/') + 1);
}

// Attachment ids that are no usable file name end the song view. Even with a
// server that answers every download with a picture, names that would leave the
// cache never reach it, and no file stays in the cache, beside it or in the
// working directory.
TEST_F(SongRoadBadInputTest, AttachmentIdsThatAreNoFileNameEndTheSongView) {
    struct Case {
        const char* label;
        std::u16string digitalAudio;
        const char* logged;  // the log line that tells what happened
        long downloads;      // requests that reached the server
    };
    const std::string escape = "pipa-escape-" + std::to_string(::getpid());
    const std::u16string escape16(escape.begin(), escape.end());
    const char* const kRefused = "AttachmentEngine: refusing the file name";
    const char* const kUnread = "score not read";
    const Case cases[] = {
        {"empty", u"", kUnread, 1},
        // Far longer than a file name may be: refused before anything is sent.
        {"1 MB", std::u16string(1u << 20, u'1'), kRefused, 0},
        {"lone surrogates", lone(0xDC00) + u"12" + lone(0xD800), kUnread, 1},
        {"up and out", u"/../../" + escape16, kRefused, 0},
        {"backslashes", u"\\..\\..\\" + escape16, kRefused, 0},
        {"NUL inside", u"777" + std::u16string(1, u'\0'), kRefused, 0},
    };
    // A way out through a folder of the cache, had the name been taken as a path.
    ASSERT_EQ(::mkdir(dir.file("zither_").c_str(), 0700), 0);
    const std::string cwd = [] {
        char buffer[4096];
        return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) + "/" : "";
    }();
    ASSERT_FALSE(cwd.empty());
    ASSERT_TRUE(contentServer().armFault("/attachment", "jpeg", 100));
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host->clearCalls();
        logLines.clear();
        const long downloads = contentServer().requestCount("/attachment");
        HostChoice choice;
        choice.digitalAudio = c.digitalAudio;
        chooseRaw(choice);
        ASSERT_TRUE(
            pumpUntil([&] { return scene->state().performance().mode == SceneMode::Home; }));
        expectFailurePath();
        EXPECT_EQ(contentServer().requestCount("/attachment"), downloads + c.downloads);
        EXPECT_EQ(logged(c.logged), 1);
        EXPECT_EQ(scoreFiles(), std::vector<std::string>{"zither_"}) << "only the folder";
        EXPECT_TRUE(filesIn(dir.file("zither_")).empty());
        EXPECT_TRUE(entriesStarting(parentOf(dir.path()), escape).empty());
        EXPECT_TRUE(entriesStarting(cwd, escape).empty());
        EXPECT_TRUE(entriesStarting(cwd, "zither_").empty());
    }
    ::rmdir(dir.file("zither_").c_str());
}

// Broken, huge or missing texts elsewhere do not stop the song; they reach the
// host again as valid text (a lone surrogate as U+FFFD).
TEST_F(SongRoadBadInputTest, BrokenOrHugeSongNamesStillPlay) {
    struct Case {
        const char* label;
        std::u16string name;
        bool nullTexts;
        std::string event;  // the favourite's analytics value, as the host saw it
    };
    const Case cases[] = {
        {"lone surrogates", u"a" + lone(0xDC00) + u"b" + lone(0xD800), false,
         "42.a\\ufffdb\\ufffd"},
        {"1 MB", std::u16string(1u << 20, u'x'), false, "42." + std::string(1u << 20, 'x')},
        {"null texts", u"", true, "42."},
    };
    start();
    cacheScore("12", {60, 62});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HostChoice choice;
        choice.name = c.name;
        choice.nullTexts = c.nullTexts;
        chooseRaw(choice);
        frame();
        ASSERT_TRUE(songStarted());
        host->clearCalls();
        scene->onStaffViewBtn(MainPlayScene::kFavouriteToggle);
        const std::string event = "onUmengEvent(\"SongsSubscribe\", \"" + c.event + "\")";
        auto calls = host->escapedCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), event), calls.end());
        scene->onExitConfirm();
    }
}

// Ids at the ends of the 64-bit range and of the wrong sign: the song plays,
// the favourite toggle shows only for a library song with an id the server's
// requests can carry, and the end notice follows the course id's sign.
TEST_F(SongRoadBadInputTest, IdsAtTheEndsOfTheirRange) {
    struct Case {
        int64_t songId, puId, courseId;
        int32_t favorite;
        bool toggle;
        unsigned toggleIndex;
        const char* recommended;  // the id of the recommendation call; null for none
        const char* pagesQuery;   // the score pages' query; null for no request
    };
    const Case cases[] = {
        {-1, 0, 0, 0, false, 0, nullptr, nullptr},
        {INT64_MIN, 0, 0, 0, false, 0, nullptr, nullptr},
        {INT64_MAX, 0, 0, 0, false, 0, nullptr, nullptr},
        {INT32_MAX, 0, 0, 0, true, 0, "2147483647", nullptr},
        {int64_t{INT32_MAX} + 1, 0, 0, 0, false, 0, nullptr, nullptr},
        {42, -5, 0, 0, true, 0, "42", "puId=-5"},
        {42, INT64_MAX, 0, 0, true, 0, "42", "puId=9223372036854775807"},
        {42, INT64_MIN, 0, 0, true, 0, "42", "puId=-9223372036854775808"},
        {42, 0, -3, 0, true, 0, "42", nullptr},
        {42, 0, INT64_MIN, 0, true, 0, "42", nullptr},
        {42, 0, INT64_MAX, 0, false, 0, "42", nullptr},
        {42, 0, 0, 7, true, 1, "42", nullptr},
        {42, 0, 0, INT32_MIN, true, 0, "42", nullptr},
    };
    start();
    cacheScore("12", {60, 62});
    long long handle = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE("song " + std::to_string(c.songId) + " pages " + std::to_string(c.puId) +
                     " course " + std::to_string(c.courseId) + " favourite " +
                     std::to_string(c.favorite));
        host->clearCalls();
        host->script("startGetRequest", std::to_string(++handle));
        HostChoice choice;
        choice.songId = c.songId;
        choice.puId = c.puId;
        choice.courseId = c.courseId;
        choice.favorite = c.favorite;
        chooseRaw(choice);
        frame();
        ASSERT_TRUE(songStarted());
        EXPECT_EQ(favouriteToggle()->isVisible(), c.toggle);
        if (c.toggle) {
            EXPECT_EQ(favouriteToggle()->getSelectedIndex(), c.toggleIndex);
        }
        std::vector<std::string> recommendations;
        if (c.recommended != nullptr)
            recommendations.push_back("handleSimpleRecommendPW(\"SONG\", " +
                                      std::string(c.recommended) + ")");
        EXPECT_EQ(takeCalls("handleSimpleRecommendPW"), recommendations);
        if (c.pagesQuery != nullptr) {
            ASSERT_NE(scene->state().staffRequest(), nullptr);
            const std::string url =
                contentServer().baseUrl() + "/song/pu?" + std::string(c.pagesQuery);
            EXPECT_EQ(scene->state().staffRequest()->getUrl(), url);
            // The server knows no such pages and says so; the viewer is not told.
            answerPagesFromServer(handle);
            EXPECT_EQ(viewerStatus(), "icon_note_loading.png");
            EXPECT_TRUE(stage::UserDefault::getInstance().getStringForKey(url).empty());
        } else {
            EXPECT_EQ(scene->state().staffRequest(), nullptr);
            EXPECT_EQ(viewerStatus(), "icon_note_without.png");
        }
        scene->onExitConfirm();
        EXPECT_TRUE(called(c.courseId > 0 ? "onBoutiqueCourseEnd()" : "onSongLibPlayEnd()"));
    }
}

// The library's message: values that are missing or no numbers read as 0 (an
// empty text for the score id, which then fails); numbers past the range stop
// at its end. Objects that are no dictionary of texts choose nothing.
TEST_F(SongRoadBadInputTest, LibraryMessagesWithMissingOrMalformedValues) {
    using Values = std::vector<std::pair<std::string, std::string>>;
    struct Read {
        int64_t songId, puId, courseId;
        int favorite;
    };
    struct Case {
        Values values;
        Read read;
        bool plays;
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0}, false},
        {{{"digital_audio", "12"},
          {"idSong", "abc"},
          {"pu_id", "-5"},
          {"boutiqueCourseId", "x"},
          {"favorite", "yes"}},
         {0, 0, 0, 0},
         true},
        {{{"digital_audio", "12"},
          {"idSong", "99999999999999999999"},
          {"pu_id", "18446744073709551616"},
          {"boutiqueCourseId", " 5"},
          {"favorite", "99999999999"}},
         {INT64_MAX, INT64_MAX, 5, INT32_MAX},
         true},
        {{{"digital_audio", "12"},
          {"idSong", "+7 songs"},
          {"pu_id", ""},
          {"favorite", "-1.9"},
          {"name", "\xff\xfe\xe7\x90"}},
         {7, 0, 0, -1},
         true},
    };
    start();
    cacheScore("12", {60, 62});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.values.size()) + " values, song " +
                     std::to_string(c.read.songId));
        host->clearCalls();
        auto* message = stage::StringDictionary::create();
        for (const auto& [key, value] : c.values) message->setValue(key, value);
        post(message);
        EXPECT_EQ(scene->state().chosenSong().songId, c.read.songId);
        EXPECT_EQ(scene->state().chosenSong().puId, c.read.puId);
        EXPECT_EQ(scene->state().chosenSong().courseId, c.read.courseId);
        EXPECT_EQ(scene->state().chosenSong().favorite, c.read.favorite);
        if (c.plays) {
            frame();
            EXPECT_TRUE(songStarted());
            scene->onExitConfirm();
        } else {
            ASSERT_TRUE(
                pumpUntil([&] { return scene->state().performance().mode == SceneMode::Home; }));
            expectFailurePath();
        }
    }

    host->clearCalls();
    logLines.clear();
    post(nullptr);
    post(stage::Array::create());
    post(stage::StringObject::create("idSong=42"));
    EXPECT_EQ(logged("onSongLibSelected: the message carries no dictionary of texts"), 3);
    EXPECT_EQ(scene->state().performance().mode, SceneMode::Home);
    EXPECT_TRUE(host->calls().empty());
}

// Score-pages replies of every wrong shape, served by the content server:
// replies that are no object or carry no success are ignored (the viewer keeps
// waiting, nothing is stored); successes without a usable page list, or whose
// pages cannot all be shown, end in the viewer's failed state.
TEST_F(SongRoadBadInputTest, ScorePagesRepliesOfEveryWrongShape) {
    enum class Outcome { Ignored, Failed, FailedUnstored };
    struct Case {
        long long puId;
        const char* shape;
        Outcome outcome;
    };
    const Case cases[] = {
        {9001, "[]", Outcome::Ignored},
        {9002, "\"x\"", Outcome::Ignored},
        {9003, "1", Outcome::Ignored},
        {9004, "null", Outcome::Ignored},
        {9005, "{\"errorCode\":\"0\"}", Outcome::Failed},
        {9006, "{\"pu\":[]}", Outcome::Ignored},
        {9007, "imgs {}", Outcome::Failed},
        {9008, "imgs [1,null,{}]", Outcome::Failed},
        {9009, "pu a text", Outcome::Failed},
        {9010, "imgs a text", Outcome::Failed},
        {9011, "imgs [page, 7]", Outcome::Failed},
        {9012, "imgs [missing picture]", Outcome::Failed},
        {9013, "errorCode true", Outcome::Ignored},
        {9014, "nested 100 deep", Outcome::FailedUnstored},
    };
    start();
    cacheScore("12", {60, 62});
    long long handle = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.puId) + " " + c.shape);
        host->script("startGetRequest", std::to_string(++handle));
        pipa::test::Song song;
        song.puId = c.puId;
        choose(song);
        frame();
        ASSERT_TRUE(songStarted());
        const std::string url = scene->state().staffRequest()->getUrl();
        answerPagesFromServer(handle);
        if (c.outcome == Outcome::Ignored) {
            pumpFrames(5);
            EXPECT_EQ(viewerStatus(), "icon_note_loading.png");
            EXPECT_FALSE(scene->state().staffViewLayer()->loadFailed);
        } else {
            EXPECT_TRUE(pumpUntil([&] { return viewerStatus() == "icon_note_failed.png"; }));
        }
        EXPECT_EQ(stage::UserDefault::getInstance().getStringForKey(url).empty(),
                  c.outcome != Outcome::Failed);
        EXPECT_TRUE(songStarted());
        scene->onExitConfirm();
    }
}

// Favourite replies of every wrong shape: no object is ignored; an object
// without a success code is a failure; only a code that reads as 0 marks.
TEST_F(SongRoadBadInputTest, FavouriteRepliesOfEveryWrongShape) {
    enum class Outcome { Ignored, Failed, Marked };
    struct Case {
        std::string body;
        Outcome outcome;
    };
    const Case cases[] = {
        {"[]", Outcome::Ignored},
        {"\"x\"", Outcome::Ignored},
        {"1", Outcome::Ignored},
        {"null", Outcome::Ignored},
        {"{}", Outcome::Failed},
        {R"({"errorCode":null})", Outcome::Failed},
        {R"({"errorCode":[0]})", Outcome::Failed},
        {R"({"errorCode":{"code":0}})", Outcome::Failed},
        {R"({"errorCode":"7 errors"})", Outcome::Failed},
        {R"({"errorCode":1e300})", Outcome::Failed},
        {R"({"errorCode":0,"x":)" + std::string(100, '[') + std::string(100, ']') + "}",
         Outcome::Failed},
        {R"({"errorCode":"0"})", Outcome::Marked},
        {R"({"errorCode":0,"pu":{"imgs":[]}})", Outcome::Marked},
    };
    start();
    long long handle = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        startSongWithFavourite(0);
        host->script("startPostRequest", std::to_string(++handle));
        scene->onStaffViewBtn(MainPlayScene::kFavouriteToggle);
        host->clearCalls();
        pipa::test::hostReplies(env, pipa::test::addressOf(*scene->state().favoriteRequest()),
                                handle, scene->state().favoriteRequest()->getUrl(), c.body);
        EXPECT_EQ(called("showToast(\"收藏失败，请检查网络...\")"), c.outcome == Outcome::Failed);
        EXPECT_EQ(called("showToast(\"收藏成功\")"), c.outcome == Outcome::Marked);
        const int state = c.outcome == Outcome::Marked ? 1 : 0;
        EXPECT_EQ(scene->state().shownSong()->favorite, state);
        EXPECT_EQ(favouriteToggle()->getSelectedIndex(), static_cast<unsigned>(state));
        scene->onExitConfirm();
    }
}

}  // namespace
