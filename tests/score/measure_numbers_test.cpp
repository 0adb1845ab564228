// Each record knows the measure it came from, counted per part, so that
// passages can be cut in the notation's own terms.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "tests/score/score_test_support.h"

using namespace pipa::test;

TEST(MeasureNumbers, CountEachPartsMeasuresInOrderWhateverTheirLabels) {
    const std::string c = pitchedNote("C", 5, 1);
    ReadScore score;
    ASSERT_TRUE(score.read(partwise({
        part({measure(divisions(1) + c + c), measure(c), measure(rest(1) + c)}),
        part({measure(divisions(1) + c), measure(c + c)}),
    })));
    // (reading order within the part, measure) of every record.
    std::map<std::pair<int, int>, int> seen;
    for (size_t i = 0; i < score.size(); ++i) ++seen[{score[i].noteId, score[i].measure}];
    const std::map<std::pair<int, int>, int> expected = {
        {{0, 1}, 2},  // the first note of each part
        {{1, 1}, 1}, {{2, 2}, 2}, {{3, 3}, 1}, {{4, 3}, 1},  // part 1: c c | c | rest c
        {{1, 2}, 1},                                          // part 2: c | c c
    };
    EXPECT_EQ(seen, expected);
}
