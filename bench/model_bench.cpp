// The play scene's model on its own, without nodes, sound or a host: what a
// frame's rules cost beside the whole frames of play_bench.cpp.
#include <benchmark/benchmark.h>

#include "bench/dense_score.h"
#include "core/play/model/passage_practice.h"
#include "core/play/model/performance.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

// The dense score, four chords to a measure.
stage::Array* denseNotes(int chords) {
    stage::Array* notes = stage::Array::create();
    fillDenseScore(notes, chords);
    for (int i = 0; i < static_cast<int>(notes->count()); ++i)
        notes->at<SongBook>(static_cast<size_t>(i))->measure = i / 16 + 1;
    return notes;
}

// Frames of the demonstration through a dense song, the loop passage on or off.
void BM_PerformanceStep(benchmark::State& state) {
    const bool looping = state.range(0) != 0;
    Performance performance;
    PassagePractice practice;
    performance.setNotes(denseNotes(4000));
    stage::AutoreleasePool::getInstance().drain();
    if (looping)
        practice.setLoop(performance.notes(), "", 10);
    long strikes = 0;
    for (auto _ : state) {
        const Performance::Step step = performance.step(1.0f / 60, practice);
        strikes += step.struck >= 0;
        if (step.songEnded)
            performance.rewind();
        benchmark::DoNotOptimize(step);
    }
    state.counters["strikes_per_frame"] =
        benchmark::Counter(static_cast<double>(strikes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PerformanceStep)->Arg(0)->Arg(1);

// Cutting a long song's passages, as each new loop does.
void BM_PassageLoop(benchmark::State& state) {
    stage::Array* notes = denseNotes(static_cast<int>(state.range(0)));
    notes->retain();
    stage::AutoreleasePool::getInstance().drain();
    PassagePractice practice;
    for (auto _ : state) benchmark::DoNotOptimize(practice.setLoop(notes, "", 3));
    notes->release();
}
BENCHMARK(BM_PassageLoop)->Arg(400)->Arg(4000);

}  // namespace
