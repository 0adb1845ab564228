/*
 * Drives the play scene along the path of a chosen song: through the JNI callback, against a
 * loopback content server and a scripted host. SetUp points ContentServer's static base URL at the
 * loopback server and scripts the host's answers; TearDown puts the default URL back. In between,
 * a test calls choose, advances frames, and reads the outcome from scene state or from the host's
 * recorded calls. A score cached before the choice lets the song start without a download.
 */
#include "tests/play/song_road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/net/content_server.h"
#include "core/net/pf_http_request.h"
#include "core/staff/staff_view_layer.h"
#include "stage/menu_item.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "tests/support/net_test_env.h"
#include "tests/support/request_test_support.h"

namespace pipa::test {

// Key 60 gives step C, alter 0, octave 60 / 12 - 1 = 4; key 61 gives the same step and octave with
// alter 1. Keys must not be negative, because key % 12 indexes both tables.
std::string scoreOf(const std::vector<int>& keys) {
    static const char* const kSteps[] = {"C", "C", "D", "D", "E", "F",
                                         "F", "G", "G", "A", "A", "B"};
    static const int kAlter[] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    std::string xml =
        "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/></part-list>"
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>";
    for (int key : keys) {
        xml += "<note><pitch><step>" + std::string(kSteps[key % 12]) + "</step><alter>" +
               std::to_string(kAlter[key % 12]) + "</alter><octave>" +
               std::to_string(key / 12 - 1) + "</octave></pitch><duration>1</duration></note>";
    }
    return xml + "</measure></part></score-partwise>";
}

void SongRoadTest::SetUp() {
    PlaySceneTest::SetUp();
    ASSERT_TRUE(contentServer().isRunning());
    ASSERT_TRUE(contentServer().reset());
    ContentServer::setBaseUrl(contentServer().baseUrl());
    // Progress 100 lets a song start without waiting; tests of the wait script lower values over
    // this.
    host->script("getSoundLoadingProgressAll", "100");
    // A list is answered in turn. Tests pass the same numbers back as request handles: 1 for the
    // first page request, 11 and 12 for two favourite posts.
    host->script("startGetRequest", std::vector<std::string>{"1", "2", "3", "4", "5"});
    host->script("startPostRequest", std::vector<std::string>{"11", "12", "13", "14"});
    host->script("getUserId", "7");
}

void SongRoadTest::TearDown() {
    endPictureCache();  // no transfer and no pending page reaches the next test
    // The base URL is static and outlives the fixture, so it has to be restored here.
    ContentServer::setBaseUrl(ContentServer::kDefaultBaseUrl);
    PlaySceneTest::TearDown();
}

// The descriptor must agree with the argument list in choose: the variadic JNI call checks neither
// types nor order. The caller owns the local reference left in `helper`.
jmethodID SongRoadTest::songLibSelected(jclass& helper) {
    helper = env->FindClass("com/vantorel/jni/NativeHelper");
    return helper == nullptr
               ? nullptr
               : env->GetStaticMethodID(
                     helper, "onSongLibSelected",
                     "(JLjava/lang/String;JJFIIIIILjava/lang/String;Ljava/lang/String;"
                     "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
}

void SongRoadTest::choose(const Song& s) {
    jclass helper = nullptr;
    jmethodID method = songLibSelected(helper);
    ASSERT_NE(method, nullptr);
    // Keeps the local references so they can be deleted after the call; no return to Java releases
    // them here.
    std::vector<jstring> texts;
    auto text = [&](const std::string& t) {
        texts.push_back(env->NewStringUTF(t.c_str()));
        return texts.back();
    };
    env->CallStaticVoidMethod(helper, method, static_cast<jlong>(s.songId), text(s.digitalAudio),
                              static_cast<jlong>(s.puId), static_cast<jlong>(s.courseId), 0.0f,
                              s.favorite, 0, 0, 0, 0, text(s.name), text(""), text(""), text(""),
                              text(""), text(""));
    ASSERT_FALSE(env->ExceptionCheck());
    for (jstring t : texts) env->DeleteLocalRef(t);
    env->DeleteLocalRef(helper);
}

void SongRoadTest::cacheScore(const std::string& id, const std::vector<int>& keys) {
    // The id is the song's digitalAudio; "12" becomes zither_12.xml, the name the scene looks for
    // before downloading.
    dir.write("zither_" + id + ".xml", scoreOf(keys));
}

// Matches the whole recorded text, arguments included, so clear the calls first when an older
// match could satisfy the check.
bool SongRoadTest::called(const std::string& call) const {
    auto calls = host->calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int SongRoadTest::overlays() const {
    int n = 0;
    // Counts instead of looking up by tag, so that a second overlay shows up as 2.
    for (stage::Node* child : scene->getChildren())
        n += child->getTag() == MainPlayScene::kTagLoadingOverlay;
    return n;
}

bool SongRoadTest::songStarted() const {
    return scene->state().performance().isAutoPlaying &&
           scene->state().performance().notes()->count() > 0;
}

bool SongRoadTest::endedHome() const {
    return scene->state().performance().mode == SceneMode::Home && called("onSongLibPlayEnd()");
}

stage::MenuItemToggle* SongRoadTest::favouriteToggle() const {
    return scene->state().staffViewLayer()->favouriteButton;
}

void SongRoadTest::startSongWithFavourite(int favorite) {
    Song song;
    song.favorite = favorite;
    cacheScore("12", {60, 62});
    choose(song);
    frame();
    ASSERT_TRUE(songStarted());
    ASSERT_EQ(favouriteToggle()->getSelectedIndex(), favorite > 0 ? 1u : 0u);
    // Callers then see just the calls made after the start.
    host->clearCalls();
}

std::string SongRoadTest::viewerStatus() const {
    stage::Texture2D* texture = scene->state().staffViewLayer()->statusSprite->getTexture();
    if (texture == nullptr)
        return std::string();
    const std::string& path = texture->getPath();
    // Without a slash, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.find_last_of('/') + 1);
}

void SongRoadTest::answerPagesFromServer(long long handle) {
    ASSERT_NE(scene->state().staffRequest(), nullptr);
    const std::string url = scene->state().staffRequest()->getUrl();
    const std::string base = contentServer().baseUrl();
    ASSERT_EQ(url.compare(0, base.size(), base), 0) << url;
    std::string body;
    long status = 0;
    const bool exchanged = contentServer().get(url.substr(base.size()), body, &status);
    const int64_t address = addressOf(*scene->state().staffRequest());
    // Integer division accepts 200 to 299. A status left at 0 counts as a failure.
    if (exchanged && status / 100 == 2) {
        hostReplies(env, address, handle, url, body);
    } else {
        hostFails(env, address, handle, url, false);
    }
}

}  // namespace pipa::test
