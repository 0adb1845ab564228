// `pipa snapshot --song FILE` shows the score panel as the app shows a song of
// its own: a song without score pages says so instead of loading for ever.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "tests/tools/rgb_image.h"

using namespace pipa::test;

namespace {

using Image = RgbImage;

Image readPng(const std::string& path) {
    return readRgbImage(path);
}

int distance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(SnapshotPanel, ASongWithoutPagesShowsThatItHasNone) {
    TempDir dir;
    const std::string shot = dir.file("shot.png");
    ToolRun run = runPipa(dir, {"snapshot", shot, "--song",
                                PIPA_SOURCE_DIR "/examples/scores/d_major_melody.musicxml", "--at",
                                "1.2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Image screen = readPng(shot);
    const Image without = readPng(PIPA_BINARY_DIR "/assets/StaffView/icon_note_without.png");
    const Image loading = readPng(PIPA_BINARY_DIR "/assets/StaffView/icon_note_loading.png");
    ASSERT_EQ(screen.width, 720);
    ASSERT_EQ(screen.height, 1280);
    ASSERT_GT(without.width, 0);
    ASSERT_EQ(loading.width, without.width);
    ASSERT_EQ(loading.height, without.height);
    // The status picture sits in the middle of the panel (the lowest 3/8 of the
    // screen); compare points of its face away from its words and its border.
    const int left = 360 - without.width / 2;
    const int top = 1280 - 240 - without.height / 2;
    const int points[][2] = {{16, without.height / 2},
                             {without.width - 16, without.height / 2},
                             {without.width / 2, 14},
                             {without.width / 2, without.height - 14}};
    for (const auto& p : points) {
        SCOPED_TRACE("point " + std::to_string(p[0]) + "," + std::to_string(p[1]));
        const uint8_t* shown = screen.at(left + p[0], top + p[1]);
        ASSERT_GT(distance(without.at(p[0], p[1]), loading.at(p[0], p[1])), 60)
            << "the two pictures differ there";
        EXPECT_LT(distance(shown, without.at(p[0], p[1])), 12) << "not the 暂无曲谱 picture";
    }
}

}  // namespace
