// The host's callbacks that act on the play scene. Each does nothing until the
// scene's set-up has begun.
#include <jni.h>

#include "core/host/jni_entries.h"
#include "core/play/main_play_scene.h"

extern "C" {

// The scene also gets this event from its onSettingPipaEnd observer, which passes an object; the
// host has none to pass, hence the null.
JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_onSettingEnd(JNIEnv*, jclass) {
    PIPA_JNI_ENTRY(NativeHelper, onSettingEnd);
    if (currentPlayScene != nullptr)
        currentPlayScene->onSettingEnd(nullptr);
}

// Passage practice, set by the host's player controls.
JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_setPlaybackRate(JNIEnv*, jclass,
                                                                          jfloat rate) {
    PIPA_JNI_ENTRY(NativeHelper, setPlaybackRate);
    // currentPlayScene is set early in init and cleared by the destructor, so this test also
    // covers calls that come after the scene is gone.
    if (currentPlayScene != nullptr)
        currentPlayScene->setPlaybackRate(rate);
}

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_setPassageLoop(JNIEnv*, jclass,
                                                                         jint passage) {
    PIPA_JNI_ENTRY(NativeHelper, setPassageLoop);
    // The number goes on as received; setLoop judges it against the song's passages, and when it
    // gives no loop the scene only refreshes the badge.
    if (currentPlayScene != nullptr)
        currentPlayScene->setPassageLoop(passage);
}

JNIEXPORT void JNICALL Java_com_vantorel_jni_NativeHelper_setSpeedTrainer(JNIEnv*, jclass,
                                                                          jfloat start,
                                                                          jfloat step,
                                                                          jfloat target) {
    PIPA_JNI_ENTRY(NativeHelper, setSpeedTrainer);
    // The start rate takes effect only if the step and target are accepted.
    if (currentPlayScene != nullptr)
        currentPlayScene->setSpeedTrainer(start, step, target);
}

}  // extern "C"
