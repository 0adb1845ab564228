// `pipa demo` as a person runs it: the whole road with its own content server,
// a user's own score through the same road, and bad options or events that
// must fail the run with one line.
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

// Runs `pipa demo` in a fresh temporary folder for each test or case and judges it by its exit
// status, printed text and the files it leaves. Tests of successful runs require status 0 before
// reading results, so a failed run reports its own output first. Those concerned with call order
// turn each line of trace.jsonl into a short text through traceCallText, which masks what changes
// between runs. The last test feeds in options and an event that must end the run with status 2.
const std::string kSong = PIPA_SOURCE_DIR "/examples/scores/d_major_melody.musicxml";

// The position in this list gives the number in the picture's name: practice is thirteenth, so its
// file is 13-practice.png. Adding, removing or moving a stage also affects the file names and the
// "22 of 22" texts written out in the tests below.
const std::vector<std::string> kStages = {
    "loading",          "agreement",          "home",
    "library",          "song-loading",       "score-pages",
    "demonstration",    "song-end",           "full-view-guide",    "full-view",
    "favourite-marked", "favourite-unmarked", "practice", "passage-loop", "passage-full-speed",
    "practice-played",  "practice-exit-dialog", "listening",
    "listening-exit-dialog", "home-again",    "back-once",
    "app-closed"};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every stage's picture, numbered in the road's order, and nothing more.
void expectStagePictures(const std::string& out) {
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        // The length test keeps size() - 4 from wrapping around on short names. It also passes
        // over a file called just ".png".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            pictures.push_back(name);
    }
    // A directory iterator promises no order. The zero-padded numbers make alphabetical order the
    // road's order, with 02 before 10.
    std::sort(pictures.begin(), pictures.end());
    std::vector<std::string> expected;
    for (size_t i = 0; i < kStages.size(); ++i) {
        // Room for the longest 64-bit value: 20 digits, the dash and the closing zero take 22
        // characters.
        char number[24];
        std::snprintf(number, sizeof number, "%02zu-", i + 1);
        expected.push_back(number + kStages[i] + ".png");
    }
    // Comparing whole lists catches a missing, misnumbered or surplus picture alike, and a failure
    // prints both lists.
    EXPECT_EQ(pictures, expected);
}

TEST(Demo, TheLearnerTakesTheWholeRoadAndEveryStageLeavesItsPicture) {
    TempDir dir;
    const std::string out = dir.path() + "/out/";
    std::filesystem::create_directories(out);
    // This leftover has the number of the demonstration stage but another name, so the new picture
    // would not overwrite it. The manifest names it, which lets the run delete it; if it stayed,
    // expectStagePictures would find 23 pictures. notes.txt is in no manifest and must survive.
    std::ofstream(out + "07-from-an-earlier-run.png") << "old";
    std::ofstream(out + "demo-files.txt") << "07-from-an-earlier-run.png\n";
    std::ofstream(out + "notes.txt") << "the user's own file";

    ToolRun run = runPipa(dir, {"demo", "--out", out});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "stages reached: 22 of 22")) << run.out;
    EXPECT_TRUE(contains(run.out, "tour: complete"));
    EXPECT_EQ(lines(run.out).back(), "  tour: complete") << "the summary ends the records";
    EXPECT_TRUE(contains(run.out, "1 mistake (nothing sounded)")) << run.out;
    // The toasts are matched as one joined text, so their order and number are checked too, not
    // just their presence.
    EXPECT_TRUE(contains(run.out, "toasts: \"收藏成功\", \"已取消收藏\", \"速度 80%\", \"速度 100%\", "
                                  "\"再次点击返回键退出\""))
        << run.out;
    EXPECT_TRUE(contains(run.out, "/attachment 1,")) << "downloaded once, cold";
    expectStagePictures(out);
    EXPECT_NE(readFile(out + "14-passage-loop.png"), readFile(out + "13-practice.png"))
        << "the passage loop shows on the screen";
    EXPECT_EQ(readFile(out + "notes.txt"), "the user's own file");
    // Position 0 means that the summary file begins with this text, not merely contains it.
    EXPECT_EQ(readFile(out + "summary.txt").find("stages reached: 22 of 22"), 0u);

    // Both directions, each call with its frame, so a host call can be matched with its cause.
    const std::string trace = readFile(out + "trace.jsonl");
    for (const char* call : {"\"transToSongLib\"", "\"startGetRequest\"", "\"startPostRequest\"",
                             "\"playSimple\"", "\"onSongLibPlayEnd\"", "\"appClose\""}) {
        // Matches raw JSON text, so it relies on "method" directly following "dir" without spaces.
        // The quotes around the method name keep it from matching part of a longer name.
        EXPECT_TRUE(contains(trace, "\"dir\":\"core->host\",\"method\":" + std::string(call))) << call;
    }
    for (const char* call : {"\"onAgreementConfirm\"", "\"nativeTouchesBegin\"", "\"onSongLibSelected\"",
                             "\"onRequestSuccess\"", "\"nativeKeyBack\""}) {
        EXPECT_TRUE(contains(trace, "\"dir\":\"host->core\",\"method\":" + std::string(call))) << call;
    }
    EXPECT_TRUE(contains(trace, "\"frame\":61,")) << "the agreement, a second in";
    const std::string wav = readFile(out + "demo.wav");
    ASSERT_GT(wav.size(), 44u + 44100u);  // more than a quarter second of 16-bit stereo
    EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
}

// One call of the trace as "dir method args", with the content server's address
// written SERVER and the request handles (addresses) written H.
std::string traceCallText(const rapidjson::Value& line) {
    // A line lacking one of the three members gives an empty text, which matches no expected call,
    // instead of a lookup of a missing member. Only presence is checked here: GetString needs dir
    // and method to be strings.
    if (!line.IsObject() || !line.HasMember("dir") || !line.HasMember("method") ||
        !line.HasMember("args"))
        return {};
    rapidjson::StringBuffer args;
    rapidjson::Writer<rapidjson::StringBuffer> writer(args);
    // Writing the arguments out again gives them compact, so expected texts have no spaces after
    // commas whatever the spacing in the trace.
    line["args"].Accept(writer);
    std::string text = std::string(line["dir"].GetString()) + " " + line["method"].GetString() +
                       " " + args.GetString();
    static const std::regex server("http://127\\.0\\.0\\.1:[0-9]+");
    // Ten digits or more count as a handle: 140234567890 becomes H, while ids such as 2001 or
    // 900001 are too short and stay readable. The regexes are static so that they are built once,
    // not for each trace line.
    static const std::regex handle("\\b[0-9]{10,}\\b");
    return std::regex_replace(std::regex_replace(text, server, "SERVER"), handle, "H");
}

// The road's calls between host and core, in their order and with their
// arguments: each expected text begins a line of the trace after the previous one.
TEST(Demo, TheRoadsCallsComeInTheirOrderWithTheirArguments) {
    TempDir dir;
    const std::string out = dir.path() + "/out/";
    ToolRun run = runPipa(dir, {"demo", "--out", out});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> calls;
    for (const rapidjson::Document& line : parseLines(readFile(out + "trace.jsonl")))
        calls.push_back(traceCallText(line));
    // Each entry is only the beginning of a call. Those left open, such as the song selection
    // ending after the title, leave the remaining arguments unchecked; those closed with a bracket
    // fix the whole argument list.
    const std::vector<std::string> road = {
        "core->host handleAgreement [true]",
        "host->core onAgreementConfirm []",
        R"(core->host onUmengEvent ["HomeEnter",""])",
        // The library button: sounds paused, its event, the host's library page.
        "core->host pauseSoundAll []",
        R"(core->host onUmengEvent ["HomeLibrary",""])",
        "core->host transToSongLib []",
        R"(host->core onSongLibSelected [101,"101",2001,0,0.0,0,0,0,0,0,"茉莉花",)",
        "core->host getAdTipsLoading []",
        R"(core->host startGetRequest [H,"SERVER/song/pu?puId=2001","TAG_STAFF"])",
        R"(host->core onRequestSuccess [H,1,"SERVER/song/pu?puId=2001","",)",
        R"(core->host handleSimpleRecommendPW ["SONG",101])",
        "core->host playSimple [29,1.0,1.0,false]",
        R"(core->host onUmengEvent ["SongsTool","unfold"])",
        R"(core->host onUmengEvent ["SongsTool","fold"])",
        "core->host getUserId []",
        R"(core->host onUmengEvent ["SongsSubscribe","101.茉莉花"])",
        R"(core->host startPostRequest [H,"SERVER/song/favorite","","{\"userId\":7,\"songId\":101}"])",
        R"(host->core onRequestSuccess [H,2,"SERVER/song/favorite","","{\"errorCode\":0}",true])",
        R"(core->host showToast ["收藏成功"])",
        R"(core->host startPostRequest [H,"SERVER/song/unfavorite","","{\"userId\":7,\"songId\":101}"])",
        R"(core->host showToast ["已取消收藏"])",
        R"(core->host onUmengEvent ["SongsExercise",""])",
        "core->host cancelSimpleRecommendPW []",
        "host->core setSpeedTrainer [0.6,0.2,1.0]",
        "host->core setPassageLoop [0]",
        R"(core->host showToast ["速度 80%"])",
        "core->host onPassageProgress [0,1,0.8]",
        R"(core->host showToast ["速度 100%"])",
        "core->host onPassageProgress [0,2,1.0]",
        "host->core setPassageLoop [-1]",
        // Back from practice to listening, then from listening home.
        "host->core nativeKeyBack []",
        "host->core nativeKeyBack []",
        "core->host cancelSimpleRecommendPW []",
        "core->host onSongLibPlayEnd []",
        "host->core nativeKeyBack []",
        R"(core->host showToast ["再次点击返回键退出"])",
        "host->core nativeKeyBack []",
        "core->host appClose []",
    };
    // `at` only moves forward, so the road must appear in order while other calls may lie between
    // its entries.
    size_t at = 0;
    for (const std::string& expected : road) {
        while (at < calls.size() && calls[at].compare(0, expected.size(), expected) != 0) ++at;
        // Stops at the first entry not found. The search has then used up the whole trace, and
        // every later entry would fail as well and hide the one that matters.
        ASSERT_LT(at, calls.size()) << "not in the trace after the calls before it: " << expected;
        // Steps past the matched call so that one call cannot serve two entries: the two
        // nativeKeyBack in a row need two key presses in the trace.
        ++at;
    }
}

// The stage count must stay at 22 with a score from a file: the user's song may not cut the road
// short.
TEST(Demo, AUsersOwnScorePlaysToItsEndThroughTheSameRoad) {
    TempDir dir;
    const std::string out = dir.path() + "/out/";
    ToolRun run = runPipa(dir, {"demo", "--out", out, "--song-file", kSong});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "stages reached: 22 of 22")) << run.out;
    EXPECT_TRUE(contains(run.out, "song library selects 900001 \"d_major_melody.musicxml\""));
    EXPECT_TRUE(contains(run.out, "/song/pu 0,")) << "a song without pages asks for none";
}

// The host's choice of the performed reading comes before the learner chooses a song.
TEST(Demo, AsPerformedTheHostChoosesThePerformedReadingBeforeAnySong) {
    TempDir dir;
    const std::string out = dir.path() + "/out/";
    ToolRun run = runPipa(dir, {"demo", "--out", out, "--song-file", kSong, "--as-performed"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "stages reached: 22 of 22")) << run.out;
    std::vector<std::string> calls;
    for (const rapidjson::Document& line : parseLines(readFile(out + "trace.jsonl")))
        calls.push_back(traceCallText(line));
    // Compares the whole text, so a call with false does not count. The song is looked for by its
    // beginning instead, since its arguments vary with the score.
    const auto chosen = std::find(calls.begin(), calls.end(), "host->core setPerformedReading [true]");
    ASSERT_NE(chosen, calls.end());
    const auto song = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        // rfind with position 0 tries only the start of the text, which makes it a test for a
        // prefix.
        return call.rfind("host->core onSongLibSelected ", 0) == 0;
    });
    ASSERT_NE(song, calls.end());
    // Both iterators point into the same vector, so the smaller one is the earlier call. The
    // assertions above rule out end(), which the count below could not dereference.
    EXPECT_LT(chosen, song);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), *chosen), 1);
}

TEST(Demo, BadOptionsAndFailingEventsEndTheRunWithOneLine) {
    // `named` must occur in the error line, so the message has to point at the cause. For
    // "1:abc:x:y:z" that is the bad part, abc, and not just the option.
    struct Case {
        std::vector<std::string> args;
        std::string named;
        bool whileRunning = false;  // the engine's own log lines may come before it
    } cases[] = {
        {{"--frame", "720"}, "--frame"},
        {{"--frame", "0x0"}, "--frame"},
        {{"--song", "1:2"}, "song"},
        {{"--song", "1:abc:x:y:z"}, "abc"},
        {{"--tap", "1:abc"}, "--tap"},
        {{"--bogus"}, "--bogus"},
        {{"--novice", "maybe"}, "--novice"},
        {{"--content", "/nonexistent-folder"}, "--content"},
        {{"--song-file", "/nonexistent.musicxml"}, "--song-file"},
        {{"--no-tour", "--callback", "0.5:noSuchCallback"}, "noSuchCallback", true},
    };
    for (const Case& c : cases) {
        // An option such as --bogus stands alone, so the second argument is read only if there is
        // one.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        TempDir dir;
        std::vector<std::string> args = {"demo", "--out", dir.path() + "/out/"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun run = runPipa(dir, args);
        EXPECT_EQ(run.status, 2);
        std::vector<std::string> errors = lines(run.err);
        // Only the case that fails during the run has its foreign lines dropped, keeping those
        // that begin with "pipa demo:". For the others every line on stderr counts, so a single
        // extra one fails the case.
        if (c.whileRunning) {
            errors.erase(std::remove_if(errors.begin(), errors.end(),
                                        [](const std::string& l) { return l.rfind("pipa demo:", 0) != 0; }),
                         errors.end());
        }
        // Has to be an ASSERT: errors[0] below would be out of range if the run had printed
        // nothing.
        ASSERT_EQ(errors.size(), 1u) << run.err;
        EXPECT_TRUE(contains(errors[0], c.named)) << errors[0];
        EXPECT_FALSE(contains(run.out + run.err, "Exception")) << run.out << run.err;
    }
}

}  // namespace
