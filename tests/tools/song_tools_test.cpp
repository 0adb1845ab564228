// The demonstration and practice tools and the snapshot tool, run as a user
// runs them, on one of our example songs.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

// Tempo 80, quarter notes: D4 E4 F#4 A4 | B4 A4 ...
const std::string kSong = PIPA_SOURCE_DIR "/examples/scores/d_major_melody.musicxml";

void expectKeys(const rapidjson::Document& doc, const std::vector<std::string>& keys) {
    std::vector<std::string> got;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) got.push_back(m->name.GetString());
    EXPECT_EQ(got, keys);
}

TEST(SongTools, TheVmsOwnMessagesNeverReachTheRecords) {
    // A user's VM setting that makes the VM talk once it runs: every line of
    // stdout must still be a record.
    TempDir dir;
    ToolRun run = runPipa(dir, {"timeline", kSong}, {"JAVA_TOOL_OPTIONS=-XX:+PrintFlagsFinal"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("PrintFlagsFinal"), std::string::npos) << "the VM did speak";
    std::vector<rapidjson::Document> records = parseLines(run.out);
    EXPECT_GE(records.size(), 5u);
}

// One strike or tip of the example song, worked out by hand from the pitch
// tables and the two placements: keys and times from the score (quarter notes
// at tempo 80 last 0.75 s), press indices from the placement steps, samples
// from the numbering of the host's sample set (a pluck of key k is k - 39,
// the wheel-finger sound k - 2).
struct Expected {
    int note;
    int key;
    int index;
    int string;
    int fret;
    int sample;
    bool wheel;
};

void expectStrike(const rapidjson::Document& doc, const Expected& e) {
    EXPECT_EQ(doc["note"].GetInt(), e.note);
    EXPECT_EQ(doc["key"].GetInt(), e.key);
    EXPECT_EQ(doc["index"].GetInt(), e.index);
    EXPECT_EQ(doc["string"].GetInt(), e.string);
    EXPECT_EQ(doc["fret"].GetInt(), e.fret);
    EXPECT_EQ(doc["sample"].GetInt(), e.sample);
    EXPECT_EQ(doc["wheel"].GetBool(), e.wheel);
}

TEST(SongTools, TimelinePrintsEveryStrikeFrameByFrame) {
    // Extended view, from hand position 0 with nothing sounding. Note 7
    // continues the tie of note 6 and is not struck; note 9 carries the
    // wheel-finger mark; note 10 repeats the key still sounding and keeps its
    // position; notes 10 to 12 are one chord.
    struct Strike {
        Expected expected;
        float startTime;
        int chordMember;  // 0 for the chord's first note, 1, 2 for the others
    } strikes[] = {
        {{0, 62, 94, 3, 5, 23, false}, 0.0f, 0},   {{1, 64, 71, 2, 12, 25, false}, 0.75f, 0},
        {{2, 66, 98, 3, 9, 27, false}, 1.5f, 0},   {{3, 69, 101, 3, 12, 30, false}, 2.25f, 0},
        {{4, 71, 103, 3, 14, 32, false}, 3.0f, 0}, {{5, 69, 76, 2, 17, 30, false}, 3.75f, 0},
        {{6, 66, 45, 1, 16, 27, false}, 4.5f, 0},  {{8, 64, 71, 2, 12, 25, false}, 6.75f, 0},
        {{9, 62, 41, 1, 12, 60, true}, 7.5f, 0},   {{10, 62, 41, 1, 12, 23, false}, 9.0f, 0},
        {{11, 66, 73, 2, 14, 27, false}, 9.0f, 1}, {{12, 69, 101, 3, 12, 30, false}, 9.0f, 2},
    };
    const size_t count = sizeof strikes / sizeof strikes[0];
    const float lastEnd = 12.0f;  // the chord is a whole note
    for (int fps : {60, 30}) {
        SCOPED_TRACE(fps);
        TempDir dir;
        ToolRun run = runPipa(dir, {"timeline", kSong, "--fps", std::to_string(fps)});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<rapidjson::Document> docs = parseLines(run.out);
        ASSERT_EQ(docs.size(), count + 1) << run.out;
        const rapidjson::Document& last = docs.back();
        expectKeys(last, {"strikes", "endFrame"});
        EXPECT_EQ(last["strikes"].GetInt(), static_cast<int>(count));
        const double frame = 1.0 / fps;
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const rapidjson::Document& strike = docs[i];
            expectKeys(strike, {"frame", "clock", "note", "key", "index", "string", "fret",
                                "sample", "wheel"});
            expectStrike(strike, strikes[i].expected);
            // The clock starts at -1 and a note is struck in the first frame
            // whose clock reaches its start; a chord's further notes follow in
            // the next frames. Summing float frame times may cost one frame.
            const double start = strikes[i].startTime;
            const int member = strikes[i].chordMember;
            EXPECT_NEAR(strike["frame"].GetInt(), (start + 1) * fps + member, 1);
            const double clock = strike["clock"].GetDouble();
            EXPECT_GE(clock, start - 1e-4);
            EXPECT_LE(clock, start + (member + 1) * frame + 1e-4);
        }
        EXPECT_EQ(docs[count - 1]["frame"].GetInt(), docs[count - 3]["frame"].GetInt() + 2);
        EXPECT_NEAR(last["endFrame"].GetInt(), (lastEnd + 1) * fps, 1);
    }
}

TEST(SongTools, PracticeIsCompletedByAPerfectLearner) {
    // Main view; practice starts at hand position 0 with nothing expected.
    // Note 0 is placed on string 3 by the hand-position table but main string 3
    // cannot sound key 62, so the first string of the preference row that can
    // is taken (string 1, open); so is note 9 (string 0, fret 5). Note 7
    // continues a tie and gets no tip.
    const Expected tips[] = {
        {0, 62, 25, 1, 0, 23, false}, {1, 64, 14, 1, 2, 25, false}, {2, 66, 16, 1, 4, 27, false},
        {3, 69, 19, 1, 7, 30, false}, {4, 71, 21, 1, 9, 32, false}, {5, 69, 19, 1, 7, 30, false},
        {6, 66, 16, 1, 4, 27, false}, {8, 64, 14, 1, 2, 25, false}, {9, 62, 4, 0, 5, 60, true},
        {10, 62, 4, 0, 5, 23, false}, {11, 66, 8, 0, 9, 27, false}, {12, 69, 11, 0, 12, 30, false},
    };
    const size_t count = sizeof tips / sizeof tips[0];
    TempDir dir;
    ToolRun run = runPipa(dir, {"practice", kSong});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<rapidjson::Document> docs = parseLines(run.out);
    ASSERT_EQ(docs.size(), count + 1) << run.out;
    const rapidjson::Document& last = docs.back();
    expectKeys(last, {"tips", "completed"});
    EXPECT_EQ(last["tips"].GetInt(), static_cast<int>(count));
    EXPECT_TRUE(last["completed"].GetBool());
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        expectKeys(docs[i], {"note", "key", "index", "string", "fret", "sample", "wheel"});
        expectStrike(docs[i], tips[i]);
    }
}

// Width and height from a PNG's header.
bool pngSize(const std::string& path, uint32_t& width, uint32_t& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P')
        return false;
    width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
    height = (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23];
    return true;
}

TEST(SongTools, SnapshotsAreWrittenAtTheirSize) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        uint32_t width, height;
    } cases[] = {
        {"home screen", {"--at", "1.205"}, 720, 1280},  // between two frames
        {"loaded song", {"--frame-size", "360x640", "--song", kSong, "--at", "1.2"}, 360, 640},
        {"practice", {"--frame-size", "540x960", "--song", kSong, "--mode", "practice"}, 540, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> args = {"snapshot", dir.file("shot.png")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = runPipa(dir, args);
        EXPECT_EQ(run.status, 0) << run.err;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(pngSize(dir.file("shot.png"), width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// 茉莉花: its second passage (measures 5 to 8) has 12 strikes.
const std::string kJasmine = PIPA_SOURCE_DIR "/examples/server/attachments/101.xml";

TEST(SongTools, ALoopedPassageRepeatsItsStrikesAndTheTrainerClimbs) {
    TempDir dir;
    ToolRun once = runPipa(dir, {"timeline", kJasmine, "--loop", "1"});
    ToolRun thrice = runPipa(dir, {"timeline", kJasmine, "--loop", "1", "--passes", "3"});
    ASSERT_EQ(once.status, 0) << once.err;
    ASSERT_EQ(thrice.status, 0) << thrice.err;
    std::vector<rapidjson::Document> one = parseLines(once.out), three = parseLines(thrice.out);
    const size_t strikes = one.size() - 1;
    ASSERT_EQ(strikes, 12u);
    ASSERT_EQ(three.size(), 3 * strikes + 1);
    EXPECT_EQ(three.back()["passes"].GetInt(), 3);
    EXPECT_EQ(three.back()["strikes"].GetInt(), static_cast<int>(3 * strikes));
    for (size_t pass = 1; pass < 3; ++pass) {
        for (size_t i = 0; i < strikes; ++i) {
            const auto& a = one[i];
            const auto& b = three[pass * strikes + i];
            EXPECT_EQ(a["note"].GetInt(), b["note"].GetInt()) << pass << ":" << i;
            EXPECT_EQ(a["index"].GetInt(), b["index"].GetInt()) << pass << ":" << i;
            EXPECT_NEAR(a["clock"].GetDouble(), b["clock"].GetDouble(), 1e-3) << pass << ":" << i;
        }
    }

    ToolRun trained = runPipa(dir, {"practice", kJasmine, "--loop", "1", "--passes", "3",
                                    "--trainer", "0.6:0.2:1.0"});
    ASSERT_EQ(trained.status, 0) << trained.err;
    std::vector<std::string> passLines;
    for (const std::string& l : lines(trained.out)) {
        if (l.rfind("{\"pass\"", 0) == 0)
            passLines.push_back(l);
    }
    EXPECT_EQ(passLines,
              (std::vector<std::string>{
                  "{\"pass\": 1, \"cleanPasses\": 1, \"rate\": 0.8, \"toast\": \"速度 80%\"}",
                  "{\"pass\": 2, \"cleanPasses\": 2, \"rate\": 1, \"toast\": \"速度 100%\"}",
                  "{\"pass\": 3, \"cleanPasses\": 3, \"rate\": 1, \"toast\": null}"}));

    // A learner who errs: the wrong presses are printed, no pass is clean, and a
    // seed gives the same run again.
    const std::vector<std::string> erring = {"practice", kJasmine, "--loop", "1", "--passes", "2",
                                             "--trainer", "0.6:0.2:1.0", "--mistakes", "1"};
    ToolRun first = runPipa(dir, erring), again = runPipa(dir, erring);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out.find("{\"wrong\": "), std::string::npos);
    EXPECT_NE(first.out.find("{\"pass\": 2, \"cleanPasses\": 0, \"rate\": 0.6, \"toast\": null}"),
              std::string::npos)
        << first.out;
}

TEST(SongTools, TheTimelineCoversEveryStrikeAndRefusesARunPastItsLimitAtOnce) {
    TempDir dir;
    const std::string head =
        "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/></part-list>"
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>";
    const std::string tail = "</measure></part></score-partwise>";
    const std::string note = "<pitch><step>C</step><octave>5</octave></pitch><duration>1</duration></note>";
    // One note starts a frame: a chord of 20,000 takes 20,000 frames, past the song's length.
    std::string chord = head + "<note>" + note;
    for (int i = 0; i < 20000; ++i) chord += "<note><chord/>" + note;
    dir.write("chord.xml", chord + tail);
    ToolRun run = runPipa(dir, {"timeline", dir.file("chord.xml")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out).back().rfind("{\"strikes\": 20001, ", 0), 0u) << lines(run.out).back();

    dir.write("long.xml", head + "<note><pitch><step>C</step><octave>5</octave></pitch>"
                                 "<duration>100000000</duration></note>" + tail);
    ToolRun longRun = runPipa(dir, {"timeline", dir.file("long.xml"), "--fps", "1000"});
    EXPECT_EQ(longRun.status, 1);
    EXPECT_TRUE(longRun.out.empty()) << longRun.out;
    ASSERT_EQ(lines(longRun.err).size(), 1u) << longRun.err;
    EXPECT_NE(longRun.err.find("past the 21600 s a run may take"), std::string::npos);
}

TEST(SongTools, AnInterruptedToolLeavesNoScratchFolderBehind) {
    TempDir dir;
    const std::string tmp = dir.file("tmp");
    std::filesystem::create_directories(tmp);
    // A long run (a note of five and a half hours at 1000 frames a second, some
    // twenty seconds of work), ended by SIGTERM a second after it starts.
    dir.write("long.xml",
              "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/>"
              "</part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1"
              "</divisions></attributes><note><pitch><step>C</step><octave>5</octave></pitch>"
              "<duration>40000</duration></note></measure></part></score-partwise>");
    const std::string command = "TMPDIR='" + tmp + "' timeout -s TERM 1 '" PIPA_BINARY_DIR
                                "/bin/pipa' timeline --fps 1000 '" + dir.file("long.xml") +
                                "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0) << "the run was ended by the signal";
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a scratch folder stayed in " << tmp;
}

// Measure 1 holds D4, measure 2 E4 and a repeat back to the start; measure 3 F#4.
const char kRepeatedScore[] =
    "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/></part-list>"
    "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>"
    "<note><pitch><step>D</step><octave>4</octave></pitch><duration>1</duration></note>"
    "</measure><measure number=\"2\">"
    "<note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration></note>"
    "<barline location=\"right\"><repeat direction=\"backward\"/></barline></measure>"
    "<measure number=\"3\">"
    "<note><pitch><step>F</step><alter>1</alter><octave>4</octave></pitch><duration>1</duration>"
    "</note></measure></part></score-partwise>";

TEST(SongTools, TimelineAndPracticeAsPerformedPlayTheRepeatOut) {
    TempDir dir;
    dir.write("song.xml", kRepeatedScore);
    struct Case {
        std::vector<std::string> args;
        const char* summary;  // the key of the last line that counts the records
        std::vector<int> keys;
    } cases[] = {
        {{"timeline", dir.file("song.xml")}, "strikes", {62, 64, 66}},
        {{"timeline", "--as-performed", dir.file("song.xml")}, "strikes", {62, 64, 62, 64, 66}},
        {{"practice", dir.file("song.xml")}, "tips", {62, 64, 66}},
        {{"practice", dir.file("song.xml"), "--as-performed"}, "tips", {62, 64, 62, 64, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ToolRun run = runPipa(dir, c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<rapidjson::Document> docs = parseLines(run.out);
        ASSERT_EQ(docs.size(), c.keys.size() + 1) << run.out;
        EXPECT_EQ(docs.back()[c.summary].GetInt(), static_cast<int>(c.keys.size()));
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(docs[i]["note"].GetInt(), static_cast<int>(i));
            EXPECT_EQ(docs[i]["key"].GetInt(), c.keys[i]);
        }
    }
}

TEST(SongTools, ASongTooLongToPerformIsABadFileForTimelineAndPractice) {
    TempDir dir;
    dir.write("song.xml",
              "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/>"
              "</part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1"
              "</divisions></attributes><note><pitch><step>D</step><octave>4</octave></pitch>"
              "<duration>1</duration></note><barline location=\"right\"><repeat "
              "direction=\"backward\" times=\"200000\"/></barline></measure></part>"
              "</score-partwise>");
    for (const char* tool : {"timeline", "practice"}) {
        SCOPED_TRACE(tool);
        ToolRun run = runPipa(dir, {tool, "--as-performed", dir.file("song.xml")});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("as performed"), std::string::npos) << run.err;
    }
}

}  // namespace
