/*
 * Calls the static Java methods by which the host reaches the native side and checks their effect:
 * nothing happens without a play scene, and after the settings page the scene takes a tuning
 * clamped to a valid table row.
 */
#include <gtest/gtest.h>

#include "core/play/glyph_tables.h"
#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using HostCallbacks = PlaySceneTest;

// The host calls back through NativeHelper, as it does after its settings page.
void callNative(JNIEnv* env, const char* name) {
    jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
    jmethodID method = env->GetStaticMethodID(helper, name, "()V");
    env->CallStaticVoidMethod(helper, method);
    // A pending Java exception would make most further JNI calls invalid, so it is checked
    // straight after the call.
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(helper);
}

TEST_F(HostCallbacks, DoNothingWithoutAPlayScene) {
    ASSERT_EQ(currentPlayScene, nullptr);
    callNative(env, "onSettingEnd");
    callNative(env, "showSkillLoading");
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(HostCallbacks, SettingsEndReloadsTheTuningClampedIntoRange) {
    start();
    for (int tuning : {3, 12, -4}) {
        host->script("getCurrentTuning", std::to_string(tuning));
        callNative(env, "onSettingEnd");
        // One clamped row picks the open notes from both tables, so the two stay in the same
        // tuning.
        const int row = clampTuning(tuning);
        EXPECT_EQ(scene->state().currentTuning(), row);
        EXPECT_EQ(scene->state().openNotes()[1], kMainOpenNotes[row][1]);
        EXPECT_EQ(scene->state().halfOpenNotes()[2], kHalfOpenNotes[row][2]);
    }
}

}  // namespace
