// Callbacks the host may send that the core accepts and has no use for; they
// exist so that the host's calls resolve and return at once.
#include <jni.h>

#include "core/host/jni_entries.h"

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSongPartSelected(JNIEnv*,
                                                                                        jclass) {
    PIPA_JNI_ENTRY(NativeHelper, onSongPartSelected);
}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSystemConfigLoaded(JNIEnv*,
                                                                                          jclass) {
    PIPA_JNI_ENTRY(NativeHelper, onSystemConfigLoaded);
}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onVideoGuideComplete(JNIEnv*,
                                                                                          jclass) {
    PIPA_JNI_ENTRY(NativeHelper, onVideoGuideComplete);
}
