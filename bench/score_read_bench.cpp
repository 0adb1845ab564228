// Reading generated scores beside tinyxml2's load of the same file, each as a
// ratio reader / tinyxml2: wall time warm in-process, time and peak resident
// growth in a freshly forked child, and instructions where the processor's
// counter can be read (else bench/instruction_ratios.sh counts them).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "bench/generated_scores.h"
#include "bench/score_work.h"
#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

using pipa::bench::ScoreKind;

// One file per kind and size, written when first wanted, in one scratch folder
// that goes at exit (forked children leave through _exit and never remove it).
class ScoreFiles {
public:
    ~ScoreFiles() {
        if (!dir_.empty())
            pipa::bench::removeTree(dir_);
    }

    // Empty when the file cannot be written.
    const std::string& path(ScoreKind kind, int notes) {
        static const std::string none;
        auto key = std::make_pair(static_cast<int>(kind), notes);
        auto found = paths_.find(key);
        if (found != paths_.end())
            return found->second;
        if (dir_.empty())
            dir_ = pipa::bench::makeTempDir("score-read-bench");
        if (dir_.empty())
            return none;
        std::string path =
            dir_ + pipa::bench::scoreKindToken(kind) + "-" + std::to_string(notes) + ".xml";
        if (!pipa::bench::writeScore(kind, notes, path))
            return none;
        return paths_[key] = path;
    }

private:
    std::string dir_;
    std::map<std::pair<int, int>, std::string> paths_;
};

ScoreFiles& scoreFiles() {
    static ScoreFiles files;
    return files;
}

size_t fileBytes(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

// The generated scores are far over the default limit, and a file over it is
// deleted unread: the limit is raised for the benchmark and put back after.
class ScoreLimitRaised {
public:
    explicit ScoreLimitRaised(size_t bytes)
        : saved_(MusicXMLParser::getInstance()->getMaxScoreBytes()) {
        MusicXMLParser::getInstance()->setMaxScoreBytes(std::max(saved_, bytes));
    }
    ~ScoreLimitRaised() { MusicXMLParser::getInstance()->setMaxScoreBytes(saved_); }
    ScoreLimitRaised(const ScoreLimitRaised&) = delete;
    ScoreLimitRaised& operator=(const ScoreLimitRaised&) = delete;

private:
    size_t saved_;
};

using Work = pipa::bench::ScoreWork;
using pipa::bench::loadWithTinyxml2;
using pipa::bench::readScore;

struct Timed {
    double seconds;
    size_t result;
};

Timed timed(Work work, const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    size_t result = work(path);
    benchmark::DoNotOptimize(result);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            result};
}

// A field of /proc/self/status in KiB, 0 when absent. Reads without the heap,
// so that a child's own measuring does not move what it measures.
long statusKiB(const char* field) {
    char text[16384];
    int fd = ::open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return 0;
    ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    for (const char* line = text; line != nullptr && *line != '\0';) {
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            return std::atol(line + std::strlen(field));
        line = std::strchr(line, '\n');
        if (line != nullptr)
            ++line;
    }
    return 0;
}

struct FreshRun {
    double seconds = 0;
    double peakGrowthKiB = 0;
    size_t result = 0;
    bool ok = false;
};

// One piece of work in a child forked from this process: its heap pages are
// new, as on a phone's first read. The child resets its peak resident size,
// notes its resident size, works, and sends back the time and the peak's
// growth over that resident size. With `workedBefore` the child first does
// the same work once and gives its free heap back: the code it runs is then
// in memory, as it is in an app that has run it, and the growth is only the
// memory the work takes (a fresh child maps the pages of the code it runs
// anew, half a megabyte more for the reader than for tinyxml2's load).
FreshRun inFreshChild(Work work, const std::string& path, bool workedBefore) {
    FreshRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    // What the parent gave back to the system stays given back: the child
    // starts from the same state for either work.
    ::malloc_trim(0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        FreshRun child;
        if (workedBefore) {
            timed(work, path);
            ::malloc_trim(0);
        }
        int refs = ::open("/proc/self/clear_refs", O_WRONLY);
        bool reset = refs >= 0 && ::write(refs, "5", 1) == 1;
        if (refs >= 0)
            ::close(refs);
        long before = statusKiB("VmRSS:");
        Timed done = timed(work, path);
        long peak = statusKiB("VmHWM:");
        child.seconds = done.seconds;
        child.result = done.result;
        child.peakGrowthKiB = static_cast<double>(peak - before);
        child.ok = reset && before > 0 && peak >= before;
        bool sent = ::write(fds[1], &child, sizeof child) == static_cast<ssize_t>(sizeof child);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    FreshRun got;
    size_t received = 0;
    while (received < sizeof got) {
        ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&got) + received, sizeof got - received);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (received == sizeof got && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        run = got;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// User-space instructions through the processor's counter, where the kernel
// offers one (virtual machines often do not).
class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
        if (fd_ < 0)
            problem_ = std::strerror(errno);
    }
    ~InstructionCounter() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return fd_ >= 0; }
    const std::string& problem() const { return problem_; }

    // The instructions of one run of `work`; 0 when they cannot be read.
    double count(Work work, const std::string& path, size_t* result) {
        ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
        *result = work(path);
        ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        uint64_t value = 0;
        if (::read(fd_, &value, sizeof value) != static_cast<ssize_t>(sizeof value))
            return 0;
        return static_cast<double>(value);
    }

private:
    int fd_ = -1;
    std::string problem_;
};

InstructionCounter& instructionCounter() {
    static InstructionCounter counter;
    static bool told = false;
    if (!counter.available() && !told) {
        told = true;
        std::fprintf(stderr,
                     "score reads: no instruction counter here (perf_event_open: %s); "
                     "./run.sh bench instructions counts them under callgrind\n",
                     counter.problem().c_str());
    }
    return counter;
}

constexpr double kMiB = 1024.0 * 1024.0;

// The file of the benchmark's kind and size, written once; empty, with the
// benchmark skipped, when it cannot be written.
std::string scoreOf(benchmark::State& state) {
    ::setenv("PIPA_QUIET_LOG", "1", 1);
    auto kind = static_cast<ScoreKind>(state.range(0));
    state.SetLabel(pipa::bench::scoreKindName(kind));
    const std::string& path = scoreFiles().path(kind, static_cast<int>(state.range(1)));
    if (path.empty())
        state.SkipWithError("the score could not be written");
    return path;
}

void BM_ScoreRead(benchmark::State& state) {
    int notes = static_cast<int>(state.range(1));
    const size_t expected = static_cast<size_t>(notes);
    const std::string path = scoreOf(state);
    if (path.empty())
        return;
    ScoreLimitRaised limit(fileBytes(path));
    // The warm-up, and the check that both take the file at all. A million
    // notes goes without: every run of that size takes its pages new from the
    // system anyway, and the round below checks the counts.
    if (notes < 1000000 && readScore(path) != expected) {
        state.SkipWithError("the reader did not read every note");
        return;
    }
    if (notes < 1000000 && loadWithTinyxml2(path) != 1) {
        state.SkipWithError("tinyxml2 did not load the score");
        return;
    }

    // Warm, in-process: read, load, load, read, so that each follows either
    // one as often, and neither inherits the other's heap more than it lends.
    double readSeconds = 0;
    double loadSeconds = 0;
    int64_t reads = 0;
    for (auto _ : state) {
        Timed a = timed(readScore, path);
        Timed b = timed(loadWithTinyxml2, path);
        Timed c = timed(loadWithTinyxml2, path);
        Timed d = timed(readScore, path);
        if (a.result != expected || d.result != expected || b.result != 1 || c.result != 1) {
            state.SkipWithError("a warm read or load did not take the whole score");
            break;
        }
        state.SetIterationTime((a.seconds + d.seconds) / 2);
        readSeconds += a.seconds + d.seconds;
        loadSeconds += b.seconds + c.seconds;
        reads += 2;
    }
    if (state.error_occurred() || reads == 0)
        return;

    // Fresh: each run alone in a new child, taking turns which goes first;
    // the memory in children that have done the work once before.
    const int runs = notes >= 1000000 ? 3 : 5;
    std::vector<double> freshRead, freshLoad, peakRead, peakLoad;
    for (int run = 0; run < runs; ++run) {
        const bool measuringMemory = run < (notes >= 1000000 ? 1 : 3);
        for (bool workedBefore : {false, true}) {
            if (workedBefore && !measuringMemory)
                continue;
            for (int turn = 0; turn < 2; ++turn) {
                bool reading = (turn == 0) == (run % 2 == 0);
                FreshRun fresh =
                    inFreshChild(reading ? readScore : loadWithTinyxml2, path, workedBefore);
                if (!fresh.ok || fresh.result != (reading ? expected : 1)) {
                    state.SkipWithError("a fresh read or load did not take the whole score");
                    return;
                }
                if (workedBefore)
                    (reading ? peakRead : peakLoad).push_back(fresh.peakGrowthKiB * 1024.0);
                else
                    (reading ? freshRead : freshLoad).push_back(fresh.seconds);
            }
        }
    }

    state.counters["per_note"] = benchmark::Counter(
        static_cast<double>(notes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["read_ms"] = readSeconds / static_cast<double>(reads) * 1e3;
    state.counters["tinyxml2_ms"] = loadSeconds / static_cast<double>(reads) * 1e3;
    state.counters["wall_vs_tinyxml2"] = readSeconds / loadSeconds;
    double freshReadSeconds = median(freshRead);
    double freshLoadSeconds = median(freshLoad);
    state.counters["fresh_read_ms"] = freshReadSeconds * 1e3;
    state.counters["fresh_tinyxml2_ms"] = freshLoadSeconds * 1e3;
    state.counters["fresh_vs_tinyxml2"] = freshReadSeconds / freshLoadSeconds;
    double readPeak = median(peakRead);
    double loadPeak = median(peakLoad);
    state.counters["read_peak_MiB"] = readPeak / kMiB;
    state.counters["tinyxml2_peak_MiB"] = loadPeak / kMiB;
    state.counters["peak_memory_vs_tinyxml2"] = loadPeak > 0 ? readPeak / loadPeak : 0;
    state.counters["peak_bytes_per_note"] = readPeak / notes;

    InstructionCounter& counter = instructionCounter();
    if (counter.available()) {
        size_t read = 0;
        size_t loaded = 0;
        double readInstructions = counter.count(readScore, path, &read);
        double loadInstructions = counter.count(loadWithTinyxml2, path, &loaded);
        if (read == expected && loaded == 1 && loadInstructions > 0)
            state.counters["instructions_vs_tinyxml2"] = readInstructions / loadInstructions;
    }
}
BENCHMARK(BM_ScoreRead)
    ->ArgsProduct({{pipa::bench::kSingleStaff, pipa::bench::kTwoStaves, pipa::bench::kTwoParts,
                    pipa::bench::kFourParts},
                   {1000, 10000, 100000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A million notes is about 234 MB of text and 2.5 GB for tinyxml2's document:
// three rounds of read, load, load, read.
BENCHMARK(BM_ScoreRead)
    ->ArgsProduct({{pipa::bench::kSingleStaff, pipa::bench::kTwoStaves, pipa::bench::kTwoParts,
                    pipa::bench::kFourParts},
                   {1000000}})
    // One round's ratio moves by a few hundredths.
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The heap the list holds once read, per record: small blocks and the mapped
// big ones (the list's own array is one of those).
size_t heapInUse() {
    struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ScoreMemory(benchmark::State& state) {
    int notes = static_cast<int>(state.range(1));
    const std::string path = scoreOf(state);
    if (path.empty())
        return;
    ScoreLimitRaised limit(fileBytes(path));
    double listBytes = 0;
    for (auto _ : state) {
        stage::AutoreleasePool::getInstance().drain();
        ::malloc_trim(0);
        size_t heapBefore = heapInUse();
        stage::Array* list = stage::Array::create();
        list->retain();
        // The count below tells a failed read (none).
        (void)MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(path, list);
        stage::AutoreleasePool::getInstance().drain();
        size_t count = list->count();
        listBytes = static_cast<double>(heapInUse()) - static_cast<double>(heapBefore);
        list->release();
        if (count != static_cast<size_t>(notes)) {
            state.SkipWithError("the reader did not read every note");
            break;
        }
    }
    state.counters["bytes_per_record_in_list"] = listBytes / notes;
    state.counters["sizeof_SongBook"] = sizeof(SongBook);
}
BENCHMARK(BM_ScoreMemory)
    ->ArgsProduct({{pipa::bench::kSingleStaff, pipa::bench::kTwoStaves, pipa::bench::kTwoParts,
                    pipa::bench::kFourParts},
                   {100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
