// Reading generated scores: time per note, the ratio of the whole read to
// tinyxml2's load of the same file alone, and memory per record.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

enum ScoreKind { kSingleStaff = 0, kTwoStaves = 1, kTwoParts = 2 };

const char* kindName(ScoreKind kind) {
    return kind == kSingleStaff ? "single staff" : kind == kTwoStaves ? "two staves" : "two parts";
}

std::string noteXml(int key, int staff) {
    static const char* steps[] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    static const int alters[] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    int pitchClass = key % 12;
    std::string alter = alters[pitchClass] ? "<alter>1</alter>" : "";
    return "      <note>\n        <pitch><step>" + std::string(steps[pitchClass]) + "</step>" +
           alter + "<octave>" + std::to_string(key / 12 - 1) + "</octave></pitch>\n" +
           "        <duration>4</duration>\n        <voice>" + std::to_string(staff) +
           "</voice>\n        <type>quarter</type>\n        <stem>up</stem>\n        <staff>" +
           std::to_string(staff) + "</staff>\n      </note>\n";
}

// The measures of one part: four quarters per measure on one staff, or four
// on each of two staves joined by a backup.
std::string partMeasures(bool twoStaves, int notes);

// A piano-style score of `notes` notes in all: one staff, two staves, or two
// single-staff parts of half the notes each (their start times interleave,
// which is what the note list's sort works hardest on).
std::string generateScore(ScoreKind kind, int notes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">\n"
        "  <part-list><score-part id=\"P1\"><part-name>Pipa</part-name></score-part>"
        "<score-part id=\"P2\"><part-name>Pipa 2</part-name></score-part></part-list>\n";
    if (kind != kTwoParts)
        return text + "  <part id=\"P1\">\n" + partMeasures(kind == kTwoStaves, notes) +
               "  </part>\n</score-partwise>\n";
    return text + "  <part id=\"P1\">\n" + partMeasures(false, notes / 2) + "  </part>\n" +
           "  <part id=\"P2\">\n" + partMeasures(false, notes - notes / 2) +
           "  </part>\n</score-partwise>\n";
}

std::string partMeasures(bool twoStaves, int notes) {
    std::string text;
    int perMeasure = twoStaves ? 8 : 4;
    int written = 0;
    for (int m = 0; written < notes; ++m) {
        text += "    <measure number=\"" + std::to_string(m + 1) + "\">\n";
        if (m == 0) {
            text +=
                "      <attributes><divisions>4</divisions><key><fifths>2</fifths><mode>major"
                "</mode></key><staves>" +
                std::to_string(twoStaves ? 2 : 1) + "</staves></attributes>\n" +
                "      <direction><direction-type><metronome><per-minute>96</per-minute>"
                "</metronome></direction-type><sound tempo=\"96\"/></direction>\n";
        }
        for (int k = 0; k < perMeasure && written < notes; ++k, ++written) {
            if (k == 4)
                text += "      <backup><duration>16</duration></backup>\n";
            bool lower = k >= 4;
            text +=
                noteXml(lower ? 45 + (written * 5) % 17 : 62 + (written * 7) % 24, lower ? 2 : 1);
        }
        text += "    </measure>\n";
    }
    return text;
}

// One file per kind and size, written once.
const std::string& scoreFile(ScoreKind kind, int notes) {
    static std::map<std::pair<int, int>, std::string> files;
    auto key = std::make_pair(static_cast<int>(kind), notes);
    auto found = files.find(key);
    if (found != files.end())
        return found->second;
    std::string path = (std::filesystem::temp_directory_path() /
                        ("pipa-bench-score-" + std::to_string(::getpid()) + "-" +
                         std::to_string(kind) + "-" + std::to_string(notes) + ".xml"))
                           .string();
    std::ofstream(path, std::ios::binary) << generateScore(kind, notes);
    static struct Cleanup {
        ~Cleanup() {
            for (const auto& entry : files) std::remove(entry.second.c_str());
        }
    } cleanup;
    return files[key] = path;
}

size_t readScore(const std::string& path) {
    stage::Array* notes = stage::Array::create();
    MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(path, notes);
    size_t count = notes->count();
    stage::AutoreleasePool::getInstance().drain();
    return count;
}

double secondsOf(void (*work)(const std::string&), const std::string& path) {
    auto start = std::chrono::steady_clock::now();
    work(path);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void tinyxmlLoad(const std::string& path) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    benchmark::DoNotOptimize(document.LoadFile(path.c_str()));
}

void wholeRead(const std::string& path) {
    benchmark::DoNotOptimize(readScore(path));
}

void BM_ScoreRead(benchmark::State& state) {
    ::setenv("PIPA_QUIET_LOG", "1", 1);
    auto kind = static_cast<ScoreKind>(state.range(0));
    int notes = static_cast<int>(state.range(1));
    const std::string& path = scoreFile(kind, notes);
    if (readScore(path) != static_cast<size_t>(notes)) {
        state.SkipWithError("the generated score did not read");
        return;
    }
    double readSeconds = 0;
    double loadSeconds = 0;
    for (auto _ : state) {
        readSeconds += secondsOf(wholeRead, path);
        state.PauseTiming();
        loadSeconds += secondsOf(tinyxmlLoad, path);
        state.ResumeTiming();
    }
    state.counters["per_note"] = benchmark::Counter(
        static_cast<double>(notes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["vs_tinyxml2_load"] = readSeconds / loadSeconds;
    state.SetLabel(kindName(kind));
}
BENCHMARK(BM_ScoreRead)
    ->ArgsProduct({{kSingleStaff, kTwoStaves, kTwoParts}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond);

long residentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

// Heap held by the list once read, and the peak resident growth while reading.
void BM_ScoreMemory(benchmark::State& state) {
    ::setenv("PIPA_QUIET_LOG", "1", 1);
    auto kind = static_cast<ScoreKind>(state.range(0));
    int notes = static_cast<int>(state.range(1));
    const std::string& path = scoreFile(kind, notes);
    double listBytes = 0;
    double peakBytes = 0;
    for (auto _ : state) {
        stage::AutoreleasePool::getInstance().drain();
        ::malloc_trim(0);
        size_t heapBefore = ::mallinfo2().uordblks;
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak resident count
        long residentBefore = residentKiB("VmRSS:");
        stage::Array* list = stage::Array::create();
        list->retain();
        MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(path, list);
        stage::AutoreleasePool::getInstance().drain();
        peakBytes = (residentKiB("VmHWM:") - residentBefore) * 1024.0;
        listBytes = static_cast<double>(::mallinfo2().uordblks - heapBefore);
        list->release();
    }
    state.counters["bytes_per_record_in_list"] = listBytes / notes;
    state.counters["peak_bytes_per_note"] = peakBytes / notes;
    state.counters["sizeof_SongBook"] = sizeof(SongBook);
    state.SetLabel(kindName(kind));
}
BENCHMARK(BM_ScoreMemory)
    ->ArgsProduct({{kSingleStaff, kTwoStaves}, {100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
