/*
 * Checks that an address set from Java through Engine's static native method arrives in
 * ContentServer. The test reads it back with getBaseUrl() and, as the setting is shared by the
 * process, restores the earlier one.
 */
#include <gtest/gtest.h>

#include "core/net/content_server.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;

void setFromJava(JNIEnv* env, const char* url) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    jclass engine = env->FindClass("com/vantorel/stage/Engine");
    ASSERT_NE(engine, nullptr);
    jmethodID method =
        env->GetStaticMethodID(engine, "nativeSetContentServer", "(Ljava/lang/String;)V");
    ASSERT_NE(method, nullptr);
    jstring text = env->NewStringUTF(url);
    env->CallStaticVoidMethod(engine, method, text);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(engine);
}

TEST_F(JvmTest, DesktopHostPointsTheCoreAtItsContentServer) {
    const std::string before = ContentServer::getBaseUrl();
    setFromJava(env, "http://127.0.0.1:5555");
    EXPECT_EQ(ContentServer::getBaseUrl(), "http://127.0.0.1:5555");
    setFromJava(env, "");  // an empty setting keeps the address
    EXPECT_EQ(ContentServer::getBaseUrl(), "http://127.0.0.1:5555");
    ContentServer::setBaseUrl(before);
}

}  // namespace
