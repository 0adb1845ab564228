#include "bench/generated_scores.h"

#include <fstream>
#include <vector>

namespace pipa::bench {

namespace {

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
// on each of two staves joined by a backup. Written a measure at a time, so
// that a big score never sits whole in the writer's memory.
void writePart(std::ostream& out, const char* id, bool twoStaves, int notes) {
    out << "  <part id=\"" << id << "\">\n";
    int perMeasure = twoStaves ? 8 : 4;
    int written = 0;
    std::string text;
    for (int m = 0; written < notes; ++m) {
        text = "    <measure number=\"" + std::to_string(m + 1) + "\">\n";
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
        out << text;
    }
    out << "  </part>\n";
}

}  // namespace

const char* scoreKindName(ScoreKind kind) {
    static const char* names[] = {"single staff", "two staves", "two parts", "four parts"};
    return names[kind];
}

const char* scoreKindToken(ScoreKind kind) {
    static const char* tokens[] = {"single-staff", "two-staves", "two-parts", "four-parts"};
    return tokens[kind];
}

// One staff, two staves, or two or four single-staff parts sharing the notes.
// The parts' start times interleave, which is what the note list's sort works
// hardest on.
bool writeScore(ScoreKind kind, int notes, const std::string& path) {
    std::vector<char> buffer(1 << 20);  // outlives the stream that writes through it
    std::ofstream out;
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.open(path, std::ios::binary);
    int parts = kind == kFourParts ? 4 : kind == kTwoParts ? 2 : 1;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">\n"
           "  <part-list><score-part id=\"P1\"><part-name>Pipa</part-name></score-part>"
           "<score-part id=\"P2\"><part-name>Pipa 2</part-name></score-part>";
    for (int p = 3; p <= parts; ++p)
        out << "<score-part id=\"P" << p << "\"><part-name>Pipa " << p
            << "</part-name></score-part>";
    out << "</part-list>\n";
    for (int p = 0; p < parts; ++p) {
        std::string id = "P" + std::to_string(p + 1);
        int share = notes / parts + (p >= parts - notes % parts ? 1 : 0);  // the rest at the end
        writePart(out, id.c_str(), kind == kTwoStaves, share);
    }
    out << "</score-partwise>\n";
    out.close();
    return !out.fail();
}

}  // namespace pipa::bench
