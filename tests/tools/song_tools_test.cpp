// The demonstration and practice tools and the snapshot tool, run as a user
// runs them, on one of our example songs.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

// Tempo 80, quarter notes: D4 E4 F#4 A4 | B4 A4 ...
const std::string kSong = PIPA_SOURCE_DIR "/examples/scores/d_major_melody.musicxml";

std::vector<rapidjson::Document> parseLines(const std::string& out) {
    std::vector<rapidjson::Document> docs;
    for (const std::string& line : lines(out)) {
        docs.emplace_back();
        docs.back().Parse(line.c_str());
        EXPECT_FALSE(docs.back().HasParseError()) << line;
        EXPECT_TRUE(docs.back().IsObject()) << line;
    }
    return docs;
}

void expectKeys(const rapidjson::Document& doc, const std::vector<std::string>& keys) {
    std::vector<std::string> got;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) got.push_back(m->name.GetString());
    EXPECT_EQ(got, keys);
}

// Position codes count from the nut; the last code is the open string.
int fretOf(int index, int positions) {
    const int code = index % positions;
    return code == positions - 1 ? 0 : code + 1;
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

TEST(SongTools, TimelinePrintsEveryStrikeFrameByFrame) {
    struct Case {
        const char* fps;
        int firstFrame;
        int framesPerQuarter;
    } cases[] = {{"60", 61, 45}, {"30", 31, 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        TempDir dir;
        ToolRun run = runPipa(dir, {"timeline", kSong, "--fps", c.fps});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<rapidjson::Document> docs = parseLines(run.out);
        ASSERT_GE(docs.size(), 5u);
        const rapidjson::Document& last = docs.back();
        expectKeys(last, {"strikes", "endFrame"});
        ASSERT_EQ(last["strikes"].GetInt(), static_cast<int>(docs.size()) - 1);
        const int keys[] = {62, 64, 66, 69};
        for (int i = 0; i < 4; ++i) {
            const rapidjson::Document& strike = docs[static_cast<size_t>(i)];
            expectKeys(strike, {"frame", "clock", "note", "key", "index", "string", "fret",
                                "sample", "wheel"});
            EXPECT_EQ(strike["note"].GetInt(), i);
            EXPECT_EQ(strike["key"].GetInt(), keys[i]);
            EXPECT_NEAR(strike["frame"].GetInt(), c.firstFrame + i * c.framesPerQuarter, 1);
            const int index = strike["index"].GetInt();
            EXPECT_EQ(strike["string"].GetInt(), index / 30);
            EXPECT_EQ(strike["fret"].GetInt(), fretOf(index, 30));
            EXPECT_FALSE(strike["wheel"].GetBool());
            EXPECT_EQ(strike["sample"].GetInt(), keys[i] - 39);  // plain plucks
        }
        EXPECT_GT(last["endFrame"].GetInt(), docs[docs.size() - 2]["frame"].GetInt());
    }
}

TEST(SongTools, PracticeIsCompletedByAPerfectLearner) {
    TempDir dir;
    ToolRun run = runPipa(dir, {"practice", kSong});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<rapidjson::Document> docs = parseLines(run.out);
    ASSERT_GE(docs.size(), 2u);
    const rapidjson::Document& last = docs.back();
    expectKeys(last, {"tips", "completed"});
    EXPECT_EQ(last["tips"].GetInt(), static_cast<int>(docs.size()) - 1);
    EXPECT_TRUE(last["completed"].GetBool());
    EXPECT_EQ(docs[0]["key"].GetInt(), 62);
    for (size_t i = 0; i + 1 < docs.size(); ++i) {
        const rapidjson::Document& tip = docs[i];
        expectKeys(tip, {"note", "key", "index", "string", "fret", "sample", "wheel"});
        const int index = tip["index"].GetInt();
        EXPECT_EQ(tip["string"].GetInt(), index / 13);
        EXPECT_EQ(tip["fret"].GetInt(), fretOf(index, 13));
        // Wheel-finger samples are numbered from another base than plucks.
        const int base = tip["wheel"].GetBool() ? 2 : 39;
        EXPECT_EQ(tip["sample"].GetInt(), tip["key"].GetInt() - base);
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

TEST(SongTools, SnapshotsAreWrittenAtTheirSizeOrTheRunFails) {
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
    TempDir dir;
    for (const char* song : {"", kSong.c_str()}) {
        std::vector<std::string> args = {"snapshot", dir.file("missing/shot.png")};
        if (*song != '\0')
            args.insert(args.end(), {"--song", song});
        EXPECT_NE(runPipa(dir, args).status, 0) << song;
    }
}

}  // namespace
