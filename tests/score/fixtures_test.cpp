/*
 * Reads score files kept in the source tree and checks what the reader makes of them. The first
 * test goes through two folders of odd inputs and does not say which of them must read: it asks
 * only that the result agrees with the record count and that the records keep their bounds and
 * order. The second reads three example songs whose keys, ties, staves and times are known.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/score/score_test_support.h"

using namespace pipa::test;

namespace {

// Inputs kept from fuzzing and the fuzzer's hand-made seeds: each gives a
// defined result, and a list that keeps the reader's promises.
TEST(ScoreFixtures, KeptInputsReadSafely) {
    size_t files = 0;
    for (const char* folder : {"/tests/score/fixtures", "/tests/fuzz/seeds"}) {
        // Subfolders are not entered, and a missing folder throws, which fails the test.
        std::filesystem::directory_iterator entries(std::string(PIPA_SOURCE_DIR) + folder);
        for (const auto& entry : entries) {
            if (!entry.is_regular_file())
                continue;
            ++files;
            SCOPED_TRACE(entry.path().string());
            ReadScore score;
            bool read = score.readCopyOf(entry.path().string());
            // A read counts as successful exactly when it leaves at least one record.
            EXPECT_EQ(read, score.size() > 0);
            for (size_t i = 0; i < score.size(); ++i) {
                EXPECT_TRUE(score[i].key == -1 || (score[i].key >= 45 && score[i].key <= 86));
                EXPECT_TRUE(std::isfinite(score[i].startTime) && std::isfinite(score[i].endTime));
                if (i > 0) {
                    EXPECT_LE(score[i - 1].startTime, score[i].startTime);
                }
            }
        }
    }
    // If both folders were empty, the loops would pass without checking anything.
    EXPECT_GT(files, 0u);
}

TEST(ScoreFixtures, ExampleSongs) {
    const std::string dir = std::string(PIPA_SOURCE_DIR) + "/examples/scores/";
    {
        ReadScore score;
        ASSERT_TRUE(score.readCopyOf(dir + "d_major_melody.musicxml"));
        ASSERT_EQ(score.size(), 13u);
        EXPECT_EQ(score[0].key, 62);
        EXPECT_EQ(score[0].tempo, 80);
        EXPECT_EQ(score[0].fifths, 2);
        // Records 6 and 7 are the two ends of one tie.
        EXPECT_TRUE(score[6].tieStart);
        EXPECT_TRUE(score[7].tieStop);
        EXPECT_EQ(score[9].technique, "WheelFinger");
        EXPECT_EQ(score[9].key, 62);
        // The closing chord: three records at one time.
        EXPECT_EQ(score[10].startTime, score[12].startTime);
        EXPECT_FLOAT_EQ(score[10].startTime, 12 * 0.75f);  // 12 quarters at 80
    }
    {
        ReadScore score;
        ASSERT_TRUE(score.readCopyOf(dir + "two_staff_piece.musicxml"));
        // The range comes from the shared parser, so it has to be asked for before the next score
        // is read.
        EXPECT_EQ(MusicXMLParser::getInstance()->getMinNote(), 45);
        EXPECT_EQ(MusicXMLParser::getInstance()->getMaxNote(), 76);
        size_t lower = 0;
        // The comparison adds 1 for each record on staff 2; 9 of the 21 records lie there.
        for (size_t i = 0; i < score.size(); ++i) lower += score[i].staff == 2;
        EXPECT_EQ(lower, 9u);
        EXPECT_EQ(score.size(), 21u);
    }
    {
        ReadScore score;
        ASSERT_TRUE(score.readCopyOf(dir + "strums_and_graces.musicxml"));
        EXPECT_TRUE(score[0].grace);
        EXPECT_EQ(score[0].key, 76);
    }
}

}  // namespace
