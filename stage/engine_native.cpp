// The engine's native entry points for its Java side: the platform's view calls
// these on the thread that renders, which is the engine's main thread.
#include <jni.h>

#include <string>
#include <utility>
#include <vector>

#include "stage/application.h"
#include "stage/director.h"
#include "stage/event_dispatcher.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/jni_helper.h"
#include "stage/main_thread.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "stage/snapshot.h"

namespace {

using Points = std::vector<std::pair<int, stage::Vec2>>;

// Frame pixels count down from the top and design units up from the bottom, so each touch point
// goes through this flip before it reaches the dispatcher.
stage::Vec2 toDesign(float x, float y) {
    return stage::Director::getInstance()->framePointToDesign(x, y);
}

// Joins three parallel Java arrays into pairs of finger id and design point. A null array, or a
// coordinate array shorter than ids, yields an empty list rather than part of a batch; surplus
// coordinates are ignored.
Points readPoints(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
    Points points;
    if (ids == nullptr || xs == nullptr || ys == nullptr)
        return points;
    jsize n = env->GetArrayLength(ids);
    if (env->GetArrayLength(xs) < n || env->GetArrayLength(ys) < n)
        return points;
    std::vector<jint> idValues(static_cast<size_t>(n));
    std::vector<jfloat> xValues(static_cast<size_t>(n)), yValues(static_cast<size_t>(n));
    // The region calls copy into our own buffers, so nothing has to be handed back to the VM, and
    // the length checks above keep them within bounds.
    env->GetIntArrayRegion(ids, 0, n, idValues.data());
    env->GetFloatArrayRegion(xs, 0, n, xValues.data());
    env->GetFloatArrayRegion(ys, 0, n, yValues.data());
    for (jsize i = 0; i < n; ++i) {
        points.emplace_back(
            idValues[static_cast<size_t>(i)],
            toDesign(xValues[static_cast<size_t>(i)], yValues[static_cast<size_t>(i)]));
    }
    return points;
}

stage::EventDispatcher& events() {
    return stage::Director::getInstance()->getEventDispatcher();
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeInit(JNIEnv* env, jclass,
                                                                 jint frameWidth, jint frameHeight,
                                                                 jstring writablePath,
                                                                 jstring resourceRoot) {
    // Claimed before any other step, because the other entry points check for this thread.
    // nativeShutdown gives it up again.
    stage::claimMainThread();
    stage::FileUtils& files = stage::FileUtils::getInstance();
    // The paths and the frame size are in place before the app is made, so its launch code can
    // already read files and set a design resolution, which divides by the frame height.
    files.setWritablePath(stage::JniHelper::jstringToUTF8(env, writablePath));
    files.setResourceRoot(stage::JniHelper::jstringToUTF8(env, resourceRoot));
    stage::Director::getInstance()->setFrameSize(static_cast<float>(frameWidth),
                                                 static_cast<float>(frameHeight));
    stage::createApplication();
    // The Application constructor registers the instance, so this finds what createApplication
    // made, or null if it made none, in which case there is nothing to launch.
    stage::Application* app = stage::Application::getInstance();
    if (app == nullptr)
        return;
    app->initSurfaceAttributes();
    app->applicationDidFinishLaunching();
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeFrame(JNIEnv*, jclass, jfloat dt) {
    stage::checkMainThread("Engine.nativeFrame");
    // A negative, infinite or NaN dt is taken as zero by mainLoop, so the frame still runs but no
    // time passes.
    stage::Director::getInstance()->mainLoop(dt);
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeSetWallClockFollowsFrames(
    JNIEnv*, jclass, jboolean follows) {
    stage::checkMainThread("Engine.nativeSetWallClockFollowsFrames");
    stage::Director::getInstance()->setWallClockFollowsFrames(follows == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_com_vantorel_stage_Engine_nativeAwaitTransfers(JNIEnv*, jclass,
                                                                              jdouble seconds) {
    stage::checkMainThread("Engine.nativeAwaitTransfers");
    // This holds the thread that runs the frames, so no frame passes until it returns.
    return stage::HttpClient::awaitTransfers(seconds) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                         jfloat x, jfloat y) {
    stage::checkMainThread("Engine.nativeTouchesBegin");
    // A finger goes down or up on its own, so begin and end carry one point, while move and cancel
    // take a batch of all the fingers concerned.
    events().touchesBegan({{id, toDesign(x, y)}});
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeTouchesMove(JNIEnv* env, jclass,
                                                                        jintArray ids,
                                                                        jfloatArray xs,
                                                                        jfloatArray ys) {
    stage::checkMainThread("Engine.nativeTouchesMove");
    events().touchesMoved(readPoints(env, ids, xs, ys));
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeTouchesEnd(JNIEnv*, jclass, jint id,
                                                                       jfloat x, jfloat y) {
    stage::checkMainThread("Engine.nativeTouchesEnd");
    events().touchesEnded({{id, toDesign(x, y)}});
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeTouchesCancel(JNIEnv* env, jclass,
                                                                          jintArray ids,
                                                                          jfloatArray xs,
                                                                          jfloatArray ys) {
    stage::checkMainThread("Engine.nativeTouchesCancel");
    events().touchesCancelled(readPoints(env, ids, xs, ys));
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeKeyBack(JNIEnv*, jclass) {
    stage::checkMainThread("Engine.nativeKeyBack");
    // Press and release come in the same call, so listeners for either hear one whole keystroke
    // with no frame in between.
    events().keyPressed(stage::KeyCode::Back);
    events().keyReleased(stage::KeyCode::Back);
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeOnPause(JNIEnv*, jclass) {
    stage::checkMainThread("Engine.nativeOnPause");
    // There is no instance before nativeInit or once the app is destroyed, and a pause arriving
    // then is ignored.
    if (stage::Application* app = stage::Application::getInstance())
        app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeOnResume(JNIEnv*, jclass) {
    stage::checkMainThread("Engine.nativeOnResume");
    if (stage::Application* app = stage::Application::getInstance())
        app->applicationWillEnterForeground();
}

// Android gives native code no certificate file of its own: the app hands over
// a PEM file of the authorities its content server's certificate chains to.
JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeSetExtraCAFile(JNIEnv* env, jclass,
                                                                           jstring pemPath) {
    stage::checkMainThread("Engine.nativeSetExtraCAFile");
    stage::HttpClient::getInstance()->setExtraCAFile(stage::JniHelper::jstringToUTF8(env, pemPath));
}

JNIEXPORT void JNICALL Java_com_vantorel_stage_Engine_nativeShutdown(JNIEnv*, jclass) {
    stage::checkMainThread("Engine.nativeShutdown");
    // The scenes leave first, while the application still exists for their onExit and cleanup to
    // use. The thread is given up last, after all the work that belongs to it.
    stage::Director::getInstance()->end();
    stage::destroyApplication();
    stage::releaseMainThread();
}

}  // extern "C"

// What the screen shows, for the desktop host's snapshots and its printout.
extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vantorel_stage_Engine_nativeSnapshot(JNIEnv* env, jclass,
                                                                         jstring pngPath) {
    stage::checkMainThread("Engine.nativeSnapshot");
    return stage::writeSnapshot(stage::JniHelper::jstringToUTF8(env, pngPath)) ? JNI_TRUE
                                                                               : JNI_FALSE;
}

// The frame as 0xRRGGBB ints, rows from the top, for a live view: an int[] is
// what an AWT image holds, so the host copies nothing more.
JNIEXPORT jboolean JNICALL Java_com_vantorel_stage_Engine_nativeFramePixels(JNIEnv* env, jclass,
                                                                            jintArray out) {
    stage::checkMainThread("Engine.nativeFramePixels");
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    if (scene == nullptr || out == nullptr)
        return JNI_FALSE;
    // Each call draws the running scene afresh into its own renderer. No scheduler, action or
    // clock moves, so asking for the pixels does not advance the app.
    stage::Renderer renderer = stage::Renderer::forDirector();
    const size_t count = static_cast<size_t>(renderer.width()) * static_cast<size_t>(renderer.height());
    // A 720 by 1280 frame needs 921600 ints. A longer array is accepted and only its first count
    // entries are written; a shorter one is refused before any drawing.
    if (static_cast<size_t>(env->GetArrayLength(out)) < count)
        return JNI_FALSE;
    // Opaque black lies under the scene, since the alpha byte is dropped from the result.
    renderer.clear(stage::Color4B(0, 0, 0, 255));
    renderer.render(scene);
    const std::vector<uint8_t>& rgba = renderer.pixels();
    std::vector<jint> rgb(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &rgba[4 * i];
        // Red 255, green 128 and blue 0 become 0xFF8000. The top byte stays zero, so the value
        // never turns negative as a Java int.
        rgb[i] = static_cast<jint>((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
    }
    env->SetIntArrayRegion(out, 0, static_cast<jsize>(count), rgb.data());
    return JNI_TRUE;
}

JNIEXPORT jobjectArray JNICALL Java_com_vantorel_stage_Engine_nativeVisibleTexts(JNIEnv* env,
                                                                                 jclass) {
    stage::checkMainThread("Engine.nativeVisibleTexts");
    const std::vector<std::string> texts = stage::visibleLabelTexts();
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr)
        return nullptr;
    jobjectArray array =
        env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    // The array keeps its own hold on the element class, so the local reference can go before the
    // null check and both paths are covered.
    env->DeleteLocalRef(stringClass);
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < texts.size(); ++i) {
        jstring text = stage::JniHelper::newStringUTF8(env, texts[i]);
        // Stops at the first string that cannot be made, as a Java exception may be pending then.
        // The remaining slots keep the null they were created with.
        if (text == nullptr)
            break;
        env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
        // Local references otherwise last until the native method returns, and a screen with many
        // labels could fill the VM's table of them.
        env->DeleteLocalRef(text);
    }
    return array;
}

JNIEXPORT jfloatArray JNICALL Java_com_vantorel_stage_Engine_nativeVisiblePictures(
    JNIEnv* env, jclass, jstring fileName) {
    stage::checkMainThread("Engine.nativeVisiblePictures");
    const std::vector<stage::Vec2> centres =
        stage::visiblePictureCentres(stage::JniHelper::jstringToUTF8(env, fileName));
    // The centres are flattened to x, y pairs: (10, 20) and (30, 40) return as 10, 20, 30, 40, so
    // the array is twice as long as the number of pictures.
    std::vector<jfloat> xy;
    for (const stage::Vec2& c : centres) {
        xy.push_back(c.x);
        xy.push_back(c.y);
    }
    jfloatArray array = env->NewFloatArray(static_cast<jsize>(xy.size()));
    // With no picture found the caller gets an empty array, not null; null means the array could
    // not be allocated.
    if (array != nullptr && !xy.empty())
        env->SetFloatArrayRegion(array, 0, static_cast<jsize>(xy.size()), xy.data());
    return array;
}

}  // extern "C"
