#include <jni.h>

// Callbacks the host may send that the core accepts and has no use for; they
// exist so that the host's calls resolve and return at once.

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSongPartSelected(JNIEnv*,
                                                                                        jclass) {}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSystemConfigLoaded(JNIEnv*,
                                                                                          jclass) {}

extern "C" JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onVideoGuideComplete(JNIEnv*,
                                                                                          jclass) {}
