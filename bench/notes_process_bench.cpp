// `pipa notes FILE` as a whole process (start-up, reading, printing every
// record) against a bare program that only loads FILE with tinyxml2, both
// started the same way in turn; and the score tools refusing a file far over
// the reader's size limit, which they do before reading it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/generated_scores.h"

extern char** environ;

namespace {

// Seconds from spawning `argv` to its exit with `status` (0 unless said), its
// output thrown away; -1 when it could not start or ended otherwise.
// `peakKilobytes`, when given, gets the process's largest resident size.
double processSeconds(std::vector<std::string> argv, int expectedStatus = 0,
                      long* peakKilobytes = nullptr) {
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(&arg[0]);
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    struct rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (peakKilobytes != nullptr)
        *peakKilobytes = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == expectedStatus ? seconds : -1;
}

void BM_NotesProcess(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    char folder[] = "/tmp/pipa-notes-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string score = std::string(folder) + "/score.xml";
    if (!pipa::bench::writeScore(pipa::bench::kTwoParts, notes, score)) {
        state.SkipWithError("the score could not be written");
        return;
    }
    const std::string pipa = PIPA_BINARY_DIR "/bin/pipa";
    const std::string bare = PIPA_BINARY_DIR "/bin/pipa_bare_tinyxml2_load";
    double notesSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        // Taking turns, so that neither always finds the file and the
        // libraries warmer than the other.
        const double a = processSeconds({pipa, "notes", score});
        const double b = processSeconds({bare, score});
        const double c = processSeconds({bare, score});
        const double d = processSeconds({pipa, "notes", score});
        if (a < 0 || b < 0 || c < 0 || d < 0) {
            state.SkipWithError(
                "pipa notes or the bare loader failed (is the score over the limit?)");
            break;
        }
        state.SetIterationTime((a + d) / 2);
        notesSeconds += a + d;
        bareSeconds += b + c;
    }
    unlink(score.c_str());
    rmdir(folder);
    if (bareSeconds > 0) {
        state.counters["vs_bare_loader"] = notesSeconds / bareSeconds;
        state.counters["bare_loader_ms"] =
            bareSeconds / static_cast<double>(2 * state.iterations()) * 1e3;
    }
}
// Up to 50,000 notes (11.7 MB): a larger score is over the reader's 16 MiB limit.
BENCHMARK(BM_NotesProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A score of 197 MB (a valid one padded with spaces) given to each score tool:
// one line and exit 2 before any of it is read, so time and memory are those
// of a start-up, whatever the file's size.
void BM_OverLimitScoreRefused(benchmark::State& state, const char* tool) {
    char folder[] = "/tmp/pipa-refusal-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string score = std::string(folder) + "/huge.xml";
    bool written = false;
    if (FILE* out = std::fopen(score.c_str(), "wb")) {
        const std::string head =
            "<score-partwise><part id=\"P\"><measure><note><pitch><step>C</step><octave>4"
            "</octave></pitch><duration>1</duration></note></measure></part>";
        const std::string spaces(1 << 20, ' ');
        written = std::fwrite(head.data(), 1, head.size(), out) == head.size();
        for (int i = 0; i < 197 && written; ++i)
            written = std::fwrite(spaces.data(), 1, spaces.size(), out) == spaces.size();
        written = std::fputs("</score-partwise>", out) >= 0 && written;
        written = std::fclose(out) == 0 && written;
    }
    if (!written) {
        state.SkipWithError("the score could not be written");
        unlink(score.c_str());
        rmdir(folder);
        return;
    }
    const std::string pipa = PIPA_BINARY_DIR "/bin/pipa";
    long peak = 0;
    for (auto _ : state) {
        const double seconds = processSeconds({pipa, tool, score}, 2, &peak);
        if (seconds < 0) {
            state.SkipWithError("the tool did not refuse the score with exit status 2");
            break;
        }
        state.SetIterationTime(seconds);
    }
    unlink(score.c_str());
    rmdir(folder);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK_CAPTURE(BM_OverLimitScoreRefused, notes, "notes")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OverLimitScoreRefused, check, "check")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OverLimitScoreRefused, timeline, "timeline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
