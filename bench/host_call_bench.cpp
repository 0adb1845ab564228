// Cost of one static host call through JniHelper with the real JVM: the
// lookup of class and method at every call plus the call itself.
#include <benchmark/benchmark.h>
#include <jni.h>

#include "hostsim/launcher/jvm_launcher.h"
#include "stage/jni_helper.h"

namespace {

constexpr const char* kBridge = "com/vantorel/jni/HostBridge";

JNIEnv* benchEnv() {
    static JNIEnv* env = [] {
        pipa::hostsim::JvmOptions options;
        options.checkJni = false;  // measure the calls as they run in the app
        options.loadCore = false;
        if (pipa::hostsim::startJvm(options) == nullptr)
            return static_cast<JNIEnv*>(nullptr);
        // The plain host: answers without recording, so memory stays flat.
        stage::JniHelper::callStaticVoidMethod("com/vantorel/hostsim/TestControl", "installDefault",
                                               "()V");
        return stage::JniHelper::getEnv();
    }();
    return env;
}

void BM_HostCallIntNoArgs(benchmark::State& state) {
    if (benchEnv() == nullptr)
        return state.SkipWithError("no JVM");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            stage::JniHelper::callStaticIntMethod(0, kBridge, "getUserId", "()I"));
    }
}
BENCHMARK(BM_HostCallIntNoArgs);

void BM_HostCallVoidIntFloat(benchmark::State& state) {
    if (benchEnv() == nullptr)
        return state.SkipWithError("no JVM");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            stage::JniHelper::callStaticVoidMethod(kBridge, "setSoundVolume", "(IF)V", 3, 0.5f));
    }
}
BENCHMARK(BM_HostCallVoidIntFloat);

void BM_HostCallStringResult(benchmark::State& state) {
    if (benchEnv() == nullptr)
        return state.SkipWithError("no JVM");
    for (auto _ : state) {
        benchmark::DoNotOptimize(stage::JniHelper::callStaticStringMethod(
            "", kBridge, "getAdTipsLoading", "()Ljava/lang/String;"));
    }
}
BENCHMARK(BM_HostCallStringResult);

// For comparison: the same "()I" call with class and method looked up once,
// which the host contract does not allow; the difference is the lookup's cost.
void BM_CachedJniCallIntNoArgs(benchmark::State& state) {
    JNIEnv* env = benchEnv();
    if (env == nullptr)
        return state.SkipWithError("no JVM");
    jclass bridge = env->FindClass(kBridge);
    jmethodID method = env->GetStaticMethodID(bridge, "getUserId", "()I");
    for (auto _ : state) benchmark::DoNotOptimize(env->CallStaticIntMethod(bridge, method));
    env->DeleteLocalRef(bridge);
}
BENCHMARK(BM_CachedJniCallIntNoArgs);

}  // namespace
