// The scene as the receiver of its JSON requests: the score pages of the loaded
// song and marking or unmarking it as a favourite; and the score viewer's buttons.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "core/net/content_server.h"
#include "core/net/json_reply.h"
#include "core/net/pf_http_request.h"
#include "core/play/main_play_scene.h"
#include "core/staff/staff_view_layer.h"
#include "stage/user_default.h"

namespace {

const char* const kFavoriteFailed = "收藏失败，请检查网络...";

// The value feeds itself through the writer, which gives one line of JSON with no added
// whitespace.
std::string compactJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// For user 7 and song 42 the result is {"userId":7,"songId":42}. The writer supplies quotes and
// commas, so no text is assembled by hand.
std::string favoriteBody(int userId, int songId) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("userId");
    writer.Int(userId);
    writer.Key("songId");
    writer.Int(songId);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A reply belongs to a request when the urls agree. A null request, one already dropped or never
// sent, matches nothing.
bool isRequestFor(PFHTTPRequest* request, const char* url) {
    return request != nullptr && url != nullptr && request->getUrl() == url;
}

}  // namespace

// The url alone decides who handles the reply. One that matches neither current request is
// ignored.
void MainPlayScene::pfRequestDidFinished(PFHTTPRequestImpl*, rapidjson::Document& reply,
                                         const char* url) {
    if (isRequestFor(staffRequest, url)) {
        handleStaffReply(reply, url);
    } else if (isRequestFor(favoriteRequest, url)) {
        handleFavoriteReply(reply, url);
    }
}

// A reply that is no object, or that carries a nonzero errorCode, returns early and leaves the
// viewer as it was.
void MainPlayScene::handleStaffReply(rapidjson::Document& reply, const std::string& url) {
    if (!reply.IsObject())
        return;
    const std::string text = compactJson(reply);
    if (replyIntMember(reply, "errorCode") != 0)
        return;
    // The key is the whole request url, puId included, so the stored replies of different scores
    // do not overwrite each other.
    stage::UserDefault::getInstance().setStringForKey(url, text);

    std::vector<std::string> pages;
    // Turns true only when pu is an object whose imgs is an array with at least one entry. With
    // imgs ["a", 5] the pages become "a" and an empty text, so later pages keep their positions.
    bool usable = false;
    auto pu = reply.FindMember("pu");
    if (pu != reply.MemberEnd() && pu->value.IsObject()) {
        auto imgs = pu->value.FindMember("imgs");
        if (imgs != pu->value.MemberEnd() && imgs->value.IsArray() && !imgs->value.Empty()) {
            usable = true;
            for (const rapidjson::Value& entry : imgs->value.GetArray()) {
                // An entry that is no text is no page address; it leaves a gap.
                pages.push_back(entry.IsString()
                                    ? std::string(entry.GetString(), entry.GetStringLength())
                                    : std::string());
            }
        }
    }
    // A reply without pages takes the same route as a network failure. The url still matches
    // staffRequest there, so the viewer gets status 2.
    if (!usable) {
        pfRequestDidFailed(nullptr, url.c_str());
        return;
    }
    if (staffViewLayer != nullptr) {
        staffViewLayer->loadStatus(0);
        staffViewLayer->loadStaff(pages);
    }
}

// Serves both marking and unmarking. On a nonzero errorCode only the toast appears; the stored
// state and the viewer stay unchanged.
void MainPlayScene::handleFavoriteReply(rapidjson::Document& reply, const std::string& url) {
    if (!reply.IsObject())
        return;
    PlatformUtils* platform = PlatformUtils::getInstance();
    if (replyIntMember(reply, "errorCode") != 0) {
        platform->showToast(kFavoriteFailed);
        return;
    }
    // The comparison is exact: a url ending in /song/unfavorite differs, so marked is false and
    // state becomes 0.
    const bool marked = url == ContentServer::getBaseUrl() + "/song/favorite";
    const int state = marked ? 1 : 0;
    // toggleFavorite reads this field to choose its direction, so after a successful mark the next
    // toggle sends an unmark.
    if (shownSong)
        shownSong->favorite = state;
    if (staffViewLayer != nullptr)
        staffViewLayer->handleCollection(true, state);
    platform->showToast(marked ? "收藏成功" : "已取消收藏");
}

// The request argument is not used, which lets handleStaffReply pass null and identify the request
// by url.
void MainPlayScene::pfRequestDidFailed(PFHTTPRequestImpl*, const char* url) {
    if (isRequestFor(staffRequest, url)) {
        if (staffViewLayer != nullptr)
            staffViewLayer->loadStatus(2);
    } else if (isRequestFor(favoriteRequest, url)) {
        PlatformUtils::getInstance()->showToast(kFavoriteFailed);
    }
}

void MainPlayScene::onStaffViewBtn(int button) {
    if (button == kPracticeButton) {
        // Whatever the demonstration was doing, it stops for good: practice
        // starts from the first note.
        if (performance_.isAutoPlaying)
            pauseAutoPlay();
        pauseAutoPlay();
        performance_.isAutoPlaying = false;
        // Set before changeUI and startPractice so that both run with the new mode. Leaving
        // Listening also opens the strings to touch, because whichLightTappingOnPoint finds
        // nothing in that mode.
        performance_.mode = SceneMode::Practice;
        changeUI();
        startPractice();
    } else if (button == kFavouriteToggle) {
        toggleFavorite();
    }
}

// Only sends the request; the song's favourite state changes later, in handleFavoriteReply, once
// the server has accepted it.
void MainPlayScene::toggleFavorite() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    const int userId = platform->getUserId();
    if (userId < 1) {
        // No request goes out without a user id, so the toggle is put back to unmarked.
        if (staffViewLayer != nullptr)
            staffViewLayer->handleCollection(true, 0);
        pauseAutoPlay();
        PipaAudioEngine::getInstance()->pauseAll();
        platform->transToLogin();
        return;
    }
    const std::string body =
        favoriteBody(userId, shownSong ? shownSong->serverSongId() : 0);
    std::string url = ContentServer::getBaseUrl();
    // A favourite value of 0 leads to marking, 1 to unmarking. With no song shown it also takes
    // the marking branch, with song id 0 in the body.
    if (!shownSong || shownSong->favorite < 1) {
        url += "/song/favorite";
        if (shownSong)
            platform->onUmengEvent("SongsSubscribe", shownSong->songIdText() + "." + shownSong->name);
    } else {
        url += "/song/unfavorite";
    }
    // The scene keeps one favourite request at a time; the earlier one is dropped before its
    // pointer is overwritten.
    delete favoriteRequest;
    favoriteRequest = new PFHTTPRequest(this, "");
    favoriteRequest->startPostRequest(url.c_str(), body.c_str());
}
