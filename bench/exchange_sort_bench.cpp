// The note list's sort on the start times of multi-part scores, against a
// plain stable sort of the same keys in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "core/score/exchange_sort.h"

namespace {

// `parts` parts one after another, each rising through `notes` start times,
// a third of them shared with the next note as chords.
std::vector<float> partStartTimes(int parts, int notes) {
    std::mt19937 random(11);
    std::vector<float> keys;
    for (int part = 0; part < parts; ++part) {
        float time = 0;
        for (int i = 0; i < notes; ++i) {
            keys.push_back(time);
            if (random() % 3 != 0)
                time += 0.25f;
        }
    }
    return keys;
}

double stableSortSeconds(const std::vector<float>& keys) {
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto start = std::chrono::steady_clock::now();
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    benchmark::DoNotOptimize(order.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExchangeSort(benchmark::State& state) {
    const std::vector<float> keys =
        partStartTimes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double anchor = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(exchangeSortOrder(keys));
        state.PauseTiming();
        anchor += stableSortSeconds(keys);
        state.ResumeTiming();
    }
    state.counters["stable_sort_ms"] =
        benchmark::Counter(anchor * 1e3, benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(state.range(0)) + " parts x " + std::to_string(state.range(1)) +
                   " notes");
}
BENCHMARK(BM_ExchangeSort)
    ->Args({1, 40000})
    ->Args({2, 1000})
    ->Args({2, 20000})
    ->Args({4, 20000})
    ->Args({2, 50000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
