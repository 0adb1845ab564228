/*
 * Starts the real application against a recording host and steps the director by hand, to check
 * the loading scene and the app's launch and background handling. A test scripts the host's
 * answers, calls launch, advances time with frame, then looks at the label, the recorded calls or
 * the running scene. Director, application and settings store are shared by the whole process, so
 * SetUp and TearDown reset them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/app/loading_scene.h"
#include "core/host/platform_utils.h"
#include "core/play/main_play_scene.h"
#include "stage/application.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/label.h"
#include "stage/user_default.h"
#include "tests/support/jvm_env.h"
#include "tests/support/temp_dir.h"

namespace {

class LoadingSceneTest : public pipa::test::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        host = new pipa::test::RecordingHost();
        stage::FileUtils::getInstance().setWritablePath(dir.path());
        stage::FileUtils::getInstance().setResourceRoot(PIPA_BINARY_DIR "/assets");
        // The store outlives each test; after the switch to the new directory its old values must
        // be dropped, so the next read uses the new file.
        stage::UserDefault::getInstance().reload();
    }
    void TearDown() override {
        // Undoes the launch from the inside out: director, then application, and the host only
        // after both.
        stage::Director::getInstance()->end();
        stage::destroyApplication();
        stage::FileUtils::getInstance().clearSearchPaths();
        // Keeps a stored agreement from leaking into the next test.
        stage::UserDefault::getInstance().reload();
        delete host;
        JvmTest::TearDown();
    }
    // A failed ASSERT leaves only this function, not the test that called it.
    void launch() {
        stage::Director::getInstance()->setFrameSize(720, 1280);
        stage::createApplication();
        stage::Application::getInstance()->initSurfaceAttributes();
        ASSERT_TRUE(stage::Application::getInstance()->applicationDidFinishLaunching());
    }
    void frame(float dt = 0.1f) { stage::Director::getInstance()->mainLoop(dt); }
    std::string label() {
        // The bracketed texts make a failed comparison show whether the scene or just its label
        // was absent.
        if (currentLoadingScene == nullptr)
            return "(gone)";
        auto* l = dynamic_cast<stage::Label*>(
            currentLoadingScene->getChildByTag(LoadingScene::kProgressLabelTag));
        return l == nullptr ? "(none)" : l->getString();
    }
    bool onPlayScene() {
        return dynamic_cast<MainPlayScene*>(stage::Director::getInstance()->getRunningScene()) !=
               nullptr;
    }
    bool called(const std::string& call) {
        // Compares the full call text, arguments included. The list is copied, so both iterators
        // belong to the same vector.
        auto calls = host->calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The host calls the agreement callback as it would after the user's tap.
    void confirmAgreement() {
        // Goes through JNI as the host does: "()V" names a static method without arguments or
        // result.
        jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
        jmethodID method = env->GetStaticMethodID(helper, "onAgreementConfirm", "()V");
        env->CallStaticVoidMethod(helper, method);
        // A pending Java exception would upset the JNI calls that follow, so it is reported here.
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(helper);
    }
    pipa::test::TempDir dir;
    pipa::test::RecordingHost* host = nullptr;
};

TEST_F(LoadingSceneTest, LabelShowsProgressAsItComesButNever100) {
    // Each frame takes the next answer: -1 is shown as it is, while 100 and 250 both show as 99.
    host->script("getSoundLoadingProgressNecessary",
                 std::vector<std::string>{"-1", "42", "100", "250"});
    launch();
    EXPECT_EQ(label(), "加载中 0%");
    EXPECT_TRUE(called("onUmengEvent(\"HomeLoading\", \"\")"));
    EXPECT_TRUE(called("hideLoadingHolder()"));
    EXPECT_TRUE(called("handleAgreement(true)"));
    frame();
    EXPECT_EQ(label(), "加载中 -1%");
    frame();
    EXPECT_EQ(label(), "加载中 42%");
    frame();
    EXPECT_EQ(label(), "加载中 99%");
    frame();
    EXPECT_EQ(label(), "加载中 99%");  // complete, but the agreement is still open
    EXPECT_FALSE(onPlayScene());
}

TEST_F(LoadingSceneTest, WaitsHalfASecondThenAgreementThenHandsOver) {
    host->script("getSoundLoadingProgressNecessary", "100");
    launch();
    confirmAgreement();  // accepted before the samples are counted complete
    EXPECT_TRUE(stage::UserDefault::getInstance().getBoolForKey("privateShowed", false));
    // Steps whose sums are exact in binary: after 0.25, 0.375, 0.4375, 0.484375 and
    // 0.4921875 s the samples are complete and the agreement is in, and still it waits.
    for (float dt : {0.25f, 0.125f, 0.0625f, 0.046875f, 0.0078125f}) {
        frame(dt);
        // Adds no time, so the running sum stays exact while a pending scene change gets its
        // chance.
        frame(0.0f);  // a replacement would take over here
        EXPECT_FALSE(onPlayScene()) << dt;
        EXPECT_EQ(label(), "加载中 99%");
    }
    // 0.4921875 + 0.0078125 is exactly 0.5.
    frame(0.0078125f);  // 0.5 s: all three conditions hold
    EXPECT_NE(currentLoadingScene, nullptr);
    frame(0.0f);  // the new scene takes over at the start of the next frame
    EXPECT_TRUE(onPlayScene());
    EXPECT_EQ(currentLoadingScene, nullptr);
}

TEST_F(LoadingSceneTest, SecondLaunchDoesNotAskForTheAgreementAgain) {
    host->script("getSoundLoadingProgressNecessary", "100");
    launch();
    confirmAgreement();
    // Imitates a restart within one process. The temporary directory stays, so the accepted
    // agreement survives in the file.
    stage::Director::getInstance()->end();
    stage::destroyApplication();
    stage::UserDefault::getInstance().reload();  // a new process reads the file again
    // With the first launch's calls gone, a match below can only come from the second.
    host->clearCalls();
    launch();
    EXPECT_TRUE(called("handleAgreement(false)"));
    // Six steps make 0.6 s, past the half second and with a frame left for the new scene to take
    // over.
    for (int i = 0; i < 6; ++i) frame(0.1f);
    EXPECT_TRUE(onPlayScene());
}

TEST_F(LoadingSceneTest, LaunchTurnsTheHostsInsetIntoDesignUnitsAndFixesTheHeight) {
    host->script("getEdgeTB", "100");
    // Skips launch(), which would set a 720 x 1280 frame. At a fixed height of 1280, a 1080 x 2400
    // frame is 1080 * 1280 / 2400 = 576 wide, and the inset of 100 becomes about 53.3.
    stage::Director::getInstance()->setFrameSize(1080, 2400);
    stage::createApplication();
    ASSERT_TRUE(stage::Application::getInstance()->applicationDidFinishLaunching());
    EXPECT_FLOAT_EQ(PlatformUtils::getInstance()->getEdgeTB(),
                    static_cast<float>(100 * 0.8 * 720 / 1080.0));
    EXPECT_FLOAT_EQ(stage::Director::getInstance()->getWinSize().width, 576);
    EXPECT_FLOAT_EQ(stage::Director::getInstance()->getWinSize().height, 1280);
    const auto& paths = stage::FileUtils::getInstance().getSearchPaths();
    EXPECT_EQ(paths, (std::vector<std::string>{"Audio", "Audio/Mp3", "Loading", "Main", "Setting",
                                               "StaffView", "Tips", "yinfu"}));
    // TearDown does not reset this value, so the test does it itself.
    PlatformUtils::getInstance()->setEdgeTB(0);
}

TEST_F(LoadingSceneTest, AgreementCallbackWithoutLoadingSceneIsIgnored) {
    EXPECT_EQ(currentLoadingScene, nullptr);
    // Nothing was launched, so the callback finds no loading scene and must not store the
    // acceptance.
    confirmAgreement();
    EXPECT_FALSE(stage::UserDefault::getInstance().getBoolForKey("privateShowed", false));
}

TEST_F(LoadingSceneTest, BackgroundPausesHostSoundsAndForegroundLeavesThemPaused) {
    launch();
    stage::Application::getInstance()->applicationDidEnterBackground();
    EXPECT_TRUE(called("pauseSoundAll()"));
    EXPECT_TRUE(stage::Director::getInstance()->isPaused());
    // Returning resumes the director only; the host must get no call to resume its sounds.
    stage::Application::getInstance()->applicationWillEnterForeground();
    EXPECT_FALSE(stage::Director::getInstance()->isPaused());
    EXPECT_FALSE(called("resumeSoundAll()"));
}

}  // namespace
