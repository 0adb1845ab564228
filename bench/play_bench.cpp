// The play scene's own per-frame work while it demonstrates a dense score, and
// the cost of building the scene.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "bench/dense_score.h"
#include "core/app/pipa_app.h"
#include "core/play/main_play_scene.h"
#include "core/score/song_book.h"
#include "hostsim/launcher/jvm_launcher.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/jni_helper.h"

namespace {

bool startHost() {
    static bool started = [] {
        pipa::hostsim::JvmOptions options;
        options.checkJni = false;
        if (pipa::hostsim::startJvm(options) == nullptr)
            return false;
        // The default desktop host answers every call without recording it.
        stage::JniHelper::callStaticVoidMethod("com/vantorel/hostsim/TestControl", "installDefault",
                                               "()V");
        stage::FileUtils::getInstance().setResourceRoot(PIPA_BINARY_DIR "/assets");
        stage::Director::getInstance()->setFrameSize(720, 1280);
        PipaApp::configureScreenAndAssets();
        return true;
    }();
    return started;
}

// The measured frame, in a function of its own so that callgrind can count
// just these (--toggle-collect='*demonstrationFrame*'); the counter says how many
// ran in the process, over all of the benchmark's rounds.
long g_measuredFrames = 0;
__attribute__((noinline)) void demonstrationFrame(stage::Director* director) {
    director->mainLoop(1.0f / 60);
    ++g_measuredFrames;
}

void runDemonstration(benchmark::State& state) {
    stage::Director* director = stage::Director::getInstance();
    MainPlayScene* scene = MainPlayScene::createScene();
    director->runWithScene(scene);
    director->mainLoop(0);
    stage::Array* notes = stage::Array::create();
    fillDenseScore(notes, 40000);
    scene->setSongNotes(notes);
    stage::AutoreleasePool::getInstance().drain();  // the records' creation is not a frame's work
    scene->showMode(SceneMode::Listening);
    scene->notesAutoPlay(scene->state().performance().notes());
    for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);  // past the one-second lead-in
    for (auto _ : state) demonstrationFrame(director);
    state.counters["measured_frames_in_process"] = static_cast<double>(g_measuredFrames);
    director->end();
    stage::AutoreleasePool::getInstance().drain();
}

void BM_DemonstrationFrame(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no JVM");
        return;
    }
    runDemonstration(state);
    state.SetLabel("4 voices, a chord every 1/15 s, four strings shaking, JVM host");
}
BENCHMARK(BM_DemonstrationFrame)->Unit(benchmark::kMicrosecond);

// The scene's own work alone: without a VM every host call returns at once.
// Run it in a process of its own (a filter), under callgrind for a count of
// instructions that does not depend on the machine's load.
void BM_DemonstrationFrameNoHost(benchmark::State& state) {
    if (stage::JniHelper::getJavaVM() != nullptr) {
        state.SkipWithError("needs a process without a JVM: run it alone with a filter");
        return;
    }
    stage::FileUtils::getInstance().setResourceRoot(PIPA_BINARY_DIR "/assets");
    stage::Director::getInstance()->setFrameSize(720, 1280);
    PipaApp::configureScreenAndAssets();
    runDemonstration(state);
    state.SetLabel("scene, actions and sound engine only");
}
BENCHMARK(BM_DemonstrationFrameNoHost)->Unit(benchmark::kMicrosecond);

// A running scene demonstrating the dense score, `chordsPerMeasure` chords to
// each of its measures.
MainPlayScene* startMeasuredDemonstration(int chords, int chordsPerMeasure) {
    stage::Director* director = stage::Director::getInstance();
    MainPlayScene* scene = MainPlayScene::createScene();
    director->runWithScene(scene);
    director->mainLoop(0);
    stage::Array* notes = stage::Array::create();
    fillDenseScore(notes, chords);
    scene->setSongNotes(notes);
    for (size_t i = 0; i < scene->state().performance().notes()->count(); ++i)
        scene->state().performance().notes()->at<SongBook>(i)->measure =
            static_cast<int>(i / (4 * chordsPerMeasure)) + 1;
    stage::AutoreleasePool::getInstance().drain();
    scene->showMode(SceneMode::Listening);
    scene->notesAutoPlay(scene->state().performance().notes());
    return scene;
}

// The same frame with a passage on a loop at three quarters of the speed,
// against the plain frame measured in the same run (BM_DemonstrationFrame).
void BM_DemonstrationFrameLooped(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no JVM");
        return;
    }
    stage::Director* director = stage::Director::getInstance();
    // Sixteen chords a measure: passages of four measures last 4.3 s.
    MainPlayScene* scene = startMeasuredDemonstration(40000, 16);
    scene->setPlaybackRate(0.75f);
    scene->setPassageLoop(3);
    for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);
    for (auto _ : state) demonstrationFrame(director);
    director->end();
    stage::AutoreleasePool::getInstance().drain();
    state.SetLabel("the dense score, passage 3 looped at 75%");
}
BENCHMARK(BM_DemonstrationFrameLooped)->Unit(benchmark::kMicrosecond);

long residentPages() {
    long size = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident;
}

// 10,000 passes of a short loop: the memory a long practice session holds.
void BM_LoopMemory(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no JVM");
        return;
    }
    const long page = sysconf(_SC_PAGESIZE);
    for (auto _ : state) {
        stage::Director* director = stage::Director::getInstance();
        MainPlayScene* scene = startMeasuredDemonstration(64, 1);
        scene->setChosenSong(SongChoice::ownScore("2-2"));  // one chord: a pass takes a few frames
        scene->setPassageLoop(0);
        auto passesSoFar = [scene] { return scene->state().practice().passesDone(); };
        while (passesSoFar() < 1000) director->mainLoop(1.0f / 60);
        const long before = residentPages();
        while (passesSoFar() < 10000) director->mainLoop(1.0f / 60);
        const long after = residentPages();
        state.counters["rss_growth_per_pass_B"] =
            static_cast<double>((after - before) * page) / 9000.0;
        state.counters["rss_MiB"] = static_cast<double>(after * page) / (1 << 20);
        director->end();
        stage::AutoreleasePool::getInstance().drain();
    }
    state.SetLabel("passes 1,000 to 10,000 of a one-chord loop");
}
BENCHMARK(BM_LoopMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// A finger sliding on the main strings: dispatch, hit tests and press tips.
void BM_TouchMoveOnTheStrings(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no JVM");
        return;
    }
    stage::Director* director = stage::Director::getInstance();
    MainPlayScene* scene = MainPlayScene::createScene();
    director->runWithScene(scene);
    director->mainLoop(0);
    stage::EventDispatcher& events = director->getEventDispatcher();
    events.touchesBegan({{1, stage::Vec2(384, 600)}, {2, stage::Vec2(470, 300)}});
    float y = 600;
    for (auto _ : state) {
        y = y > 900 ? 600 : y + 0.5f;  // stays on one segment for many moves, then crosses
        events.touchesMoved({{1, stage::Vec2(384, y)}, {2, stage::Vec2(470, 300)}});
    }
    events.cancelAllTouches();
    director->end();
    stage::AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_TouchMoveOnTheStrings)->Unit(benchmark::kMicrosecond);

void BM_SceneSetUp(benchmark::State& state) {
    if (!startHost()) {
        state.SkipWithError("no JVM");
        return;
    }
    for (auto _ : state) {
        MainPlayScene* scene = MainPlayScene::createScene();
        benchmark::DoNotOptimize(scene);
        stage::AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_SceneSetUp)->Unit(benchmark::kMillisecond);

}  // namespace
