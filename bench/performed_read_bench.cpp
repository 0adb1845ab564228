// The performed reading beside the default one, in the same run and taking
// turns: on generated scores without repeats (the total time, as the same
// records are made) and with the whole score repeated (the time per record).
// Scores stay within the performed reading's bound of 100,000 records and six
// hours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "bench/generated_scores.h"
#include "core/score/music_xml_parser.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

using pipa::bench::ScoreKind;

// Every part's last measure ends with a backward repeat: the whole song twice.
bool repeatWholeScore(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string score = text.str();
    const std::string repeat =
        "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
    for (size_t at = score.find("</part>"); at != std::string::npos;
         at = score.find("</part>", at + repeat.size() + 7)) {
        const size_t close = score.rfind("</measure>", at);
        if (close == std::string::npos)
            return false;
        score.insert(close, repeat);
        at += repeat.size();
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << score;
    return static_cast<bool>(out);
}

// Records made, and the seconds the reading took.
double timedRead(const std::string& path, bool performed, size_t& records) {
    MusicXMLParser* reader = MusicXMLParser::getInstance();
    reader->setPerformedReading(performed);
    stage::Array* notes = stage::Array::create();
    notes->retain();
    const auto start = std::chrono::steady_clock::now();
    // The records made tell the outcome: a read that fails makes none.
    (void)reader->readScoreFile(path, notes);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    records = notes->count();
    notes->release();
    stage::AutoreleasePool::getInstance().drain();
    reader->setPerformedReading(false);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_PerformedRead(benchmark::State& state) {
    const auto kind = static_cast<ScoreKind>(state.range(0));
    const int notes = static_cast<int>(state.range(1));
    const bool repeated = state.range(2) != 0;
    const std::string dir = pipa::bench::makeTempDir("performed-read-bench");
    const std::string path = dir + "score.xml";
    if (dir.empty() || !pipa::bench::writeScore(kind, notes, path) ||
        (repeated && !repeatWholeScore(path))) {
        state.SkipWithError("the score cannot be written");
        return;
    }
    MusicXMLParser::getInstance()->setMaxScoreBytes(size_t{1} << 30);
    std::vector<double> asWritten;
    std::vector<double> asPerformed;
    size_t writtenRecords = 0;
    size_t performedRecords = 0;
    for (auto _ : state) {
        // Taking turns, so that a busy machine slows both alike.
        const double a = timedRead(path, false, writtenRecords);
        const double b = timedRead(path, true, performedRecords);
        asWritten.push_back(a);
        asPerformed.push_back(b);
        state.SetIterationTime(a + b);
    }
    pipa::bench::removeTree(dir);
    if (writtenRecords == 0 || performedRecords < writtenRecords) {
        state.SkipWithError("a reading did not take the whole score");
        return;
    }
    const double written = median(asWritten);
    const double performed = median(asPerformed);
    state.counters["records"] = static_cast<double>(writtenRecords);
    state.counters["performed_records"] = static_cast<double>(performedRecords);
    state.counters["default_ms"] = written * 1e3;
    state.counters["performed_ms"] = performed * 1e3;
    state.counters["total_vs_default"] = performed / written;
    state.counters["per_record_vs_default"] = (performed / static_cast<double>(performedRecords)) /
                                              (written / static_cast<double>(writtenRecords));
}
BENCHMARK(BM_PerformedRead)
    ->ArgsProduct({{pipa::bench::kSingleStaff, pipa::bench::kTwoStaves, pipa::bench::kTwoParts,
                    pipa::bench::kFourParts},
                   {1000, 5000, 10000},
                   {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
