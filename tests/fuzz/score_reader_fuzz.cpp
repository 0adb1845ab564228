// Feeds arbitrary bytes to the score reader. Besides the sanitizers, it checks
// what every reading promises: finite times, playable keys, a sorted list.
//
// The reader's costly inputs repeat one pattern thousands of times (references,
// attributes, notes that step back in time, parts). Unless the command line
// says otherwise the target runs with a dictionary of such patterns and inputs
// of up to 256 KiB, and under libFuzzer a mutation repeats pieces of the input
// many times and a reading that takes longer than readingLimit(size) ends the
// run as a timeout: a path that grows faster than its input shows instead of
// passing as one slow run. The limit grows with the input and counts the
// reading thread's processor time, so other work on a busy machine does not
// stretch a linear reading past it. (libFuzzer's own -timeout is a second
// guard, in wall-clock time, but its alarm may reach another thread of the
// process and be lost.)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

const char* const kDefaultFlags[] = {
    ("-dict=" PIPA_FUZZ_DICT),
    "-max_len=262144",
    "-timeout=10",
};

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool hasFlag(int argc, char** argv, const char* flag) {
    const size_t nameLength = std::strchr(flag, '=') - flag + 1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, nameLength) == 0)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("PIPA_QUIET_LOG", "1", 1);
    // libFuzzer reads its flags after this returns; later ones win, so the
    // defaults go first.
    static std::vector<char*> args;
    args.push_back((*argv)[0]);
    for (const char* flag : kDefaultFlags)
        if (!hasFlag(*argc, *argv, flag))
            args.push_back(const_cast<char*>(flag));
    args.insert(args.end(), *argv + 1, *argv + *argc);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

#ifdef PIPA_LIBFUZZER
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// The slowest linear readings of 256 KiB take about 0.1 s in the sanitizer
// build; the quadratic ones found so far took 4 to 10 s at that size. A quarter
// of a second for any input, and 1.75 s more for each 256 KiB of it, keeps
// twenty times the linear cost at every size.
std::chrono::nanoseconds readingLimit(size_t size) {
    constexpr double kFloor = 0.25;
    constexpr double kPerByte = 1.75 / (256 * 1024);
    return std::chrono::nanoseconds(static_cast<long long>((kFloor + kPerByte * size) * 1e9));
}

std::chrono::nanoseconds threadTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The shortest piece of at most 96 bytes that comes three times in a row from
// data[at], or 0.
size_t periodAt(const uint8_t* data, size_t size, size_t at) {
    for (size_t period = 1; period <= 96 && at + 3 * period <= size; ++period)
        if (std::memcmp(data + at, data + at + period, 2 * period) == 0)
            return period;
    return 0;
}

}  // namespace

// libFuzzer's own mutations change a few bytes at a time, and its dictionary
// adds one entry at a time: thousands of repetitions stay out of reach. One
// mutation in eight repeats a piece of the input instead, up to thousands of
// times: a piece the input already repeats where one is found near a few
// random places (the seeds hold a few of each costly pattern), else a short
// piece.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::minstd_rand random(seed);
    if (size == 0 || size >= maxSize || random() % 8 != 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    size_t begin = 0;
    size_t length = 0;
    for (int tries = 0; tries < 32 && length == 0; ++tries) {
        begin = random() % size;
        length = periodAt(data, size, begin);
    }
    if (length == 0)
        length = 1 + random() % std::min<size_t>(size - begin, size_t{1} << (random() % 7));
    // As many copies as fit half of the time.
    const size_t room = (maxSize - size) / length;
    const size_t copies =
        random() % 2 ? room : std::min<size_t>(room, size_t{1} << (random() % 14));
    if (copies == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const size_t end = begin + length;
    std::memmove(data + end + copies * length, data + end, size - end);
    for (size_t k = 1; k <= copies; ++k)
        std::memcpy(data + begin + k * length, data + begin, length);
    return size + copies * length;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static stage::Array* notes = [] {
        stage::Array* list = stage::Array::create();
        list->retain();
        return list;
    }();
    MusicXMLParser* parser = MusicXMLParser::getInstance();
#ifdef PIPA_LIBFUZZER
    const auto start = threadTime();
#endif
    ScoreReadOutcome outcome =
        parser->readScoreBytes(std::vector<uint8_t>(data, data + size), notes);
#ifdef PIPA_LIBFUZZER
    const auto took = threadTime() - start;
    if (took > readingLimit(size)) {
        using std::chrono::duration_cast;
        using std::chrono::milliseconds;
        std::fprintf(
            stderr,
            "==%d== ERROR: timeout: reading %zu bytes took %lld ms of processor time, over %lld\n",
            static_cast<int>(::getpid()), size,
            static_cast<long long>(duration_cast<milliseconds>(took).count()),
            static_cast<long long>(duration_cast<milliseconds>(readingLimit(size)).count()));
        std::abort();
    }
#endif
    check((outcome == ScoreReadOutcome::Read) == !notes->empty());
    float previousStart = -INFINITY;
    for (stage::Ref* object : *notes) {
        const SongBook* record = static_cast<const SongBook*>(object);
        check(record->key == -1 || (record->key >= 45 && record->key <= 86));
        check(std::isfinite(record->startTime) && std::isfinite(record->endTime));
        check(std::isfinite(record->position) && std::isfinite(record->duration));
        check(previousStart <= record->startTime);
        previousStart = record->startTime;
    }
    notes->removeAllObjects();
    stage::AutoreleasePool::getInstance().drain();
    return 0;
}
