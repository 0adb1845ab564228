/*
 * Plays the Java host's part in an HTTP request. The host functions call the static callbacks of
 * the Java helper class with a request's native address and handle, as a real reply would, and the
 * recording delegate turns what arrives into lines of text. Tests get the address from
 * `addressOf`, send a reply and compare the events.
 */
#include "tests/support/request_test_support.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "stage/jni_helper.h"

namespace pipa::test {

namespace {

constexpr const char* kHelper = "com/vantorel/jni/NativeHelper";

// The caller owns `body` and releases it; the references made here are released here. That lets
// both reply functions build the text in their own way and share the call.
void callSuccess(JNIEnv* env, int64_t address, int64_t handle, const std::string& url, jstring body,
                 bool flag) {
    jclass helper = env->FindClass(kHelper);
    ASSERT_NE(helper, nullptr);
    jmethodID method = env->GetStaticMethodID(
        helper, "onRequestSuccess", "(JJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V");
    ASSERT_NE(method, nullptr);
    jstring urlText = stage::JniHelper::newStringUTF8(env, url);
    jstring unused = stage::JniHelper::newStringUTF8(env, "host-info");
    env->CallStaticVoidMethod(helper, method, static_cast<jlong>(address),
                              static_cast<jlong>(handle), urlText, unused, body,
                              flag ? JNI_TRUE : JNI_FALSE);
    // Clears a pending exception before the references are released, and fails the test if there
    // was one.
    EXPECT_FALSE(stage::JniHelper::checkAndClearException(env));
    env->DeleteLocalRef(urlText);
    env->DeleteLocalRef(unused);
    env->DeleteLocalRef(helper);
}

}  // namespace

// Writes the document back as compact JSON, so spacing in the reply does not matter: a body of {
// "a": 1 } for url u is recorded as finished u {"a":1}. `lastRequest` is just the pointer, with no
// ownership.
void RecordingRequestDelegate::pfRequestDidFinished(PFHTTPRequestImpl* request,
                                                    rapidjson::Document& document,
                                                    const char* url) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document.Accept(writer);
    events.push_back(std::string("finished ") + url + " " + text.GetString());
    lastRequest = request;
}

void RecordingRequestDelegate::pfRequestDidFailed(PFHTTPRequestImpl* request, const char* url) {
    events.push_back(std::string("failed ") + url);
    lastRequest = request;
}

void hostReplies(JNIEnv* env, int64_t address, int64_t handle, const std::string& url,
                 const std::string& body, bool flag) {
    jstring bodyText = stage::JniHelper::newStringUTF8(env, body);
    callSuccess(env, address, handle, url, bodyText, flag);
    env->DeleteLocalRef(bodyText);
}

void hostRepliesUtf16(JNIEnv* env, int64_t address, int64_t handle, const std::string& url,
                      const std::u16string& body) {
    // NewString takes UTF-16 units and a length, so a lone surrogate or a zero unit inside the
    // text reaches Java unchanged, which a detour through UTF-8 could not promise.
    jstring bodyText = env->NewString(reinterpret_cast<const jchar*>(body.data()),
                                      static_cast<jsize>(body.size()));
    callSuccess(env, address, handle, url, bodyText, true);
    env->DeleteLocalRef(bodyText);
}

void hostFails(JNIEnv* env, int64_t address, int64_t handle, const std::string& url, bool flag) {
    jclass helper = env->FindClass(kHelper);
    ASSERT_NE(helper, nullptr);
    // The failure callback takes one text fewer than the success one, as there is no body.
    jmethodID method = env->GetStaticMethodID(helper, "onRequestFailed",
                                              "(JJLjava/lang/String;Ljava/lang/String;Z)V");
    ASSERT_NE(method, nullptr);
    jstring urlText = stage::JniHelper::newStringUTF8(env, url);
    jstring unused = stage::JniHelper::newStringUTF8(env, "host-info");
    env->CallStaticVoidMethod(helper, method, static_cast<jlong>(address),
                              static_cast<jlong>(handle), urlText, unused,
                              flag ? JNI_TRUE : JNI_FALSE);
    EXPECT_FALSE(stage::JniHelper::checkAndClearException(env));
    env->DeleteLocalRef(urlText);
    env->DeleteLocalRef(unused);
    env->DeleteLocalRef(helper);
}

// Gives the address of the implementation object, the type the delegate callbacks receive, and not
// that of the `PFHTTPRequest` around it.
int64_t addressOf(const PFHTTPRequest& request) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(request.getImpl()));
}

}  // namespace pipa::test
