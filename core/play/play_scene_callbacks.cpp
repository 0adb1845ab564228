// The host's callbacks that act on the play scene. Each does nothing until the
// scene's set-up has begun.
#include <jni.h>

#include "core/play/main_play_scene.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSongLibSelected(
    JNIEnv*, jclass, jlong, jstring, jlong, jlong, jfloat, jint, jint, jint, jint, jint, jstring,
    jstring, jstring, jstring, jstring, jstring) {
    // Song loading arrives with the song-selection flow.
}

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSettingEnd(JNIEnv*, jclass) {
    if (currentPlayScene != nullptr)
        currentPlayScene->onSettingEnd(nullptr);
}

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_showSkillLoading(JNIEnv*, jclass) {
    // The technique-loading overlay arrives with the song-selection flow.
}

}  // extern "C"
