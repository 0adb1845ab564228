// `pipa notes FILE`: the note list the score reader makes of FILE, as JSON
// lines, so that this reader can be compared with others.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/log.h"
#include "tools/json_text.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"
#include "tools/user_score.h"

namespace {

using pipa::tools::jsonString;

// Handed to the option parser by runNotes. The fields, their order and the exit statuses told here
// are produced by printRecord and runNotes, so a change to either has to be repeated in this text.
const char kHelp[] =
    "usage: pipa notes FILE [--as-performed] [--verbose]\n"
    "\n"
    "Reads the MusicXML score FILE as the app does and prints on stdout one JSON\n"
    "object per record of its note list, in list order (sorted by startTime):\n"
    "  noteId      reading order of the note within its part, from 0 (rests count,\n"
    "              notes the reader drops do not); two parts both start at 0\n"
    "  key         MIDI note number of the sounding pitch (middle C = 60); -1 for\n"
    "              a rest\n"
    "  staff       staff number within the part (1 = upper)\n"
    "  tempo       quarter notes per minute in force at the note: 120 until the\n"
    "              score's first tempo mark, that one from its measure on (a\n"
    "              metronome mark's beats converted to quarters by its beat unit)\n"
    "  position    start from the beginning of the part, in 32nd notes\n"
    "  duration    notated length, in 32nd notes\n"
    "  startTime   start in seconds from the beginning of the score (0). A note\n"
    "              at T is struck at clock T by `pipa timeline`, T + 1 s after its\n"
    "              start, and sounds at --at T+1 in `pipa snapshot --song`\n"
    "  endTime     end in seconds, on the same base\n"
    "  mode        the key signature's mode text (\"major\" for a key without one)\n"
    "  technique   direction text the note takes from the score; \"WheelFinger\" is\n"
    "              the wheel-finger (tremolo) mark, see below\n"
    "  fifths      the key signature: sharps positive, flats negative (the score's\n"
    "              first key with fifths; 2 before it and without any)\n"
    "  arpeggiate, grace, tieStart, tieStop   notation flags\n"
    "  measure     the measure the record came from: 1 for its part's first,\n"
    "              counting the part's measures in order (passages use it)\n"
    "then {\"minNote\": N, \"maxNote\": M, \"ok\": true|false}: the lowest and highest\n"
    "key (88 and 0 when there is none) and whether the reader made any record.\n"
    "\n"
    "Pitched notes outside keys 45 to 86 are dropped, as the app drops them. A\n"
    "note is a wheel-finger note when, in its measure, it is the next note (or\n"
    "rest) after\n"
    "  <direction><direction-type><other-direction>WheelFinger</other-direction>\n"
    "  </direction-type></direction>\n"
    "(another direction between them, except a metronome, takes the mark away).\n"
    "\n"
    "With --as-performed the score is read as it is performed instead: repeats\n"
    "played out (with their times), endings taken on their passes, D.C., D.S., to\n"
    "coda and fine followed (from the sound element, else from the usual words),\n"
    "every tempo mark from where it stands (the first part's, for every part),\n"
    "transposing parts at sounding pitch (fifths transposed too), slashed grace\n"
    "notes taking their time from the note before them, and a single-note tremolo\n"
    "read as the wheel finger. Each performed note is its own record: noteId\n"
    "counts in performed order, measure stays the written measure, and a further\n"
    "field follows it:\n"
    "  occurrence  which time the written measure is played: 1 the first time, 2\n"
    "              its repeat, ...\n"
    "A repeat or jump that cannot be followed (a D.S. without a segno, an ending\n"
    "number that never comes) is read as written (a log line says so, see\n"
    "--verbose). A performed song of more than 100000 notes and rests or longer\n"
    "than 6 hours is refused as a bad file.\n"
    "\n"
    "Options:\n"
    "  --as-performed  read the score as it is performed (see above)\n"
    "  --verbose       also print the engine's log lines on stderr\n"
    "  -h, --help      print this help\n"
    "\n"
    "Exit status: 0 when the reader made records; 1 when it made none (one line on\n"
    "stderr says why); 2 for a usage error or a bad score file: one that cannot be\n"
    "read or is refused (one line on stderr says why). The summary line is printed\n"
    "for every score that loaded. FILE is only read, never changed.\n";

// Nine significant digits give back the same float when read again.
std::string jsonFloat(float value) {
    // The same text as printf's "%.9g", without its locale and format parsing.
    char text[32];
    // Widening a float to double is exact, so the nine digits are those of the float itself: 0.1f
    // comes out as 0.100000001. The result code is not looked at because the buffer cannot run
    // out: a sign, nine digits, a point and an exponent such as e-45 take 15 of the 32 characters.
    const std::to_chars_result written = std::to_chars(
        text, text + sizeof text, static_cast<double>(value), std::chars_format::general, 9);
    // to_chars writes no terminating zero, so the end pointer it returns has to give the length.
    return std::string(text, written.ptr);
}

// These are JSON's own literals, so the formats print them with a bare %s and no quotes.
const char* jsonBool(bool value) {
    return value ? "true" : "false";
}

// Builds one record as one line of output in up to three writes: the fields every record has, the
// optional occurrence, then the closing brace. Until that last write the object is still open, so
// a further optional field belongs before it and has to start with its own comma.
void printRecord(const SongBook& r, bool performed) {
    // The arguments must stay in the order of the names in the format. The strings behind the
    // c_str() pointers are temporaries that live until printf returns; keeping such a pointer in a
    // variable for a later call would leave it dangling. The format puts no quotes around mode and
    // technique, so jsonString has to supply them.
    std::printf(
        "{\"noteId\": %d, \"key\": %d, \"staff\": %d, \"tempo\": %d, \"position\": %s, "
        "\"duration\": %s, \"startTime\": %s, \"endTime\": %s, \"mode\": %s, \"technique\": %s, "
        "\"fifths\": %d, \"arpeggiate\": %s, \"grace\": %s, \"tieStart\": %s, \"tieStop\": %s, "
        "\"measure\": %d",
        r.noteId, r.key, r.staff, r.tempo, jsonFloat(r.position).c_str(),
        jsonFloat(r.duration).c_str(), jsonFloat(r.startTime).c_str(), jsonFloat(r.endTime).c_str(),
        jsonString(r.mode).c_str(), jsonString(r.technique).c_str(), r.fifths,
        jsonBool(r.arpeggiate), jsonBool(r.grace), jsonBool(r.tieStart), jsonBool(r.tieStop),
        r.measure);
    // Without --as-performed the field is left out altogether instead of being printed with a
    // filler value.
    if (performed)
        std::printf(", \"occurrence\": %d", r.occurrence);
    std::fputs("}\n", stdout);
}

// Parses the options, reads the score, prints what was read and turns the outcome into the exit
// status. Records and summary go to stdout, the reason for a failure to stderr, so a consumer of
// the JSON lines never has to filter messages out.
int runNotes(const std::vector<std::string>& args) {
    // The empty list is for options that take a value, of which this command has none; the last
    // list holds the plain flags.
    pipa::tools::ToolCommandLine line("pipa notes", {}, {"--verbose", "--as-performed"});
    // A status of 0 or more ends the command here with that status; a negative one means the
    // arguments were accepted and the work can go on.
    if (int status = line.parse(args, kHelp, {"FILE"}); status >= 0)
        return status;
    const std::string& file = line.operand(0);
    if (!line.inputScore(file))
        return 2;
    // stderr carries the tool's one failure line unless the log is asked for.
    stage::setPlatformLogMuted(!line.has("--verbose"));

    // The way of reading is chosen before read() runs, and the outcome is asked for only
    // afterwards; keep the three calls in this order.
    pipa::tools::UserScore score;
    const bool performed = line.has("--as-performed");
    score.setPerformed(performed);
    score.read(file);
    const ScoreReadOutcome outcome = score.outcome();
    // Records and the summary for a score that loaded, readable or not.
    if (outcome == ScoreReadOutcome::Read || outcome == ScoreReadOutcome::NoRecords ||
        outcome == ScoreReadOutcome::NotFinite) {
        // The list holds plain stage::Ref pointers and the cast is unchecked, so each element must
        // be a SongBook. The list itself must exist for all three outcomes above, even when it is
        // empty.
        for (stage::Ref* object : *score.notes())
            printRecord(*static_cast<SongBook*>(object), performed);
        // Only Read gives "ok": true. NoRecords and NotFinite get a summary with false and then go
        // on to the failure line below.
        std::printf("{\"minNote\": %d, \"maxNote\": %d, \"ok\": %s}\n", score.minNote(),
                    score.maxNote(), jsonBool(outcome == ScoreReadOutcome::Read));
        // stdout is buffered, so without this flush the failure line could appear ahead of the
        // records when both streams go to the same place.
        std::fflush(stdout);
    }
    if (outcome == ScoreReadOutcome::Read)
        return 0;
    // Reached by each outcome except Read. The score object supplies both the reason and the
    // status, which keeps a score without records (1) apart from a bad file (2), as the help text
    // promises.
    std::fprintf(stderr, "pipa notes: %s: %s\n", file.c_str(), score.problem().c_str());
    return score.failureStatus();
}

// Nothing calls runNotes by name: it is handed over here with its command name and summary while
// static objects are constructed, ahead of main's search.
const pipa::tools::Registration kNotes({"notes",
                                        "print the note records the reader makes of a score",
                                        runNotes});

}  // namespace
