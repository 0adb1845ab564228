// From the library's choice to the first strike: the song's description, the
// loading overlay, the score pages request, the score download and the hand-over
// to the reader and the demonstration; and the way back when any of it fails.
#include <jni.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "core/host/jni_entries.h"
#include "core/ui/loading_layer2.h"
#include "core/host/platform_utils.h"
#include "core/net/attachment_engine.h"
#include "core/net/content_server.h"
#include "core/net/pf_http_request.h"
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
    chooseSong(SongChoice::fromLibraryMessage(values));
}

void MainPlayScene::chooseSong(SongChoice song) {
    chosenSong = std::move(song);
    loadSong();
}

void MainPlayScene::loadSong() {
    // A song still waiting for the samples gives way: only the latest choice plays.
    unschedule(kSongSamplesCheck);
    // A new song plays whole; its passages are its own.
    practice_.forgetPassages();
    // Nor does a late favourite reply about the previous song mark this one.
    delete favoriteRequest;
    favoriteRequest = nullptr;
    performance_.mode = SceneMode::Listening;
    showLoading();
    changeUI();
    getStaff();
    getAttachmend(chosenSong.digitalAudio);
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
    if (chosenSong.puId != 0) {
        char url[4096];
        std::snprintf(url, sizeof url, "%s%s?puId=%" PRId64, ContentServer::getBaseUrl().c_str(),
                      "/song/pu", chosenSong.puId);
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

void MainPlayScene::onSongSelected(const SongChoice& song, const std::string& path) {
    MusicXMLParser* reader = MusicXMLParser::getInstance();
    bool read = reader->isXMLAvailable(path);
    if (read) {
        read = performance_.readNotes([reader, &path](stage::Array* list) {
            return reader->getNotesFromMusicXML(path, list);
        });
    }
    if (!read) {
        PlatformUtils::getInstance()->showToast(kLoadFailed);
        AttachmentEngine::getInstance()->removeAttachment(path);
        endSongViewAfterFailure();
        return;
    }

    shownSong = song;

    if (performance_.mode == SceneMode::Listening && staffViewLayer != nullptr) {
        // Course songs and songs without an id have no favourite toggle.
        const bool show = song.offersFavorite();
        staffViewLayer->handleCollection(show, show ? song.favorite : 0);
    }
    if (staffViewLayer != nullptr &&
        (reader->getMinNote() < kPracticeLowestKey || reader->getMaxNote() > kPracticeHighestKey)) {
        staffViewLayer->hidePracticeBtn();
    }
    notesAutoPlay(performance_.notes());
    if (song.serverSongId() > 0)
        PlatformUtils::getInstance()->handleSimpleRecommendPW("SONG", song.serverSongId());
}

void MainPlayScene::endSongViewAfterFailure() {
    performance_.mode = SceneMode::Home;
    changeUI();
    PlatformUtils::getInstance()->cancelSimpleRecommendPW();
    tellHostSongViewEnded();
}

void MainPlayScene::tellHostSongViewEnded() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    if (!chosenSong.isCourseSong()) {
        platform->onSongLibPlayEnd();
    } else {
        platform->onBoutiqueCourseEnd();
    }
}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSongLibSelected(
    JNIEnv* env, jclass, jlong songId, jstring digitalAudio, jlong puId, jlong boutiqueCourseId,
    jfloat, jint favorite, jint, jint, jint, jint, jstring name, jstring subName, jstring videoLink,
    jstring segment, jstring, jstring groupingTags) {
    PIPA_JNI_ENTRY(NativeHelper, onSongLibSelected);
    MainPlayScene* scene = currentPlayScene;
    if (scene == nullptr)
        return;
    SongChoice song;
    song.songId = songId;
    song.digitalAudio = stage::JniHelper::jstringToUTF8(env, digitalAudio);
    song.puId = puId;
    song.courseId = boutiqueCourseId;
    song.favorite = favorite;
    song.name = stage::JniHelper::jstringToUTF8(env, name);
    song.subName = stage::JniHelper::jstringToUTF8(env, subName);
    song.videoLink = stage::JniHelper::jstringToUTF8(env, videoLink);
    song.segment = stage::JniHelper::jstringToUTF8(env, segment);
    song.groupingTags = stage::JniHelper::jstringToUTF8(env, groupingTags);
    scene->chooseSong(std::move(song));
}
