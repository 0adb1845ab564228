// From the library's choice to the first strike: the song's description, the
// loading overlay, the score pages request, the score download and the hand-over
// to the reader and the demonstration; and the way back when any of it fails.
#include <jni.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "core/ui/loading_layer2.h"
#include "core/host/platform_utils.h"
#include "core/net/attachment_engine.h"
#include "core/net/content_server.h"
#include "core/net/pf_http_request.h"
#include "core/play/category_song.h"
#include "core/play/main_play_scene.h"
#include "core/score/music_xml_parser.h"
#include "core/staff/staff_view_layer.h"
#include "stage/array.h"
#include "stage/jni_helper.h"
#include "stage/log.h"
#include "stage/string_object.h"

namespace {

const char* const kLoadFailed = "歌曲加载失败";
constexpr int kPracticeLowestKey = 57;
constexpr int kPracticeHighestKey = 81;

// Leading decimal digits as a non-negative id; anything else reads as 0, and
// ids past the 64-bit range stop at its end instead of wrapping.
int64_t idFromText(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+')
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        if (value > (INT64_MAX - digit) / 10)
            return INT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

std::string decimal(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

}  // namespace

void MainPlayScene::onSongLibSelected(stage::Ref* object) {
    auto* message = dynamic_cast<stage::StringDictionary*>(object);
    if (message == nullptr) {
        stage::log("onSongLibSelected: the message carries no dictionary of texts");
        return;
    }
    // A copy: loading may post messages that release the original.
    const std::map<std::string, std::string> values = message->values();
    if (currentPlayScene == nullptr)
        return;
    auto value = [&values](const char* key) {
        auto found = values.find(key);
        return found != values.end() ? found->second : std::string();
    };
    songId = idFromText(value("idSong"));
    digitalAudio = value("digital_audio");
    puId = idFromText(value("pu_id"));
    boutiqueCourseId = idFromText(value("boutiqueCourseId"));
    favorite = leadingInt(value("favorite"));
    songName = value("name");
    subName = value("sub_name");
    videoLink = value("video_link");
    segment = value("segment");
    groupingTags = value("grouping_tags");
    loadSong();
}

void MainPlayScene::loadSong() {
    // A song still waiting for the samples gives way: only the latest choice plays.
    unschedule(kSongSamplesCheck);
    // A new song plays whole; its passages are its own.
    loopPassage = -1;
    passages.clear();
    // Nor does a late favourite reply about the previous song mark this one.
    delete favoriteRequest;
    favoriteRequest = nullptr;
    sceneMode = kModeListening;
    showLoading();
    changeUI();
    getStaff();
    getAttachmend(digitalAudio);
}

void MainPlayScene::showLoading() {
    if (getChildByTag(kTagLoadingOverlay) != nullptr)
        return;
    LoadingLayer2* overlay = LoadingLayer2::create();
    if (overlay == nullptr)
        return;
    overlay->show(PlatformUtils::getInstance()->getAdTipsLoading());
    addChild(overlay, kTagLoadingOverlay, kTagLoadingOverlay);
}

void MainPlayScene::hideLoading() {
    removeChildByTag(kTagLoadingOverlay, true);
}

void MainPlayScene::getStaff() {
    // The previous song's pages may still be on their way; dropped, their late
    // reply is not shown for this song (which may have none).
    delete staffRequest;
    staffRequest = nullptr;
    if (puId != 0) {
        char url[4096];
        std::snprintf(url, sizeof url, "%s%s?puId=%" PRId64, ContentServer::getBaseUrl().c_str(),
                      "/song/pu", puId);
        staffRequest = new PFHTTPRequest(this, "TAG_STAFF");
        staffRequest->setRequestCacheSeconds(1.0f);
        staffRequest->startGetRequest(url, true);
    } else if (staffViewLayer != nullptr) {
        staffViewLayer->loadStatus(1);
    }
}

void MainPlayScene::getAttachmend(const std::string& id) {
    showLoading();
    attachmentFileName = "zither_" + id + ".xml";
    AttachmentEngine* engine = AttachmentEngine::getInstance();
    engine->setDelegate(this);
    engine->getAttachment(id, attachmentFileName);
}

void MainPlayScene::onAttachmentSuccess(std::string path) {
    pauseAutoPlay();
    AttachmentEngine::getInstance()->setDelegate(nullptr);
    attachmentPath = path;
    schedule([this](float dt) { isSoundsZitherSubsequentLoaded(dt); }, kSongSamplesCheck);
}

void MainPlayScene::onAttachmentFailed() {
    AttachmentEngine::getInstance()->setDelegate(nullptr);
    hideLoading();
    PlatformUtils::getInstance()->showToast(kLoadFailed);
    endSongViewAfterFailure();
}

CategorySong* MainPlayScene::songFromMembers() const {
    return CategorySong::create(songName, digitalAudio, videoLink, segment, decimal(puId),
                                decimal(songId), decimal(boutiqueCourseId), favorite);
}

void MainPlayScene::onSongSelected(CategorySong* song, int, std::string path) {
    MusicXMLParser* reader = MusicXMLParser::getInstance();
    bool read = reader->isXMLAvailable(path);
    if (read) {
        stage::Array* list = stage::Array::create();
        read = reader->getNotesFromMusicXML(path, list);
        if (read) {
            list->retain();
            if (notes != nullptr)
                notes->removeAllObjects();
            stage::safeRelease(notes);
            notes = list;
        }
    }
    if (!read) {
        PlatformUtils::getInstance()->showToast(kLoadFailed);
        AttachmentEngine::getInstance()->removeAttachment(path);
        endSongViewAfterFailure();
        return;
    }

    if (song != nullptr)
        song->retain();
    stage::safeRelease(currentSong);
    currentSong = song;

    if (sceneMode == kModeListening && staffViewLayer != nullptr) {
        // Course songs and songs without an id have no favourite toggle.
        const bool show =
            song != nullptr && song->courseIdNumber() <= 0 && song->songIdNumber() >= 1;
        staffViewLayer->handleCollection(show, show ? song->favorite : 0);
    }
    if (staffViewLayer != nullptr &&
        (reader->getMinNote() < kPracticeLowestKey || reader->getMaxNote() > kPracticeHighestKey)) {
        staffViewLayer->hidePracticeBtn();
    }
    notesAutoPlay(notes);
    if (song != nullptr && song->songIdNumber() > 0)
        PlatformUtils::getInstance()->handleSimpleRecommendPW("SONG", song->songIdNumber());
}

void MainPlayScene::endSongViewAfterFailure() {
    sceneMode = kModeHome;
    changeUI();
    PlatformUtils::getInstance()->cancelSimpleRecommendPW();
    tellHostSongViewEnded();
}

void MainPlayScene::tellHostSongViewEnded() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    if (boutiqueCourseId < 1) {
        platform->onSongLibPlayEnd();
    } else {
        platform->onBoutiqueCourseEnd();
    }
}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSongLibSelected(
    JNIEnv* env, jclass, jlong songId, jstring digitalAudio, jlong puId, jlong boutiqueCourseId,
    jfloat, jint favorite, jint, jint, jint, jint, jstring name, jstring subName, jstring videoLink,
    jstring segment, jstring, jstring groupingTags) {
    MainPlayScene* scene = currentPlayScene;
    if (scene == nullptr)
        return;
    scene->songId = songId;
    scene->digitalAudio = stage::JniHelper::jstringToUTF8(env, digitalAudio);
    scene->puId = puId;
    scene->boutiqueCourseId = boutiqueCourseId;
    scene->favorite = favorite;
    scene->songName = stage::JniHelper::jstringToUTF8(env, name);
    scene->subName = stage::JniHelper::jstringToUTF8(env, subName);
    scene->videoLink = stage::JniHelper::jstringToUTF8(env, videoLink);
    scene->segment = stage::JniHelper::jstringToUTF8(env, segment);
    scene->groupingTags = stage::JniHelper::jstringToUTF8(env, groupingTags);
    scene->loadSong();
}
