// The host's answers to JSON requests (see PFHTTPRequestImplAndroid). The host
// calls these on the engine's main thread.
#include <jni.h>

#include <string>

#include "core/host/jni_entries.h"
#include "core/net/json_reply.h"
#include "core/net/pf_http_request_impl_android.h"
#include "core/net/pf_http_request_registry.h"
#include "stage/jni_helper.h"

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onRequestSuccess(
    JNIEnv* env, jclass, jlong address, jlong handle, jstring url, jstring unused, jstring body,
    jboolean flag) {
    PIPA_JNI_ENTRY(NativeHelper, onRequestSuccess);
    // Converted before the lookup because both the failure and the success path below pass it to
    // the delegate.
    std::string urlText = stage::JniHelper::jstringToUTF8(env, url);
    std::string unusedText = stage::JniHelper::jstringToUTF8(env, unused);
    (void)unusedText;
    // The address is only a number until the registry confirms it; a request destroyed in the
    // meantime yields null and the answer ends here.
    PFHTTPRequestImplAndroid* request = PFHTTPRequestRegistry::find(address);
    if (request == nullptr)
        return;
    // Measured before it is converted: a reply too long to parse costs nothing.
    std::string bodyText;
    // A refused body is reported as a failure under the same handle, so a request still waiting
    // for this answer hears of it, while an outdated handle is dropped as usual.
    if (!stage::JniHelper::jstringToUTF8(env, body, kMaxJsonReplyBytes, bodyText))
        return request->deliverFailure(handle, urlText, flag != JNI_FALSE);
    request->deliverSuccess(handle, urlText, bodyText, flag != JNI_FALSE);
}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onRequestFailed(
    JNIEnv* env, jclass, jlong address, jlong handle, jstring url, jstring unused, jboolean flag) {
    PIPA_JNI_ENTRY(NativeHelper, onRequestFailed);
    std::string urlText = stage::JniHelper::jstringToUTF8(env, url);
    std::string unusedText = stage::JniHelper::jstringToUTF8(env, unused);
    (void)unusedText;
    PFHTTPRequestImplAndroid* request = PFHTTPRequestRegistry::find(address);
    if (request == nullptr)
        return;
    // A live address is not enough: deliverFailure() also compares the handle, so a late failure
    // of an earlier start does not reach the delegate.
    request->deliverFailure(handle, urlText, flag != JNI_FALSE);
}
