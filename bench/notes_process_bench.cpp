// `pipa notes FILE` as a whole process (start-up, reading, printing every
// record) against a bare program that only loads FILE with tinyxml2, both
// started the same way in turn.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/generated_scores.h"

extern char** environ;

namespace {

// Seconds from spawning `argv` to its exit with status 0, its output thrown
// away; -1 when it could not start or failed.
double processSeconds(std::vector<std::string> argv) {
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
    while (waitpid(pid, &status, 0) < 0) {
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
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

}  // namespace
