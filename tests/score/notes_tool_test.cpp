/*
 * Runs the pipa program on scores written to a temporary directory and judges it by exit status,
 * printed lines and error text. The records printed by the notes command are compared with the
 * same score read in-process through ReadScore, so the reader itself supplies the expected values.
 * Later tests add --as-performed to the notes and check commands, where repeats are played out and
 * the output counts played notes instead of written ones.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tests/score/score_test_support.h"
#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

// The argument follows the command name unchanged, so a file path and --help take the same route.
ToolRun runNotes(const TempDir& dir, const std::string& argument) {
    return runPipa(dir, {"notes", argument});
}

TEST(NotesTool, PrintsEveryRecordWithTheKeysInOrder) {
    TempDir dir;
    // Divisions 3 gives positions and times that only round-trip with nine digits.
    std::string score = partwise({part({measure(
        divisions(3) +
        "<attributes><key><fifths>-1</fifths><mode>minor</mode></key></attributes>"
        "<direction><direction-type><other-direction>Wheel\"Finger\\</other-direction>"
        "</direction-type></direction>" +
        pitchedNote("D", 4, 1, "<notations><tied type=\"start\"/><arpeggiate/></notations>") +
        pitchedNote("F", 4, 2, "<chord/><notations><arpeggiate/></notations>") + rest(5) +
        "<note><grace slash=\"yes\"/><pitch><step>A</step><octave>4</octave></pitch></note>")})});
    dir.write("song.xml", score);
    ToolRun run = runNotes(dir, dir.file("song.xml"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("song.xml"), score);  // the user's file is untouched

    ReadScore expected;
    ASSERT_TRUE(expected.read(score));
    std::vector<std::string> output = lines(run.out);
    // One JSON line for each record, then the summary. This has to be an ASSERT because the loop
    // indexes output by the number of expected records.
    ASSERT_EQ(output.size(), expected.size() + 1);
    const char* keys[] = {"noteId",    "key",      "staff",   "tempo",     "position", "duration",
                          "startTime", "endTime",  "mode",    "technique", "fifths",   "arpeggiate",
                          "grace",     "tieStart", "tieStop", "measure"};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(output[i]);
        rapidjson::Document line;
        ASSERT_FALSE(line.Parse(output[i].c_str()).HasParseError());
        // Must hold before the member loop, which indexes keys by member and would otherwise run
        // past its 16 entries.
        ASSERT_EQ(line.MemberCount(), 16u);
        size_t k = 0;
        for (auto member = line.MemberBegin(); member != line.MemberEnd(); ++member, ++k) {
            EXPECT_STREQ(member->name.GetString(), keys[k]);
        }
        const SongBook& record = expected[i];
        EXPECT_EQ(line["noteId"].GetInt(), record.noteId);
        EXPECT_EQ(line["key"].GetInt(), record.key);
        EXPECT_EQ(line["staff"].GetInt(), record.staff);
        EXPECT_EQ(line["tempo"].GetInt(), record.tempo);
        // The number is parsed as a double, and narrowing it must give back the very same float.
        // One division out of 3 is 8/3 = 2.6666667 units, which a shorter printout could turn into
        // a neighbouring float.
        EXPECT_EQ(static_cast<float>(line["position"].GetDouble()), record.position);
        EXPECT_EQ(static_cast<float>(line["duration"].GetDouble()), record.duration);
        EXPECT_EQ(static_cast<float>(line["startTime"].GetDouble()), record.startTime);
        EXPECT_EQ(static_cast<float>(line["endTime"].GetDouble()), record.endTime);
        EXPECT_EQ(line["mode"].GetString(), record.mode);
        EXPECT_EQ(line["technique"].GetString(), record.technique);
        EXPECT_EQ(line["fifths"].GetInt(), record.fifths);
        EXPECT_EQ(line["arpeggiate"].GetBool(), record.arpeggiate);
        EXPECT_EQ(line["grace"].GetBool(), record.grace);
        EXPECT_EQ(line["tieStart"].GetBool(), record.tieStart);
        EXPECT_EQ(line["tieStop"].GetBool(), record.tieStop);
        EXPECT_EQ(line["measure"].GetInt(), record.measure);
        EXPECT_GE(record.measure, 1);
    }
    // Makes sure the quote and the backslash reached the record; without them the comparisons
    // above would say nothing about JSON escaping.
    EXPECT_EQ(expected[0].technique, "Wheel\"Finger\\");
    // D4 is 62 and the grace note A4 is 69. The rest is a record too, but its key of -1 must not
    // become the minimum.
    EXPECT_EQ(output.back(), "{\"minNote\": 62, \"maxNote\": 69, \"ok\": true}");
}

TEST(NotesTool, TextThatIsNotUtf8StillMakesValidJson) {
    TempDir dir;
    // A Latin-1 byte, and a reference past Unicode that the XML reader still expands.
    std::string score = partwise({part(
        {measure(divisions(1) +
                 "<direction><direction-type><other-direction>caf\xe9 &#1114112;</other-direction>"
                 "</direction-type></direction>" +
                 pitchedNote("C", 4, 1))})});
    dir.write("song.xml", score);
    ToolRun run = runNotes(dir, dir.file("song.xml"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    rapidjson::Document line;
    // RapidJSON lets malformed UTF-8 in strings pass unless this flag is given, so a raw 0xE9 byte
    // in the output would go unnoticed without it. The at(0) throws if nothing was printed.
    line.Parse<rapidjson::kParseValidateEncodingFlag>(lines(run.out).at(0).c_str());
    ASSERT_FALSE(line.HasParseError()) << run.out;
    ASSERT_TRUE(line["technique"].IsString());
    // Searching backwards from position 0 makes this a prefix test. The byte 0xE9 must come out as
    // U+FFFD, which is EF BF BD in UTF-8. What replaces the reference, one past U+10FFFF, is left
    // open as long as the line parses.
    EXPECT_EQ(std::string(line["technique"].GetString()).rfind("caf\xEF\xBF\xBD ", 0), 0u)
        << line["technique"].GetString();
}

TEST(NotesTool, FailuresAndTheFileLeftAlone) {
    // Status 2 comes with empty standard output, while status 1 still prints the summary. With no
    // record its minNote of 88 lies above its maxNote of 0, which no score with a counted note can
    // give.
    struct Case {
        const char* what;
        std::string content;
        int status;
        std::string out;
        bool saysWhy;  // one line on stderr
    } cases[] = {
        // A bad file (2); a score that reads to no record fails the run (1).
        {"not XML", "no score here", 2, "", true},
        {"no part", "<score-partwise/>", 2, "", true},
        {"no records", partwise({part({measure(divisions(1))})}), 1,
         "{\"minNote\": 88, \"maxNote\": 0, \"ok\": false}\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("song.xml", c.content);
        ToolRun run = runNotes(dir, dir.file("song.xml"));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(lines(run.err).size(), c.saysWhy ? 1u : 0u) << run.err;
        // A file that is refused, or yields no record, must keep its content byte for byte.
        EXPECT_EQ(dir.read("song.xml"), c.content);
    }
    TempDir dir;
    ToolRun missing = runNotes(dir, dir.file("absent.xml"));
    EXPECT_EQ(missing.status, 2);  // a bad file
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(lines(missing.err).size(), 1u);
}

TEST(NotesTool, Help) {
    TempDir dir;
    ToolRun run = runNotes(dir, "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: pipa notes FILE", 0), 0u);
}

}  // namespace

namespace {

// A repeated measure between two others, and a D.S. without a segno.
std::string repeatedScore(const std::string& jump) {
    // The backward repeat has no forward partner, so it returns to measure 1: with times="3" the
    // order is 1 2 1 2 1 2 3, seven notes from three written ones. The jump text goes after the
    // last note, where it acts once measure 3 has been played.
    return partwise(
        {part({measure(divisions(1) + pitchedNote("C", 4, 1)),
               measure(pitchedNote("D", 4, 1) + "<barline location=\"right\"><repeat "
                                                "direction=\"backward\" times=\"3\"/></barline>"),
               measure(pitchedNote("E", 4, 1) + jump)})});
}

TEST(NotesTool, AsPerformedPrintsEachPlayedNoteWithItsOccurrence) {
    TempDir dir;
    dir.write("song.xml", repeatedScore(""));
    ToolRun written = runNotes(dir, dir.file("song.xml"));
    ToolRun performed = runPipa(dir, {"notes", "--as-performed", dir.file("song.xml")});
    ASSERT_EQ(performed.status, 0) << performed.err;
    // The occurrence key belongs to the performed output only; the written one keeps its 16 keys.
    EXPECT_EQ(written.out.find("occurrence"), std::string::npos);
    std::vector<std::string> output = lines(performed.out);
    // Seven played notes and the summary line.
    ASSERT_EQ(output.size(), 8u);
    const int measures[] = {1, 2, 1, 2, 1, 2, 3};
    const int occurrences[] = {1, 1, 2, 2, 3, 3, 1};
    for (size_t i = 0; i < 7; ++i) {
        rapidjson::Document line;
        ASSERT_FALSE(line.Parse(output[i].c_str()).HasParseError());
        // Ids number the played notes, so measure 1 has ids 0, 2 and 4 on its three passes, and
        // measure with occurrence tells which pass a line belongs to.
        EXPECT_EQ(line["noteId"].GetInt(), static_cast<int>(i));
        EXPECT_EQ(line["measure"].GetInt(), measures[i]);
        EXPECT_EQ(line["occurrence"].GetInt(), occurrences[i]);
    }
}

TEST(NotesTool, ASongTooLongToPerformIsABadFile) {
    TempDir dir;
    dir.write("song.xml", partwise({part({measure(divisions(1) + pitchedNote("C", 4, 1) +
                                                  "<barline location=\"right\"><repeat "
                                                  "direction=\"backward\" "
                                                  "times=\"200000\"/></barline>")})}));
    ToolRun run = runPipa(dir, {"notes", "--as-performed", dir.file("song.xml")});
    EXPECT_EQ(run.status, 2);
    // The refusal comes before any output: no record lines and no summary, just one line of
    // explanation.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("as performed"), std::string::npos) << run.err;
}

TEST(CheckToolAsPerformed, FollowedMarksGoAndUnfollowedOnesAreTold) {
    TempDir dir;
    dir.write("song.xml", repeatedScore("<direction><direction-type><words>D.S. al Fine</words>"
                                        "</direction-type></direction>"));
    // The same file is checked both ways, since a repeat is a finding only while it is not being
    // played out.
    ToolRun written = runPipa(dir, {"check", "--json", dir.file("song.xml")});
    ToolRun performed = runPipa(dir, {"check", "--json", "--as-performed", dir.file("song.xml")});
    EXPECT_NE(written.out.find("\"kind\": \"repeat\""), std::string::npos) << written.out;
    EXPECT_EQ(performed.out.find("\"kind\": \"repeat\""), std::string::npos) << performed.out;
    // The whole object is matched, with its key order and spacing, so a change in the JSON layout
    // fails here as well.
    EXPECT_NE(performed.out.find("{\"measure\": 3, \"kind\": \"unfollowed\", \"differs\": true, "
                                 "\"what\": \"D.S. without a segno\"}"),
              std::string::npos)
        << performed.out;
    // The summary is the performed song's: seven notes.
    EXPECT_NE(performed.out.find("\"notes\": 7"), std::string::npos) << performed.out;
    EXPECT_EQ(performed.status, 1);
}

}  // namespace
