// The app's life as the platform drives it through Engine's natives, called
// through Java: pause and resume, shutdown, and a new nativeInit in the same
// process when the activity is made again.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <string>

#include "core/app/loading_scene.h"
#include "core/play/main_play_scene.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/user_default.h"
#include "tests/support/jvm_env.h"
#include "tests/support/temp_dir.h"

namespace {

class EngineLifecycle : public pipa::test::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        host = new pipa::test::RecordingHost();
        host->script("getSoundLoadingProgressNecessary", "100");
        engine = env->FindClass("com/vantorel/stage/Engine");
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        call("nativeShutdown");
        stage::FileUtils::getInstance().clearSearchPaths();
        stage::UserDefault::getInstance().reload();
        env->DeleteLocalRef(engine);
        delete host;
        JvmTest::TearDown();
    }

    void init() {
        jmethodID method = env->GetStaticMethodID(
            engine, "nativeInit", "(IILjava/lang/String;Ljava/lang/String;)V");
        jstring writable = env->NewStringUTF(dir.path().c_str());
        jstring root = env->NewStringUTF(PIPA_BINARY_DIR "/assets/");
        env->CallStaticVoidMethod(engine, method, 720, 1280, writable, root);
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(writable);
        env->DeleteLocalRef(root);
    }
    void call(const char* name) {
        jmethodID method = env->GetStaticMethodID(engine, name, "()V");
        env->CallStaticVoidMethod(engine, method);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    void frame(float dt) {
        jmethodID method = env->GetStaticMethodID(engine, "nativeFrame", "(F)V");
        env->CallStaticVoidMethod(engine, method, dt);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    void confirmAgreement() {
        jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
        jmethodID method = env->GetStaticMethodID(helper, "onAgreementConfirm", "()V");
        env->CallStaticVoidMethod(helper, method);
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(helper);
    }
    bool onPlayScene() {
        return dynamic_cast<MainPlayScene*>(stage::Director::getInstance()->getRunningScene()) !=
               nullptr;
    }
    // The loading scene hands over after half a second with the samples and
    // the agreement in.
    bool reachesPlayScene() {
        for (int i = 0; i < 20 && !onPlayScene(); ++i) frame(0.1f);
        return onPlayScene();
    }

    pipa::test::TempDir dir;
    pipa::test::RecordingHost* host = nullptr;
    jclass engine = nullptr;
};

TEST_F(EngineLifecycle, PauseStopsTheFrameClockAndResumeRestartsIt) {
    init();
    confirmAgreement();
    ASSERT_TRUE(reachesPlayScene());
    call("nativeOnPause");
    EXPECT_TRUE(stage::Director::getInstance()->isPaused());
    call("nativeOnResume");
    EXPECT_FALSE(stage::Director::getInstance()->isPaused());
}

// The activity is destroyed while in the background and made again: the
// platform's resume may reach the engine before the new nativeInit does, when
// there is no app to resume. The new app runs all the same.
TEST_F(EngineLifecycle, ANewInitAfterShutdownRunsTheAppAgainWhateverThePauseLeft) {
    for (bool resumeBeforeInit : {false, true}) {
        SCOPED_TRACE(resumeBeforeInit ? "resumed before the new init" : "resumed after it");
        init();
        confirmAgreement();
        ASSERT_TRUE(reachesPlayScene());
        call("nativeOnPause");
        call("nativeShutdown");
        EXPECT_EQ(stage::Director::getInstance()->getRunningScene(), nullptr);
        if (resumeBeforeInit)
            call("nativeOnResume");
        host->clearCalls();
        init();
        if (!resumeBeforeInit)
            call("nativeOnResume");
        EXPECT_NE(currentLoadingScene, nullptr);
        EXPECT_FALSE(stage::Director::getInstance()->isPaused());
        // The agreement was accepted in the first life and is not asked again.
        const auto calls = host->calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "handleAgreement(false)"), calls.end());
        EXPECT_TRUE(reachesPlayScene());
        call("nativeShutdown");
    }
}

}  // namespace
