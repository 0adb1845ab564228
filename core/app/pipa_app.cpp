/*
 * Ties the application's life cycle to the director and the two audio engines. Launch sets up the
 * screen and the search paths, starts loading the effects and then runs the loading scene, which
 * polls that loading. Going to the background pauses sound and director.
 */
#include "core/app/pipa_app.h"

#include <cmath>

#include "core/app/loading_scene.h"
#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "stage/director.h"
#include "stage/engine_audio.h"
#include "stage/file_utils.h"
#include "stage/scene.h"

PipaApp::~PipaApp() {
    stage::EngineAudio::getInstance().end();
}

void PipaApp::initSurfaceAttributes() {
    stage::SurfaceAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.multisampling = 0;
    stage::Director::getInstance()->setSurfaceAttributes(attributes);
}

bool PipaApp::applicationDidFinishLaunching() {
    // Has to come first: the loading scene reads the window size and opens its images while it is
    // being built.
    configureScreenAndAssets();
    PipaAudioEngine::getInstance()->preloadEffects();
    stage::Director::getInstance()->runWithScene(LoadingScene::createScene());
    return true;
}

void PipaApp::configureScreenAndAssets() {
    stage::Director* director = stage::Director::getInstance();
    const stage::Size frame = director->getFrameSize();

    const double designWidth = 720.0;
    const double designHeight = 1280.0;
    PlatformUtils* platform = PlatformUtils::getInstance();
    // Converts 80% of the unsafe height from frame pixels to design units: 100 pixels on a frame
    // 1080 wide give 100 * 0.8 * 720 / 1080 = 53.3.
    double edge =
        static_cast<double>(platform->getUnsafeHeight()) * 0.8 * designWidth / frame.width;
    platform->setEdgeTB(static_cast<float>(edge));

    // The height stays 1280 and the width follows the screen's shape: a frame of 1080 by 2400
    // gives a width of 576, so layouts can't count on 720.
    director->setDesignResolutionSize(static_cast<float>(designWidth),
                                      static_cast<float>(designHeight),
                                      stage::ResolutionPolicy::FixedHeight);

    stage::FileUtils& files = stage::FileUtils::getInstance();
    for (const char* path :
         {"Audio", "Audio/Mp3", "Loading", "Main", "Setting", "StaffView", "Tips", "yinfu"}) {
        // Lets the scenes name assets by bare file name.
        files.addSearchPath(path);
    }
}

void PipaApp::applicationDidEnterBackground() {
    stage::EngineAudio& audio = stage::EngineAudio::getInstance();
    audio.pauseAllEffects();
    audio.pauseBackgroundMusic();
    PipaAudioEngine::getInstance()->pauseAll();
    stage::Director::getInstance()->pause();
}

void PipaApp::applicationWillEnterForeground() {
    stage::Director::getInstance()->resume();
    stage::EngineAudio& audio = stage::EngineAudio::getInstance();
    audio.resumeAllEffects();
    audio.resumeBackgroundMusic();
}
