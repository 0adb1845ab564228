// One score read and one tinyxml2 load of the same file, each bracketed for
// callgrind, for every kind of generated score and size; run by
// bench/instruction_ratios.sh, which turns the dumps into ratios. Run alone it
// reads and loads the same files without counting.
//
//   pipa_read_instructions FOLDER [--million]
#include <tinyxml2.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/generated_scores.h"
#include "bench/score_work.h"
#include "core/score/music_xml_parser.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

using pipa::bench::ScoreKind;
using Work = pipa::bench::ScoreWork;
using pipa::bench::loadWithTinyxml2;
using pipa::bench::readScore;

// Only the work is collected: the dump's name is made before, and the
// statistics start from zero.
size_t counted(Work work, const std::string& path, const std::string& name) {
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    size_t result = work(path);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name.c_str());
    return result;
}

bool measure(ScoreKind kind, int notes, const std::string& folder) {
    std::string tag = std::string(pipa::bench::scoreKindToken(kind)) + " " + std::to_string(notes);
    std::string path =
        folder + "/" + pipa::bench::scoreKindToken(kind) + "-" + std::to_string(notes) + ".xml";
    if (!pipa::bench::writeScore(kind, notes, path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const size_t expected = static_cast<size_t>(notes);
    // Warm-ups outside the instrumentation: the first use of each function
    // binds its symbols and makes the singletons.
    bool ok = readScore(path) == expected && loadWithTinyxml2(path) == 1;
    if (ok) {
        CALLGRIND_START_INSTRUMENTATION;
        ok = counted(readScore, path, "read " + tag) == expected &&
             counted(loadWithTinyxml2, path, "load " + tag) == 1;
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    std::remove(path.c_str());
    if (!ok)
        std::fprintf(stderr, "%s did not read or load whole\n", tag.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s FOLDER [--million]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    bool million = argc > 2 && std::strcmp(argv[2], "--million") == 0;
    std::vector<int> sizes = {1000, 10000, 100000};
    if (million)
        sizes.push_back(1000000);

    MusicXMLParser* parser = MusicXMLParser::getInstance();
    const size_t limit = parser->getMaxScoreBytes();
    // Far over the default; put back before leaving.
    parser->setMaxScoreBytes(size_t{1} << 40);
    bool ok = true;
    for (int kind = 0; kind < pipa::bench::kScoreKinds; ++kind) {
        for (int notes : sizes) ok = measure(static_cast<ScoreKind>(kind), notes, folder) && ok;
    }
    parser->setMaxScoreBytes(limit);
    return ok ? 0 : 1;
}
