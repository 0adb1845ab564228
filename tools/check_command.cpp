// `pipa check FILE`: where the app plays a score differently from its notation,
// measure by measure, for the people who write the scores.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/log.h"
#include "tools/check_report.h"
#include "tools/check_score.h"
#include "tools/score_file.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"

namespace {

// Printed for the help option, and also the contract for anyone who parses the output: the kinds,
// JSON field names and exit statuses told here have to change together with the code that produces
// them. The figures are copies too. The 60 frames and 30 ms repeat the default arguments of
// spreadChords, and the 3/32 of a quarter repeats the factor in graceTimes: at 256 divisions that
// is 24 divisions, or 24 * 8 / 256 = 0.75 of a 32nd note.
const char kHelp[] =
    "usage: pipa check FILE [--as-performed] [--json] [--verbose]\n"
    "\n"
    "Reads the MusicXML score FILE with the app's own reader and tells, measure by\n"
    "measure, where the app will play it differently from what is written:\n"
    "  dropped     pitched notes outside keys 45 to 86 (MIDI note numbers, middle C\n"
    "              60), which the reader leaves out\n"
    "  tempo       measures played at another tempo than their marks say: the app\n"
    "              keeps the first tempo mark it finds for the whole score. Tempi\n"
    "              are quarter notes a minute: a metronome mark's beats a minute\n"
    "              converted by its first beat unit and dots (dotted quarter = 100\n"
    "              is 150)\n"
    "  transpose   a part for a transposing instrument: the app plays the written\n"
    "              pitches, not the sounding ones\n"
    "  repeat      a repeat that is not played out: the app plays straight through\n"
    "  ending      an ending that the app plays in turn with the others\n"
    "  jump        a D.C. or D.S. that the app does not follow\n"
    "  practice    notes outside keys 57 to 81: the practice button is hidden (one\n"
    "              finding for each run of consecutive measures)\n"
    "  chord       a chord whose notes the demonstration strikes one a frame (60\n"
    "              frames a second) over more than 30 ms (grace notes left out)\n"
    "  grace       grace notes that take no time, struck with the note after them\n"
    "              instead of before it\n"
    "  grace-time  grace notes that take time: a slashed one without a duration\n"
    "              takes 3/32 of a quarter's divisions (0.75 of a 32nd note at 256\n"
    "              divisions), and the notes after it in its part come that much\n"
    "              later, so the song grows longer\n"
    "  wheel-lost  a wheel-finger mark that reaches no struck note\n"
    "and, as it is written, where the wheel finger applies (wheel). A score marks\n"
    "the wheel finger with a direction whose other-direction text is WheelFinger,\n"
    "just before the note; it holds for that note only.\n"
    "\n"
    "First comes the key signature the reader takes (the first one with fifths;\n"
    "without a mode it is major; without any, D major) and the key the strings name\n"
    "their notes in (1=D: the names follow the first note's fifths).\n"
    "\n"
    "A summary follows: the notes and rests the app plays, the notes it drops, the\n"
    "duration (seconds from the first note to the end of the last one the\n"
    "demonstration plays) and whether the practice button shows. Measures are\n"
    "named by their written number, or by their place in the part when they have\n"
    "none; a part is named (by its id) only in scores of several parts.\n"
    "\n"
    "  --as-performed\n"
    "             what the performed reading (see pipa notes --help) still plays\n"
    "             differently: repeat, ending, jump, tempo and transpose are followed\n"
    "             there and not told; instead\n"
    "               unfollowed  a repeat or jump that reading cannot follow and\n"
    "                           plays as written (a D.S. without a segno, a to coda\n"
    "                           without a coda, an ending number that never comes);\n"
    "                           in JSON \"what\" says which\n"
    "             The summary counts the performed song's notes and time; a song\n"
    "             too long to perform (over 100000 notes or 6 hours) is a bad file.\n"
    "  --json     one JSON object per line instead: first {\"kind\": \"key\",\n"
    "             \"fifths\", \"mode\", \"written\" (whether the score writes it) and,\n"
    "             when written, \"modeWritten\", \"measure\", \"number\", \"part\" (where\n"
    "             it is read), then \"names\" (\"1=D\")}; for each finding \"measure\" (its\n"
    "             place in the part, from 1), \"number\" (its written number, when it\n"
    "             has one), \"part\" (the part's id, or its place from 1; absent when\n"
    "             the finding holds for every part), \"kind\" (as above), \"differs\"\n"
    "             (false for wheel only) and the kind's details: \"count\", \"keys\"\n"
    "             (dropped, practice (each key once), chord, grace, wheel; wheel-lost\n"
    "             has a count only), \"through\" (tempo, practice: the last measure\n"
    "             of the run), \"written\", \"played\" (tempo: the two tempi in\n"
    "             quarter notes a minute), \"count\", \"units\", \"seconds\"\n"
    "             (grace-time: the time they take, in 32nd notes and in seconds at\n"
    "             the measure's tempo), \"semitones\" (transpose: sounding minus\n"
    "             written), \"from\", \"times\" (repeat),\n"
    "             \"ending\" (its number), \"jump\" (D.C. or D.S.), \"spread\" (chord:\n"
    "             seconds from its first strike to its last); then {\"kind\":\n"
    "             \"summary\", \"plays\": \"as written\"|\"differently\"|\"not at all\",\n"
    "             \"differences\", \"notes\", \"rests\", \"dropped\", \"duration\" (seconds),\n"
    "             \"practice\" (true when the button shows)}\n"
    "  --verbose  also print the reader's own log lines, on stderr\n"
    "  -h, --help this text\n"
    "\n"
    "Exit 0 when the app plays the score as written, 1 when it plays it differently\n"
    "or not at all (the score reads but has no note the app keeps) or the check\n"
    "failed, 2 for a usage error or a bad score file: one that cannot be read or is\n"
    "refused (one line on stderr). FILE is only read.\n";

// Runs the command from arguments to exit status. The steps go from the cheapest refusal to the
// dearest: the command line, the file name, the file's bytes, then the check itself. Reports go to
// stdout only after every refusal has been passed, so a caller that gets status 2 finds no
// half-written report there.
int runCheck(const std::vector<std::string>& args) {
    // The flags have to be spelled here exactly as in the has() calls below and in the help text.
    pipa::tools::ToolCommandLine line("pipa check", {}, {"--json", "--verbose", "--as-performed"});
    // A status of 0 or more ends the command at once with that status; only a negative one means
    // that there is a file to check.
    if (int status = line.parse(args, kHelp, {"FILE"}); status >= 0)
        return status;
    const std::string& file = line.operand(0);
    const bool json = line.has("--json");
    const bool verbose = line.has("--verbose");
    const bool performed = line.has("--as-performed");

    // Refused at once, as every tool refuses it, before anything is read.
    if (!line.inputScore(file))
        return 2;
    // The whole file is held in memory and checkScore works on these bytes, so the file is not
    // opened again for the check. On failure, problem holds the reason shown after the file's
    // name.
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!pipa::tools::readScoreFileBytes(file, bytes, problem))
        return line.usageError(file + ": " + problem);

    // Has to come before checkScore, since the reader logs while it reads. The setting is not put
    // back afterwards, so it holds for whatever else the process does.
    stage::setPlatformLogMuted(!verbose);
    const pipa::tools::ScoreCheck check = pipa::tools::checkScore(bytes, performed);
    // Lets go of what the check left in the autorelease pool. The result is printed after this, so
    // a ScoreCheck must hold plain values and no pointers to pooled objects.
    stage::AutoreleasePool::getInstance().drain();
    // Asked before readable(), so that a failure of the check itself is told as such, with status
    // 1, and is not blamed on the score as a bad file with status 2.
    if (check.faulty) {
        std::fprintf(stderr, "pipa check: %s: cannot check it, a fault of pipa check: %s\n",
                     file.c_str(), check.problem.c_str());
        return 1;
    }
    // A score that reads but has nothing to play has to pass here: it still gets its report, and
    // the exit status below tells it apart.
    if (!check.readable())
        return line.usageError(file + ": not a readable score: " + check.problem);
    if (json) {
        pipa::tools::printCheckJson(check, stdout);
    } else {
        pipa::tools::printCheckText(check, stdout);
    }
    std::fflush(stdout);
    // The conditional takes the whole && expression as its test: 0 needs both a score that was
    // read with notes to play and no differences. A readable score with any other outcome gives 1
    // even when its list of differences is empty.
    return check.outcome == ScoreReadOutcome::Read && check.differences() == 0 ? 0 : 1;
}

// Constructed during static initialisation, which hands the name, the summary and runCheck to the
// Registration. Nothing refers to kCheck by name, so a linker may leave this object out when it
// comes from a static library.
const pipa::tools::Registration kCheck({"check",
                                        "tell where the app plays a score differently from its "
                                        "notation",
                                        runCheck});

}  // namespace
