// What the tools say when they are called wrongly, asked for help, or given a
// score they cannot play: one line on stderr, and an exit status that tells
// a usage error or a bad score file (2) from a run that failed (1).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/named_pipe.h"
#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

// PIPA_SOURCE_DIR has to expand to a string literal, because it is joined to the path by literal
// concatenation.
const std::string kSong = PIPA_SOURCE_DIR "/examples/scores/d_major_melody.musicxml";

// A plain substring search: dots, brackets and dashes in a message stand for themselves, unlike in
// the std::regex checks further down.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every case expects the same shape of line. For {"notes"} it starts with "pipa notes: ", contains
// "missing FILE" and offers "; try 'pipa notes --help'". The runs share one folder, so the picture
// check after the loop covers them all.
TEST(ToolUsage, BadInvocationsNameTheCulpritInOneLine) {
    TempDir dir;
    // This path is never created, so the tools must report it as missing. The picture path below
    // lies in an existing folder, which leaves the option under test as the thing to complain
    // about.
    const std::string absent = dir.file("absent.xml");
    const std::string shot = dir.file("shot.png");
    struct Case {
        std::vector<std::string> args;
        std::string culprit;  // part of the line
        std::string help;     // the help the line points at
    } cases[] = {
        {{"bogus"}, "unknown command 'bogus'", "pipa"},
        {{"--bogus"}, "unknown option '--bogus'", "pipa"},
        {{"notes"}, "missing FILE", "pipa notes"},
        {{"notes", kSong, "extra.xml"}, "unexpected argument 'extra.xml'", "pipa notes"},
        {{"notes", "--bogus", kSong}, "unknown option '--bogus'", "pipa notes"},
        {{"notes", absent}, absent + ": no such file", "pipa notes"},
        {{"notes", dir.path()}, dir.path() + ": a folder", "pipa notes"},
        {{"notes", "--verbose=yes", kSong}, "--verbose takes no value", "pipa notes"},
        {{"timeline", kSong, "--fps", "0"}, "bad value '0' for --fps", "pipa timeline"},
        {{"timeline", kSong, "--fps=1001"}, "bad value '1001' for --fps", "pipa timeline"},
        {{"timeline", kSong, "--fps", "30x"}, "bad value '30x' for --fps", "pipa timeline"},
        {{"timeline", kSong, "--fps"}, "missing value for --fps", "pipa timeline"},
        {{"timeline", "--fps", "30"}, "missing FILE", "pipa timeline"},
        {{"timeline", absent}, absent + ": no such file", "pipa timeline"},
        {{"practice", kSong, "--fps", "30"}, "unknown option '--fps'", "pipa practice"},
        {{"practice", dir.path()}, dir.path() + ": a folder", "pipa practice"},
        {{"snapshot"}, "missing OUT.png", "pipa snapshot"},
        {{"snapshot", shot, "--at", "abc"}, "bad value 'abc' for --at", "pipa snapshot"},
        {{"snapshot", shot, "--at", "-1"}, "bad value '-1' for --at", "pipa snapshot"},
        {{"snapshot", shot, "--at", "nan"}, "bad value 'nan' for --at", "pipa snapshot"},
        {{"snapshot", shot, "--frame-size", "0x0"},
         "bad value '0x0' for --frame-size",
         "pipa snapshot"},
        {{"snapshot", shot, "--frame-size", "720"},
         "bad value '720' for --frame-size",
         "pipa snapshot"},
        {{"snapshot", shot, "--frame", "720"}, "bad value '720' for --frame", "pipa snapshot"},
        {{"snapshot", shot, "--frame", "360x640", "--frame-size", "360x640"},
         "--frame and --frame-size are one option",
         "pipa snapshot"},
        {{"snapshot", shot, "--edge", "640"}, "bad value '640' for --edge", "pipa snapshot"},
        {{"snapshot", shot, "--mode", "practice"}, "--mode needs --song", "pipa snapshot"},
        {{"snapshot", shot, "--song", kSong, "--mode", "sing"},
         "bad value 'sing' for --mode",
         "pipa snapshot"},
        {{"snapshot", shot, "--song", kSong, "--mode", "practice", "--at", "2"},
         "--at does not apply to --mode practice",
         "pipa snapshot"},
        {{"snapshot", shot, "--song", absent}, absent + ": no such file", "pipa snapshot"},
        {{"snapshot", dir.file("missing/shot.png")},
         "missing/shot.png: no folder",
         "pipa snapshot"},
        {{"snapshot", dir.path()}, dir.path() + ": a folder", "pipa snapshot"},
        // A value given twice is never the last one silently, in any tool.
        {{"timeline", kSong, "--fps", "30", "--fps=30"}, "--fps is given twice", "pipa timeline"},
        {{"practice", kSong, "--loop", "0", "--loop", "1"}, "--loop is given twice", "pipa practice"},
        {{"snapshot", shot, "--at", "1", "--at", "2"}, "--at is given twice", "pipa snapshot"},
        {{"snapshot", shot, "--frame-size", "360x640", "--frame", "360x640"},
         "--frame-size and --frame are one option",
         "pipa snapshot"},
        {{"check", kSong, "--bogus"}, "unknown option '--bogus'", "pipa check"},
        {{"check", kSong, kSong}, "unexpected argument", "pipa check"},
        {{"demo", "--server", "http://127.0.0.1:1", "--server", "http://127.0.0.1:2"},
         "--server is given twice",
         "pipa demo"},
        {{"demo", "-o", dir.file("a"), "--out", dir.file("b")},
         "-o and --out are one option",
         "pipa demo"},
        {{"demo", "--song-file", kSong, "--song-file", kSong}, "--song-file is given twice", "pipa demo"},
        {{"demo", "--content"}, "missing value for --content", "pipa demo"},
        {{"play", "--content", dir.path(), "--content=" + dir.path()},
         "--content is given twice",
         "pipa play"},
        {{"play", "--out", dir.file("a"), "-o", dir.file("b")},
         "--out and -o are one option",
         "pipa play"},
        {{"play", "--verbose=1"}, "--verbose takes no value", "pipa play"},
    };
    for (const Case& c : cases) {
        // The joined arguments become the trace, so a failure shows the command line that caused
        // it instead of an index into the table.
        std::string call;
        for (const std::string& a : c.args) call += " " + a;
        SCOPED_TRACE(call);
        ToolRun run = runPipa(dir, c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // An ASSERT inside this loop leaves the whole test, so cases after a failing one do not
        // run; the EXPECTs let the loop go on.
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(contains(run.err, c.culprit)) << run.err;
        // The newline belongs to the match: nothing may follow the pointer to the help on its
        // line.
        EXPECT_TRUE(contains(run.err, "; try '" + c.help + " --help'\n")) << run.err;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The help string serves twice, as the line's prefix and as the command to try.
        EXPECT_EQ(run.err.rfind(c.help + ": ", 0), 0u) << run.err;
    }
    // The letters PNG are part of the signature that opens every PNG file, so a picture written by
    // any one of the runs above would show up here.
    EXPECT_FALSE(contains(dir.read("shot.png"), "PNG")) << "no picture after a usage error";
}

// With no arguments the usage text itself is the error message: it goes to stderr with status 2,
// where --help puts it on stdout with status 0. The number of lines is not checked, since a usage
// text may need several.
TEST(ToolUsage, NoCommandIsAUsageErrorOnStderr) {
    TempDir dir;
    ToolRun run = runPipa(dir, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("usage: pipa COMMAND", 0), 0u) << run.err;
}

// Success here means status 0, a silent stderr and a usage text on stdout. The last case repeats
// the bad --fps 0 that earns status 2 in the test of bad invocations, so only the added --help can
// turn it into a success.
TEST(ToolUsage, HelpGoesToStdoutAndSucceeds) {
    struct Case {
        std::vector<std::string> args;
        // Compared as a prefix of stdout, so the rest of the help can be reworded without touching
        // this table.
        const char* usage;
    } cases[] = {
        {{"--help"}, "usage: pipa COMMAND"},
        {{"-h"}, "usage: pipa COMMAND"},
        {{"notes", "-h"}, "usage: pipa notes"},
        {{"notes", "--help"}, "usage: pipa notes"},
        {{"timeline", "-h"}, "usage: pipa timeline"},
        {{"practice", "--help"}, "usage: pipa practice"},
        {{"snapshot", "-h"}, "usage: pipa snapshot"},
        // Asked for anywhere, help wins over a mistake on the same line.
        {{"timeline", "--fps", "0", "--help"}, "usage: pipa timeline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usage);
        TempDir dir;
        ToolRun run = runPipa(dir, c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << run.out;
    }
}

// regex_match has to cover the whole output, so exactly three dotted numbers and one newline are
// allowed: "pipa 1.2.3\n" passes, while "pipa 1.2\n" or a suffix after the third number fails.
TEST(ToolUsage, VersionNamesTheProgramAndItsVersion) {
    TempDir dir;
    ToolRun run = runPipa(dir, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::regex_match(run.out, std::regex("pipa [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << run.out;
}

// The keys of every JSON line a tool printed for the example song.
std::vector<std::string> outputKeys(const std::string& out) {
    std::vector<std::string> keys;
    for (const std::string& line : lines(out)) {
        // A new document for each line: if the line does not parse, the document stays null and
        // the object test below skips it.
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        if (!doc.IsObject())
            continue;
        // Names are copied into strings because the document that owns them dies at the end of the
        // iteration. A key found on several records is listed once for each of them.
        for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
            keys.push_back(m->name.GetString());
    }
    return keys;
}

// The fields are collected from a real run rather than from a list kept here, so a field added to
// a record fails this test until the tool's help mentions it.
TEST(ToolUsage, HelpExplainsEveryOutputField) {
    for (const char* tool : {"notes", "timeline", "practice"}) {
        SCOPED_TRACE(tool);
        TempDir dir;
        ToolRun run = runPipa(dir, {tool, kSong});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> keys = outputKeys(run.out);
        // Without this check a run that printed no records would leave the loop over the keys
        // nothing to do, and the test would pass without comparing anything.
        ASSERT_FALSE(keys.empty());
        const std::string help = runPipa(dir, {tool, "--help"}).out;
        // The word boundaries ask for the field's own name: "note" is not satisfied by "noteId" or
        // "notes" in the help text.
        for (const std::string& key : keys)
            EXPECT_TRUE(std::regex_search(help, std::regex("\\b" + key + "\\b"))) << key;
    }
    // The time bases and the marks a score author needs.
    TempDir dir;
    const std::string notes = runPipa(dir, {"notes", "--help"}).out;
    const std::string timeline = runPipa(dir, {"timeline", "--help"}).out;
    const std::string snapshot = runPipa(dir, {"snapshot", "--help"}).out;
    // These phrases are matched letter for letter, so rewording the help, even by a space, means
    // changing them here too.
    EXPECT_TRUE(contains(notes, "MIDI note number"));
    EXPECT_TRUE(contains(notes, "<other-direction>WheelFinger</other-direction>"));
    EXPECT_TRUE(contains(timeline, "It starts at -1"));
    EXPECT_TRUE(contains(timeline, "not its noteId"));
    EXPECT_TRUE(contains(snapshot, "--at T shows the score at time T - 1"));
}

// Two scores fail in two ways. The first is well formed but its notes are out of range, giving
// status 1; the second does not parse, giving status 2. Each goes through the same four tools, and
// just the notes tool prints a record, for the first score alone.
TEST(ToolUsage, AScoreThatCannotBePlayedSaysWhyInOneLine) {
    TempDir dir;
    // Keys 36, 96 and 98: all outside the range the app plays.
    dir.write("high_and_low.xml",
              "<score-partwise><part id=\"P1\"><measure number=\"1\">"
              "<attributes><divisions>1</divisions></attributes>"
              "<note><pitch><step>C</step><octave>2</octave></pitch><duration>1</duration></note>"
              "<note><pitch><step>C</step><octave>7</octave></pitch><duration>1</duration></note>"
              "<note><chord/><pitch><step>D</step><octave>7</octave></pitch>"
              "<duration>1</duration></note>"
              "</measure></part></score-partwise>");
    // The closing tag on line 5 does not match.
    dir.write("broken.xml",
              "<?xml version=\"1.0\"?>\n<score-partwise>\n  <part id=\"P1\">\n"
              "    <measure number=\"1\">\n"
              "      <note><pitch><step>C</step><octave>4</octave></pitch></duration>\n"
              "    </measure>\n  </part>\n</score-partwise>\n");
    // This text runs to the end of the line, newline included, so the whole message is fixed. The
    // count is 3 because a chord member counts as a note of its own.
    const std::string noPlayable =
        ": read, no playable notes (all 3 notes lie outside keys 45 to 86)\n";
    // The text stops after the line number, which leaves the parser's own wording free while still
    // pinning where the error is.
    const std::string notLoaded = ": the document did not load (line 5: ";
    // The record of an empty range: the minimum is above the maximum, and neither 88 nor 0 is a
    // key from the file, whose notes are 36, 96 and 98.
    const std::string summary = "{\"minNote\": 88, \"maxNote\": 0, \"ok\": false}\n";
    // A score that reads but has nothing to play fails the run (1); one that
    // does not read is a bad file (2).
    struct Case {
        // The file's path is appended after these, so the snapshot entries end in --song, which
        // then takes the path as its value.
        std::vector<std::string> args;
        std::string file;
        std::string why;  // after "pipa TOOL: FILE"
        std::string out;
        int status;
    } cases[] = {
        {{"notes"}, "high_and_low.xml", noPlayable, summary, 1},
        {{"timeline"}, "high_and_low.xml", noPlayable, "", 1},
        {{"practice"}, "high_and_low.xml", noPlayable, "", 1},
        {{"snapshot", dir.file("shot.png"), "--song"}, "high_and_low.xml", noPlayable, "", 1},
        {{"notes"}, "broken.xml", notLoaded, "", 2},
        {{"timeline"}, "broken.xml", notLoaded, "", 2},
        {{"practice"}, "broken.xml", notLoaded, "", 2},
        {{"snapshot", dir.file("shot.png"), "--song"}, "broken.xml", notLoaded, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.file);
        std::vector<std::string> args = c.args;
        args.push_back(dir.file(c.file));
        ToolRun run = runPipa(dir, args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        const std::string start = "pipa " + c.args[0] + ": " + dir.file(c.file) + c.why;
        EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
        // The prefix for the unparsable score ends in mid-line, so the closing newline needs its
        // own check. back() needs a non-empty string, hence the line count is asserted first.
        EXPECT_EQ(run.err.back(), '\n');
    }
}

// A score file that cannot be read or is refused is a bad file in every tool
// that takes one: one line naming it and why, exit 2, nothing on stdout, and
// nothing read of what is not a regular file or is too large.
TEST(ToolUsage, ABadScoreFileIsOneLineAndExitTwoInEveryTool) {
    TempDir dir;
    // Reading from a pipe that holds no data can block, so a tool has to look at the kind of file
    // before it reads, or its run could hang here.
    NamedPipe pipe(dir, "pipe.xml");
    ASSERT_TRUE(pipe.made());
    // The folder carries a score's extension, so a tool cannot tell it from a file by its name.
    std::filesystem::create_directory(dir.file("folder.xml"));
    {
        // A hole past the size limit: no disk used.
        std::ofstream(dir.file("huge.xml")).close();
        std::error_code error;
        // 5 << 30 is 5 * 1073741824 = 5368709120, the byte count expected in the message below.
        // The shift needs the wide type, as the result does not fit in 32 bits. resize_file works
        // on an existing file, so the empty one is created first.
        std::filesystem::resize_file(dir.file("huge.xml"), uintmax_t{5} << 30, error);
        ASSERT_FALSE(error) << error.message();
    }
    // The first text leaves its part element unclosed and cannot be parsed; the second is
    // well-formed XML that holds no part. They reach the reader and fail there at different
    // stages.
    dir.write("broken.xml", "<score-partwise><part></score-partwise>");
    dir.write("nopart.xml", "<score-partwise/>");
    struct BadFile {
        std::string path;
        // Matched as a piece of the line, so the entry for the huge file can stop after the byte
        // count, inside the parenthesis.
        std::string why;
        bool refusedUnread;  // before the reader sees it
    } files[] = {
        {dir.file("absent.xml"), "no such file", true},
        {dir.file("folder.xml"), "a folder, not a file", true},
        {pipe.path(), "not a regular file", true},
        {"/dev/zero", "not a regular file", true},
        {dir.file("huge.xml"), "too large to be a score (5368709120 bytes", true},
        {dir.file("broken.xml"), "the document did not load", false},
        {dir.file("nopart.xml"), "the document has no part", false},
    };
    const std::string shot = dir.file("shot.png");
    // Each entry ends where the score's path belongs, as the tool's argument or as the value of
    // its last option. Eight entries and seven files make 56 pairs; the two serving tools skip two
    // files each, which leaves 52 runs.
    const std::vector<std::vector<std::string>> tools = {
        {"notes"},
        {"timeline"},
        {"practice"},
        {"check"},
        {"check", "--json"},
        {"snapshot", shot, "--song"},
        {"demo", "--song-file"},
        {"play", "--song-file"},
    };
    for (const auto& tool : tools) {
        for (const BadFile& file : files) {
            // The demo and play serve the file to the app, which reads it there.
            const bool served = tool[0] == "demo" || tool[0] == "play";
            if (served && !file.refusedUnread)
                continue;
            std::vector<std::string> args = tool;
            args.push_back(file.path);
            SCOPED_TRACE(args[0] + " " + file.path);
            ToolRun run = runPipa(dir, args);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
            // Only the command's name stands in the prefix, so "check" with --json must report as
            // "pipa check: " too, in plain text rather than JSON.
            EXPECT_EQ(run.err.rfind("pipa " + tool[0] + ": ", 0), 0u) << run.err;
            // The space before and the colon after hold the path to its full length, so a longer
            // path that merely contains it would not match.
            EXPECT_TRUE(contains(run.err, " " + file.path + ": ")) << run.err;
            EXPECT_TRUE(contains(run.err, file.why)) << run.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(shot));
    // A refused score belongs to the user: the tools must leave it in place.
    EXPECT_TRUE(std::filesystem::exists(dir.file("broken.xml")));
}

TEST(ToolUsage, EngineLogLinesOnlyWithVerbose) {
    // The odd capitals and the double space must stay as they are, because the text is compared
    // exactly with what the engine logs. 62 and 71 are the lowest and highest keys of the example
    // song, D4 and B4.
    const std::string readerLine = "stage: min NOte = 62,  max Note = 71";
    for (const char* tool : {"notes", "timeline"}) {
        SCOPED_TRACE(tool);
        TempDir dir;
        ToolRun quiet = runPipa(dir, {tool, kSong});
        ASSERT_EQ(quiet.status, 0) << quiet.err;
        // Other lines on stderr are tolerated in a quiet run; only those with the engine's prefix
        // are refused.
        for (const std::string& line : lines(quiet.err))
            EXPECT_NE(line.rfind("stage: ", 0), 0u) << line;
        ToolRun verbose = runPipa(dir, {tool, "--verbose", kSong});
        ASSERT_EQ(verbose.status, 0) << verbose.err;
        // The added newline ends the number, so a maximum of 710 would not pass for 71.
        EXPECT_TRUE(contains(verbose.err, readerLine + "\n")) << verbose.err;
        // Compared byte for byte, so the records must be the same from run to run as well as free
        // of log lines.
        EXPECT_EQ(verbose.out, quiet.out) << "the log never reaches the records";
    }
}

TEST(ToolUsage, TheFrameSizeHasOneNameAndOneAliasInEveryTool) {
    TempDir dir;
    // The Java host's messages name the option as it was given.
    for (const char* option : {"--frame", "--frame-size"}) {
        for (const char* tool : {"demo", "play"}) {
            SCOPED_TRACE(std::string(tool) + " " + option);
            ToolRun run =
                runPipa(dir, {tool, "--out", dir.file("out"), option, "8x8"}, {"DISPLAY=:0"});
            EXPECT_EQ(run.status, 2);
            ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
            // The colon right after the option tells the two names apart: a message about
            // --frame-size does not contain "--frame: ".
            EXPECT_TRUE(contains(run.err, std::string("bad value for ") + option + ": \"8x8\""))
                << run.err;
        }
    }
    // The loop above covers refusals; this run shows that the short name also sets the size, by
    // reading it back from the picture.
    ToolRun shot =
        runPipa(dir, {"snapshot", dir.file("shot.png"), "--frame", "360x640", "--at", "0"});
    ASSERT_EQ(shot.status, 0) << shot.err;
    const std::string png = dir.read("shot.png");
    // The last byte read below is at index 23, so the size has to be asserted before the header is
    // indexed.
    ASSERT_GT(png.size(), 24u);
    // PNG stores its numbers with the high byte first. 640 is the bytes 0, 0, 2, 128, giving 2 *
    // 256 + 128. Each byte goes through unsigned char because 128 would turn negative in a signed
    // char and spoil the upper bits.
    const auto be32 = [&png](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    // The 8-byte signature, then the first chunk's 4-byte length and 4-byte type, put the width at
    // offset 16 and the height at 20.
    EXPECT_EQ(be32(16), 360u);
    EXPECT_EQ(be32(20), 640u);
}

// The options demo and play hand to the desktop host: the user's replace the
// tool's own (demo and play set --novice and --seconds themselves), but one
// the user gives twice is refused there too, except the scripted events.
TEST(ToolUsage, TheDesktopHostRefusesAnOptionTheUserGaveTwice) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string culprit;
    } cases[] = {
        {{"demo", "--no-tour", "--seconds", "1", "--seconds", "2"},
         "--seconds is given twice; give it once"},
        {{"demo", "--novice", "false", "--novice", "true"}, "--novice is given twice"},
        {{"demo", "--frame", "360x640", "--frame-size", "360x640"},
         "--frame and --frame-size are one option; give it once"},
        {{"demo", "--no-tour", "--trace", dir.file("a"), "--trace", dir.file("b")},
         "--trace is given twice"},
        {{"play", "--seconds", "1", "--seconds", "1"}, "--seconds is given twice"},
        {{"play", "--frame-size", "360x640", "--frame", "360x640"},
         "--frame-size and --frame are one option"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The output folder goes in right after the command, ahead of the options under test,
        // giving "demo --out DIR --no-tour ...". The table's entry is const, so a copy is changed.
        args.insert(args.begin() + 1, {"--out", dir.file("out")});
        std::string call;
        for (const std::string& a : args) call += " " + a;
        SCOPED_TRACE(call);
        ToolRun run = runPipa(dir, args, {"DISPLAY=:0"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        // The line has to carry the name of the command the user typed, even though the refusal
        // comes from the desktop host.
        EXPECT_EQ(run.err.rfind("pipa " + c.args[0] + ": ", 0), 0u) << run.err;
        EXPECT_TRUE(contains(run.err, c.culprit)) << run.err;
    }
    // The user's --novice replaces the demo's own, and the events repeat.
    ToolRun run = runPipa(dir, {"demo", "--out", dir.file("out"), "--no-tour", "--novice", "false",
                                "--seconds", "0.5", "--tap", "0.1:10,10", "--tap", "0.2:10,10",
                                "--back", "0.3", "--back", "0.4"});
    // A refused repeat gives status 2, as in the cases above, so status 0 is enough to show that
    // two --tap and two --back options were accepted.
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(ToolUsage, TheDemoWritesOnlyItsRecordsAndItsLogOnlyWithVerbose) {
    TempDir dir;
    // Kept as a list because the verbose run below is the same command with one more option, which
    // ties any difference in the log to that option. Both runs write to the same output folder.
    const std::vector<std::string> run = {"demo", "--out", dir.file("out"), "--no-tour",
                                          "--seconds", "2"};
    ToolRun quiet = runPipa(dir, run);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    // Stricter than the test for the other tools: without --verbose nothing at all may appear on
    // stderr.
    EXPECT_EQ(quiet.err, "");
    for (const std::string& line : lines(quiet.out))
        EXPECT_EQ(line.rfind("[", 0), 0u) << "not a record: " << line;
    std::vector<std::string> verboseRun = run;
    verboseRun.push_back("--verbose");
    ToolRun verbose = runPipa(dir, verboseRun);
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    // The expected text stops before the port number, so the server may listen on any port.
    EXPECT_TRUE(contains(verbose.err, "pipa demo: content server http://127.0.0.1:"))
        << verbose.err;
    // The leading newline ties the prefix to the start of a line, and it also requires some other
    // line to come before the engine's.
    EXPECT_TRUE(contains(verbose.err, "\nstage: ")) << verbose.err;
}

}  // namespace
