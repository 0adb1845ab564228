// A tool that makes no request and draws no text starts without libcurl and
// fontconfig and the dozens of libraries they bring: the loader's own trace
// names every file the run maps.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

const std::string kSong = PIPA_SOURCE_DIR "/examples/scores/d_major_melody.musicxml";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(StartUp, ReadingAScoreLoadsNeitherLibcurlNorFontconfig) {
    TempDir dir;
    for (const auto& args :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"notes", kSong}}) {
        ToolRun run = runPipa(dir, args, {"LD_DEBUG=files"});
        EXPECT_EQ(run.status, 0) << args.back();
        EXPECT_FALSE(run.out.empty()) << args.back();
        ASSERT_TRUE(contains(run.err, "libpipacore.so")) << "no trace from the loader:\n"
                                                         << run.err;
        EXPECT_FALSE(contains(run.err, "libcurl")) << args.back();
        EXPECT_FALSE(contains(run.err, "libfontconfig")) << args.back();
        EXPECT_FALSE(contains(run.err, "libfreetype")) << args.back();
    }
}

}  // namespace
