// Scores built to make the reader slow, each against a plain score of about
// the same size in the same run: every one must cost time in proportion to
// its size (the ratio stays small whatever the size).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/score/music_xml_parser.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

// The body of a score goes between these two, inside measure 1 of part P1. With divisions at 1, a
// duration of 1 is one quarter note.
const char* const kHead =
    "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/></part-list>"
    "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>";
const char* const kTail = "</measure></part></score-partwise>";
const std::string kNote =
    "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration></note>";

// Whole copies only, so the text can fall short of `bytes`: 100 bytes of a 7-character piece give
// 14 copies, 98 characters. The piece must not be empty, or the loop would not end.
std::string repeatedUpTo(const std::string& piece, size_t bytes) {
    std::string text;
    while (text.size() + piece.size() <= bytes) text += piece;
    return text;
}

// The values index the names in BM_HostileScore, so both lists must keep the same order.
enum Kind {
    kPlain,
    kReferencesWithoutEnd,
    kManyAttributes,
    kDescendingTimes,
    kManyParts,
    kReferencesInReadText,
    kCommentsBeforeAttribute
};

std::string hostileScore(Kind kind, size_t bytes) {
    std::string body;
    switch (kind) {
        case kPlain:
            body = repeatedUpTo(kNote, bytes);
            break;
        // Each "&#" opens a character reference that no semicolon closes. A reader that looked
        // ahead for the end from every one of them would go over the rest of the text each time.
        case kReferencesWithoutEnd:
            body = kNote + "<direction><direction-type><words>" + repeatedUpTo("&#", bytes) +
                   "</words></direction-type></direction>";
            break;
        case kReferencesInReadText:
            body = "<direction><direction-type><other-direction>" + repeatedUpTo("&#", bytes) +
                   "</other-direction></direction-type></direction>" + kNote;
            break;
        case kCommentsBeforeAttribute:
            // substr(6) cuts the leading "<note>" off kNote, so that a start tag with an attribute
            // takes its place.
            body = repeatedUpTo("<!---->", bytes) + "<note a=\"1\">" + kNote.substr(6);
            break;
        case kManyAttributes: {
            std::string attributes;
            // The names differ (a0, a1 and so on), since XML forbids a repeated attribute in one
            // tag. Comparing each name with those before it would cost time by the square of their
            // number.
            for (int i = 0; attributes.size() < bytes; ++i)
                attributes += " a" + std::to_string(i) + "=\"1\"";
            body = "<note" + attributes + ">" + kNote.substr(6);
            break;
        }
        case kDescendingTimes: {
            // Each note moves the time on by 1 and the backup takes it back by 2, so the starts
            // fall by 1. With three notes the opening forward of 6 gives starts 6, 5 and 4 and
            // ends at 3, never below zero.
            const std::string step = kNote + "<backup><duration>2</duration></backup>";
            const size_t notes = bytes / step.size();
            body = "<forward><duration>" + std::to_string(2 * notes) + "</duration></forward>" +
                   repeatedUpTo(step, bytes);
            break;
        }
        case kManyParts: {
            std::string list, parts;
            // Only the parts count towards `bytes`; the part list comes on top. Part i starts its
            // note at 1000000 - i, so each later part begins earlier than the one before.
            for (int i = 0; parts.size() < bytes; ++i) {
                const std::string id = "P" + std::to_string(i);
                list += "<score-part id=\"" + id + "\"/>";
                parts += "<part id=\"" + id +
                         "\"><measure number=\"1\"><attributes><divisions>1"
                         "</divisions></attributes><forward><duration>" +
                         std::to_string(1000000 - i) + "</duration></forward>" + kNote +
                         "</measure></part>";
            }
            return "<?xml version=\"1.0\"?><score-partwise><part-list>" + list + "</part-list>" +
                   parts + "</score-partwise>";
        }
    }
    return kHead + body + kTail;
}

double readSeconds(const std::string& text) {
    stage::Array* notes = stage::Array::create();
    auto start = std::chrono::steady_clock::now();
    // Refusing is as much the measure as reading.
    (void)MusicXMLParser::getInstance()->readScoreBytes(
        std::vector<uint8_t>(text.begin(), text.end()), notes);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stage::AutoreleasePool::getInstance().drain();
    return seconds;
}

void BM_HostileScore(benchmark::State& state) {
    ::setenv("PIPA_QUIET_LOG", "1", 1);
    const auto kind = static_cast<Kind>(state.range(0));
    const size_t bytes = static_cast<size_t>(state.range(1));
    const std::string hostile = hostileScore(kind, bytes);
    // Sized by the finished hostile text rather than by `bytes`, which the many-parts kind exceeds
    // by its whole part list.
    const std::string plain = hostileScore(kPlain, hostile.size());
    double hostileTotal = 0, plainTotal = 0;
    for (auto _ : state) {
        const double seconds = readSeconds(hostile);
        // Only the hostile read is reported as the time; the plain read goes into the ratio alone.
        state.SetIterationTime(seconds);
        hostileTotal += seconds;
        plainTotal += readSeconds(plain);
    }
    state.counters["vs_plain_score"] = hostileTotal / plainTotal;
    state.counters["MB"] = static_cast<double>(hostile.size()) / 1e6;
    static const char* const names[] = {"plain",
                                        "references without end",
                                        "many attributes",
                                        "descending times",
                                        "many parts",
                                        "references in a read text",
                                        "comments before an attribute"};
    state.SetLabel(names[kind]);
}
BENCHMARK(BM_HostileScore)
    ->ArgsProduct({{kReferencesWithoutEnd, kManyAttributes, kDescendingTimes, kManyParts,
                    kReferencesInReadText, kCommentsBeforeAttribute},
                   {250000, 2000000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
