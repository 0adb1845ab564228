/*
 * Builds the splash, then polls from a scheduled check until three conditions hold together: half
 * a second has passed, the necessary samples stand at 100 percent and the agreement flag is
 * stored. The confirmation comes from Java through the JNI entry, which finds the layer by the
 * global currentLoadingScene. It only stores the flag; the scene changes when a later check reads
 * it. The global is set once init has built the layer and cleared by the destructor.
 */
#include "core/app/loading_scene.h"

#include <jni.h>

#include <algorithm>
#include <cstdio>

#include "core/audio/pipa_audio_engine.h"
#include "core/host/jni_entries.h"
#include "core/host/platform_utils.h"
#include "core/play/main_play_scene.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/sprite.h"
#include "stage/user_default.h"

LoadingScene* currentLoadingScene = nullptr;

namespace {
const char* const kPrivacyKey = "privateShowed";
const char* const kCheckKey = "shouldGoToMain";
}  // namespace

stage::Scene* LoadingScene::createScene() {
    stage::Scene* scene = stage::Scene::create();
    if (scene == nullptr)
        return nullptr;
    // If the layer cannot be made, the caller still gets a scene, only an empty one.
    if (LoadingScene* layer = LoadingScene::create())
        scene->addChild(layer);
    return scene;
}

LoadingScene* LoadingScene::create() {
    return stage::createWithInit<LoadingScene>();
}

LoadingScene::~LoadingScene() {
    // A newer loading scene may have taken the global already, so a dying one clears only its own
    // entry.
    if (currentLoadingScene == this)
        currentLoadingScene = nullptr;
}

bool LoadingScene::init() {
    if (!stage::Layer::init())
        return false;
    addLoadingLayer();
    PlatformUtils::getInstance()->onUmengEvent("HomeLoading", "");
    currentLoadingScene = this;
    return true;
}

void LoadingScene::addLoadingLayer() {
    stage::Director* director = stage::Director::getInstance();
    const stage::Size win = director->getWinSize();
    const stage::Size visible = director->getVisibleSize();
    const stage::Vec2 origin = director->getVisibleOrigin();

    stage::Sprite* background = stage::Sprite::create("loading_bg@2x.png");
    // One scale for the icon and the pipa, taken from the background's height: an image 1000 high
    // in a window 1500 high gives 1.5. Without a background it stays 1.
    float k = 1.0f;
    if (background != nullptr) {
        const stage::Size size = background->getContentSize();
        if (size.height > 0)
            k = win.height / size.height;
        // Centred and scaled to cover the whole window, whatever its aspect ratio.
        if (size.width > 0 && size.height > 0) {
            // The larger ratio wins: a 1000 by 2000 image in a 1500 by 2000 window scales by 1.5
            // and runs over the height, to 3000.
            background->setScale(std::max(win.width / size.width, win.height / size.height));
        }
        background->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(background, 1);
    }

    if (stage::Sprite* icon = stage::Sprite::create("loading_icon@2x.png")) {
        icon->setScale(k);
        // Anchored at its bottom edge, a sixteenth of the window's height up; the pipa below hangs
        // by its top edge, equally far from the top.
        icon->setAnchorPoint(stage::Vec2(0.5f, 0.0f));
        icon->setPosition(win.width * 0.5f, win.height * 0.0625f);
        addChild(icon, 2);
    }
    if (stage::Sprite* pipa = stage::Sprite::create("loading_pipa@2x.png")) {
        pipa->setScale(k);
        pipa->setAnchorPoint(stage::Vec2(0.5f, 1.0f));
        pipa->setPosition(win.width * 0.5f, win.height * 0.9375f);
        addChild(pipa, 3);
    }

    stage::Label* label = stage::Label::createWithSystemFont("加载中 0%", "Arial", 28);
    if (label != nullptr) {
        label->setTextColor(stage::Color4B(255, 255, 255, 255));
        label->setHorizontalAlignment(stage::TextHAlignment::Center);
        label->setVerticalAlignment(stage::TextVAlignment::Center);
        label->setPosition(origin.x + visible.width * 0.5f, origin.y + 200.0f);
        addChild(label, kProgressLabelTag, kProgressLabelTag);
    }

    loadingTime = 0.0f;
    // The key lets shouldGoToMain remove this check again.
    schedule([this](float dt) { shouldGoToMain(dt); }, kCheckKey);

    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->hideLoadingHolder();
    // With no stored answer the default is false, so the host is handed true.
    bool accepted = stage::UserDefault::getInstance().getBoolForKey(kPrivacyKey, false);
    platform->handleAgreement(!accepted);
}

void LoadingScene::shouldGoToMain(float dt) {
    int progress = PipaAudioEngine::getInstance()->preloadProgressNecessary();
    auto* label = dynamic_cast<stage::Label*>(getChildByTag(kProgressLabelTag));
    loadingTime += dt;

    if (loadingTime >= 0.5f && progress >= 100 &&
        stage::UserDefault::getInstance().getBoolForKey(kPrivacyKey, false)) {
        // Removed before the hand-over, so that no further check can start a second play scene.
        unschedule(kCheckKey);
        if (label != nullptr)
            label->setString("加载中 99%");
        stage::Director::getInstance()->replaceScene(MainPlayScene::createScene());
        return;
    }
    if (label == nullptr)
        return;
    // The text stays at 99 while the time or the agreement is still outstanding.
    if (progress >= 100) {
        label->setString("加载中 99%");
    } else {
        // In UTF-8 the longest text takes 23 bytes: 10 for the words and space, 11 for an int, the
        // percent sign and the terminator.
        char text[48];
        std::snprintf(text, sizeof text, "加载中 %d%%", progress);
        label->setString(text);
    }
}

void LoadingScene::onAgreementConfirm() {
    stage::Director* director = stage::Director::getInstance();
    if (director->isPaused())
        director->resume();
    stage::UserDefault::getInstance().setBoolForKey(kPrivacyKey, true);
}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onAgreementConfirm(JNIEnv*,
                                                                                        jclass) {
    PIPA_JNI_ENTRY(NativeHelper, onAgreementConfirm);
    // With no loading scene alive the confirmation is dropped and no flag is stored.
    if (currentLoadingScene != nullptr)
        currentLoadingScene->onAgreementConfirm();
}
