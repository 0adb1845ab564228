// Waiting for the host's technique samples: no song starts, and the techniques
// are not offered, before the second stage of sample loading is complete.
#include <jni.h>

#include <cstdio>

#include "core/ui/loading_layer2.h"
#include "core/audio/pipa_audio_engine.h"
#include "core/host/jni_entries.h"
#include "core/host/platform_utils.h"
#include "core/play/main_play_scene.h"

namespace {

const char* const kSkillCheckKey = "isSkillLoaded";

// True once the host has every technique sample (progress past 99); until
// then the loading overlay, if one is up, shows the progress.
bool techniquesLoaded(stage::Node* scene) {
    const int progress = PipaAudioEngine::getInstance()->preloadProgressAll();
    if (progress > 99)
        return true;
    auto* overlay =
        dynamic_cast<LoadingLayer2*>(scene->getChildByTag(MainPlayScene::kTagLoadingOverlay));
    if (overlay != nullptr) {
        char text[96];
        std::snprintf(text, sizeof text, "请稍后，高级技法加载中 %d%%", progress);
        overlay->updateContent(text);
    }
    return false;
}

}  // namespace

void MainPlayScene::isSoundsZitherSubsequentLoaded(float) {
    if (!techniquesLoaded(this))
        return;
    unschedule(kSongSamplesCheck);
    hideLoading();
    onSongSelected(chosenSong, attachmentPath);
}

void MainPlayScene::showSkillLoading() {
    if (getChildByTag(kTagLoadingOverlay) != nullptr)
        return;
    showLoading();
    schedule([this](float dt) { isSkillLoaded(dt); }, kSkillCheckKey);
}

void MainPlayScene::isSkillLoaded(float) {
    if (!techniquesLoaded(this))
        return;
    unschedule(kSkillCheckKey);
    hideLoading();
    PlatformUtils::getInstance()->showToast("高级技法加载完成，请尽情演奏吧~");
}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_showSkillLoading(JNIEnv*,
                                                                                      jclass) {
    PIPA_JNI_ENTRY(NativeHelper, showSkillLoading);
    if (currentPlayScene != nullptr)
        currentPlayScene->showSkillLoading();
}
