// The host's callbacks that act on the play scene. Each does nothing until the
// scene's set-up has begun.
#include <jni.h>

#include "core/play/main_play_scene.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSongLibSelected(
    JNIEnv*, jclass, jlong, jstring, jlong, jlong, jfloat, jint, jint, jint, jint, jint, jstring,
    jstring, jstring, jstring, jstring, jstring) {
    if (currentPlayScene == nullptr)
        return;
    // Song loading is not part of the scene yet.
}

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSettingEnd(JNIEnv*, jclass) {
    if (currentPlayScene == nullptr)
        return;
}

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_showSkillLoading(JNIEnv*, jclass) {
    if (currentPlayScene == nullptr)
        return;
}

}  // extern "C"
