// Feeds arbitrary bytes to the score reader. Besides the sanitizers, it checks
// what every reading promises: finite times, playable keys, a sorted list.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("PIPA_QUIET_LOG", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static stage::Array* notes = [] {
        stage::Array* list = stage::Array::create();
        list->retain();
        return list;
    }();
    MusicXMLParser* parser = MusicXMLParser::getInstance();
    ScoreReadOutcome outcome =
        parser->readScoreBytes(std::vector<uint8_t>(data, data + size), notes);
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
