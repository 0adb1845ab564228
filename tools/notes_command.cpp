// `pipa notes FILE`: the note list the score reader makes of FILE, as JSON
// lines, so that this reader can be compared with others.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"
#include "stage/log.h"
#include "stage/utf8.h"
#include "tools/scratch_dir.h"
#include "tools/subcommand.h"

namespace {

const char kHelp[] =
    "usage: pipa notes FILE\n"
    "\n"
    "Reads the MusicXML score FILE as the app does and prints, on stdout, one JSON\n"
    "object per note record in list order (sorted by start time) with the keys\n"
    "noteId, key, staff, tempo, position, duration, startTime, endTime, mode,\n"
    "technique, fifths, arpeggiate, grace, tieStart, tieStop; then a last line\n"
    "{\"minNote\": N, \"maxNote\": M, \"ok\": true|false}.\n"
    "\n"
    "Exit 0 when the score gave records. Exit 1 when it did not load or has no\n"
    "part (one line on stderr, nothing on stdout) or gave no records (the summary\n"
    "line with ok false). FILE itself is never changed: a copy is read. The\n"
    "reader's own log lines are not printed.\n";

// Bytes that are not UTF-8 (a Latin-1 file, a reference past Unicode) become
// U+FFFD, so that every line stays valid JSON.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const char32_t c = stage::decodeUtf8(text, i);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    stage::appendUtf8(out, c);
                }
        }
    }
    return out + "\"";
}

// Nine significant digits give back the same float when read again.
std::string jsonFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

const char* jsonBool(bool value) {
    return value ? "true" : "false";
}

void printRecord(const SongBook& r) {
    std::printf(
        "{\"noteId\": %d, \"key\": %d, \"staff\": %d, \"tempo\": %d, \"position\": %s, "
        "\"duration\": %s, \"startTime\": %s, \"endTime\": %s, \"mode\": %s, \"technique\": %s, "
        "\"fifths\": %d, \"arpeggiate\": %s, \"grace\": %s, \"tieStart\": %s, \"tieStop\": %s}\n",
        r.noteId, r.key, r.staff, r.tempo, jsonFloat(r.position).c_str(),
        jsonFloat(r.duration).c_str(), jsonFloat(r.startTime).c_str(), jsonFloat(r.endTime).c_str(),
        jsonString(r.mode).c_str(), jsonString(r.technique).c_str(), r.fifths,
        jsonBool(r.arpeggiate), jsonBool(r.grace), jsonBool(r.tieStart), jsonBool(r.tieStop));
}

int runNotes(const std::vector<std::string>& args) {
    if (int status = pipa::tools::helpOrUsageStatus(args, kHelp); status >= 0)
        return status;
    const std::string& file = args[0];
    pipa::tools::ScratchDir scratch("pipa-notes");
    if (scratch.path().empty()) {
        std::fprintf(stderr, "pipa notes: cannot make a temporary directory\n");
        return 1;
    }
    std::string copy = scratch.path() + "score.xml";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) ||
        !std::filesystem::copy_file(file, copy, error)) {
        std::fprintf(stderr, "pipa notes: %s: the document did not load (cannot read it)\n",
                     file.c_str());
        return 1;
    }

    // stderr carries the tool's one failure line and nothing else.
    stage::setPlatformLogMuted(true);
    stage::Array* notes = stage::Array::create();
    notes->retain();
    MusicXMLParser* parser = MusicXMLParser::getInstance();
    bool ok = parser->getNotesFromMusicXMLAtPath(copy, notes);
    ScoreReadOutcome outcome = parser->getLastOutcome();
    int status = ok ? 0 : 1;
    if (outcome == ScoreReadOutcome::NotLoaded || outcome == ScoreReadOutcome::NoPart) {
        std::fprintf(stderr, "pipa notes: %s: %s\n", file.c_str(),
                     outcome == ScoreReadOutcome::NoPart ? "the document has no part"
                                                         : "the document did not load");
    } else {
        for (stage::Ref* object : *notes) printRecord(*static_cast<SongBook*>(object));
        std::printf("{\"minNote\": %d, \"maxNote\": %d, \"ok\": %s}\n", parser->getMinNote(),
                    parser->getMaxNote(), jsonBool(ok));
    }
    notes->release();
    stage::AutoreleasePool::getInstance().drain();
    return status;
}

const pipa::tools::Registration kNotes({"notes",
                                        "print the note records the reader makes of a score",
                                        runNotes});

}  // namespace
