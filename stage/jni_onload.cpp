#include <jni.h>

#include "stage/jni_helper.h"

// The host loads the library with System.loadLibrary/System.load; this is where
// the engine learns which VM it runs in.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    stage::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
