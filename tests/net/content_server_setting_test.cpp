/*
 * Hands strings to two static native methods of the Java engine class through JNI and reads them
 * back on the C++ side: the content server's base address and the HTTP client's extra certificate
 * file. Both settings outlive a single call, so the first test puts the earlier address back and
 * the second ends on an empty path.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/net/content_server.h"
#include "stage/http_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;

// The ASSERT_ macros return from this helper only; after a failed lookup the caller goes on, and
// its own checks of the address have to fail.
void setFromJava(JNIEnv* env, const char* url) {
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

// The app's certificate authorities reach the HTTP client through Java (their
// effect on a real TLS server: HttpClientTest.SelfSignedServerIsRefusedUnlessItsAuthorityIsAdded).
TEST_F(JvmTest, TheHostHandsTheHttpClientItsCertificateAuthorities) {
    jclass engine = env->FindClass("com/vantorel/stage/Engine");
    ASSERT_NE(engine, nullptr);
    jmethodID method =
        env->GetStaticMethodID(engine, "nativeSetExtraCAFile", "(Ljava/lang/String;)V");
    ASSERT_NE(method, nullptr);
    pipa::test::TempDir dir;
    dir.write("authorities.pem", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
    // The empty path comes second because it must replace the first one, where an empty server
    // address is ignored.
    for (const std::string& path : {dir.file("authorities.pem"), std::string()}) {
        jstring text = env->NewStringUTF(path.c_str());
        env->CallStaticVoidMethod(engine, method, text);
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(text);
        EXPECT_EQ(stage::HttpClient::getInstance()->getExtraCAFile(), path);
    }
    env->DeleteLocalRef(engine);
}

}  // namespace
