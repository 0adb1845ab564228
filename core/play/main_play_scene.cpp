/*
 * Creates the play scene and, once the base set-up has succeeded, publishes it through
 * currentPlayScene.
 */
#include "core/play/main_play_scene.h"

#include "core/host/platform_utils.h"

MainPlayScene* currentPlayScene = nullptr;

MainPlayScene* MainPlayScene::createScene() { return create(); }

MainPlayScene* MainPlayScene::create() { return stage::createWithInit<MainPlayScene>(); }

bool MainPlayScene::init() {
    // Returning here keeps a scene that failed its set-up from being published.
    if (!stage::Scene::init()) return false;
    PlatformUtils::getInstance()->onUmengEvent("HomeEnter", "");
    currentPlayScene = this;
    return true;
}
