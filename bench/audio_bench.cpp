// The sound engine's per-frame update with a full load of effects (16 fades,
// the cap, and 4 slides) against the real Java host, and what one host call
// costs: the call as the engine makes it (class and method looked up every
// time) and the bare JNI transition with the ids already in hand.
#include <benchmark/benchmark.h>

#include <jni.h>

#include "core/audio/pipa_audio_engine.h"
#include "core/host/host_bridge.h"
#include "hostsim/launcher/jvm_launcher.h"
#include "stage/autorelease_pool.h"
#include "stage/jni_helper.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFades = 16;
constexpr int kSlides = 4;

// The default host answers every sound call without doing anything, so what
// is measured is the core's side and the JNI crossing, not a mixer.
bool startHost() {
    pipa::hostsim::JvmOptions options;
    options.checkJni = false;  // as in the app: no checking layer in the calls
    options.loadCore = false;
    return pipa::hostsim::startJvm(options) != nullptr;
}

void fillFades(PipaAudioEngine* engine) {
    for (int id = 1; id <= kFades; ++id) engine->fadeOut(id);
}

void BM_AudioUpdate16Fades4Slides(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no Java VM");
        return;
    }
    PipaAudioEngine* engine = PipaAudioEngine::create();
    engine->retain();
    fillFades(engine);
    // Long slides stay in their sending phase for the whole run.
    for (int i = 0; i < kSlides; ++i) engine->slideEffect(i, 100 + i, 1.0f, 2, 0.0f, 1.0e6f);
    int64_t hostCalls = 0;
    for (auto _ : state) {
        const size_t fades = engine->getFadeCount();
        engine->update(kFrame);
        hostCalls += static_cast<int64_t>(fades + engine->getSlideCount());
        if (engine->getFadeCount() == 0) {
            // All 16 ended together in this frame, each with its stop.
            hostCalls += kFades;
            state.PauseTiming();
            fillFades(engine);
            stage::AutoreleasePool::getInstance().drain();
            state.ResumeTiming();
        }
    }
    state.counters["host_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(hostCalls), benchmark::Counter::kAvgIterations);
    state.counters["time_per_host_call"] = benchmark::Counter(
        static_cast<double>(hostCalls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine->release();
    stage::AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_AudioUpdate16Fades4Slides);

// One host call exactly as the engine makes it.
void BM_AudioSetVolumeHostCall(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no Java VM");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(HostBridge::setSoundVolume(1, 0.5f));
    }
}
BENCHMARK(BM_AudioSetVolumeHostCall);

// The same call with class and method looked up once: the JNI crossing itself.
void BM_AudioSetVolumeCachedJni(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no Java VM");
        return;
    }
    stage::JniMethodInfo info;
    if (!stage::JniHelper::getStaticMethodInfo(info, HostBridge::kClassPath, "setSoundVolume",
                                               "(IF)V")) {
        state.SkipWithError("host lacks setSoundVolume");
        return;
    }
    for (auto _ : state) {
        info.env->CallStaticVoidMethod(info.classID, info.methodID, jint{1}, jfloat{0.5f});
    }
    info.env->DeleteLocalRef(info.classID);
}
BENCHMARK(BM_AudioSetVolumeCachedJni);

}  // namespace
