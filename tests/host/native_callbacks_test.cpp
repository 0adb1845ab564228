// Callbacks the core accepts without using them: called by Java through the
// real native methods, they do nothing and leave nothing pending.
#include <gtest/gtest.h>

#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;
using pipa::test::RecordingHost;

TEST_F(JvmTest, UnusedCallbacksDoNothing) {
    RecordingHost host;
    jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
    ASSERT_NE(helper, nullptr);
    for (const char* name :
         {"onSongPartSelected", "onSystemConfigLoaded", "onVideoGuideComplete"}) {
        jmethodID method = env->GetStaticMethodID(helper, name, "()V");
        ASSERT_NE(method, nullptr) << name;
        env->CallStaticVoidMethod(helper, method);
        EXPECT_FALSE(env->ExceptionCheck()) << name << " did not resolve to the core's function";
        env->ExceptionClear();
    }
    env->DeleteLocalRef(helper);
    EXPECT_TRUE(host.calls().empty());
}

}  // namespace
