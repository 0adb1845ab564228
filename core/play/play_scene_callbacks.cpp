// The host's callbacks that act on the play scene. Each does nothing until the
// scene's set-up has begun.
#include <jni.h>

#include "core/play/main_play_scene.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSettingEnd(JNIEnv*, jclass) {
    if (currentPlayScene != nullptr)
        currentPlayScene->onSettingEnd(nullptr);
}

}  // extern "C"
