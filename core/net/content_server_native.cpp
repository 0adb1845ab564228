// The desktop host points the core at its own content server before launch.
#include <jni.h>

#include "core/host/jni_entries.h"
#include "core/net/content_server.h"
#include "stage/jni_helper.h"

extern "C" JNIEXPORT void JNICALL
Java_com_vantorel_stage_Engine_nativeSetContentServer(JNIEnv* env, jclass, jstring baseUrl) {
    PIPA_JNI_ENTRY(Engine, nativeSetContentServer);
    const std::string url = stage::JniHelper::jstringToUTF8(env, baseUrl);
    if (!url.empty())
        ContentServer::setBaseUrl(url);
}
