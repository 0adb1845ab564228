// What `pipa demo` leaves in its folder: it deletes only what an earlier run
// named in its manifest, refuses a folder with demo-like files of someone
// else, and a run that is interrupted leaves a WAV whose header is true.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tool_run.h"
#include "tests/tools/child_process.h"

using namespace pipa::test;

namespace {

namespace fs = std::filesystem;

// Runs the pipa program against prepared output folders and checks which files it deletes, keeps
// or refuses to touch. Two tests seed a folder with touch, let the program run to its end through
// runPipa, then compare status, messages and file contents. The last starts it as a ChildProcess
// instead, because it has to be ended while still writing, and then reads the WAV header byte by
// byte.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Parent folders come first because ofstream creates none and would fail silently. The temporary
// stream closes with the statement, so the text is written before a program started next looks for
// it.
void touch(const std::string& path, const std::string& text = "mine") {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(DemoFiles, AFolderWithDemoLikeFilesNoManifestNamesIsRefusedUntouched) {
    struct Case {
        std::vector<std::string> files;  // under out/
        std::string manifest;            // "" for none
        std::string named;
    } cases[] = {
        {{"app/notes.txt"}, "", "app/"},
        {{"07-holiday.png", "notes.txt"}, "", "07-holiday.png"},
        {{"demo.wav"}, "", "demo.wav"},
        {{"01-loading.png", "02-mine.png"}, "app/\n01-loading.png\n", "02-mine.png"},
        {{"summary.txt"}, "app/\ntrace.jsonl\n", "summary.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        TempDir dir;
        const std::string out = dir.file("out/");
        for (const std::string& f : c.files) touch(out + f);
        // In the fourth case the manifest covers 01-loading.png but not 02-mine.png, so one
        // unlisted picture is enough for refusal, and the message has to name that one.
        if (!c.manifest.empty())
            touch(out + "demo-files.txt", c.manifest);
        ToolRun run = runPipa(dir, {"demo", "--out", out});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(contains(run.err, c.named)) << run.err;
        for (const std::string& f : c.files) EXPECT_EQ(readFile(out + f), "mine") << f;
        EXPECT_EQ(readFile(out + "demo-files.txt"), c.manifest);
    }
}

TEST(DemoFiles, OnlyWhatTheManifestNamesIsDeleted) {
    TempDir dir;
    const std::string out = dir.file("out/");
    touch(out + "app/cache/old.png", "earlier run");
    touch(out + "03-home.png", "earlier run");
    touch(out + "demo.wav", "earlier run");
    // Lines that are no demo file of the folder are not acted on.
    touch(out + "notes.txt");
    touch(dir.file("outside.txt"));
    // The last two entries reach the same outside file, once by a relative and once by an absolute
    // path.
    touch(out + "demo-files.txt", "app/\n03-home.png\ndemo.wav\nnotes.txt\n../outside.txt\n" +
                                      dir.file("outside.txt") + "\n");

    ToolRun run = runPipa(dir, {"demo", "--out", out, "--no-tour", "--seconds", "0.5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(out + "app/cache/old.png"));
    EXPECT_FALSE(fs::exists(out + "03-home.png"));
    EXPECT_FALSE(fs::exists(out + "demo.wav"));
    EXPECT_EQ(readFile(out + "notes.txt"), "mine");
    EXPECT_EQ(readFile(dir.file("outside.txt")), "mine");
    EXPECT_EQ(readFile(out + "demo-files.txt"), "app/\n")
        << "this run writes only the app's folder";
}

// Folds from the highest byte down: 44 AC 00 00 gives 0xAC44, 44100. Without the unsigned cast, a
// byte above 0x7F could be sign-extended and overwrite the upper bits. The caller ensures that
// four bytes exist from `at`.
uint32_t littleEndian32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST(DemoFiles, AnInterruptedRunLeavesAWavWhoseHeaderCountsItsSamples) {
    TempDir dir;
    const std::string out = dir.file("out/");
    // Declared after dir and so destroyed before it: an assertion that leaves the test early still
    // ends the program first.
    ChildProcess demo({std::string(PIPA_BINARY_DIR) + "/bin/pipa", "demo", "--out", out}, {},
                      dir.file("stdout.txt"), dir.file("stderr.txt"));
    ASSERT_TRUE(demo.started());
    // A second of sound written, then the run is ended as Ctrl-C or a time-out would.
    const size_t aSecond = 44 + 2 * 44100;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::error_code error;
    // While the file is missing, file_size returns the largest value, which passes the size test;
    // only `error` keeps the loop waiting then.
    while (fs::file_size(out + "demo.wav", error) < aSecond || error) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << readFile(dir.file("stderr.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = 0;
    ASSERT_FALSE(demo.waitForExit(0, status)) << "the run ended by itself";
    demo.stop();

    const std::string wav = readFile(out + "demo.wav");
    ASSERT_GE(wav.size(), aSecond);
    ASSERT_EQ(wav.compare(0, 4, "RIFF"), 0);
    // With a 44-byte header, the sample byte count stands at offset 40 and the RIFF size, file
    // length less 8, at offset 4. For 88200 sample bytes that is 88236, hence data + 36.
    const uint32_t data = littleEndian32(wav, 40);
    EXPECT_GE(data + 44, aSecond) << "the header counts the samples written";
    EXPECT_LE(data + 44, wav.size()) << "and none that are not there";
    EXPECT_EQ(littleEndian32(wav, 4), data + 36);
}

}  // namespace
