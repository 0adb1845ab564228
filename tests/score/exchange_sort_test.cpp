/*
 * Holds exchangeSortOrder to the exact permutation of a plain exchange sort, the order of equal
 * keys included. literalExchangeSortOrder is the slow reference, and the tests give both functions
 * the same keys and compare the index lists. The keys come from random draws, from hand-made and
 * generated shapes, and from corpus scores, whose start times unsortedStartTimes collects by
 * preparing, parsing and walking the text itself. A further test shows that a stable sort answers
 * differently, so comparing sorted keys alone would prove too little.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>

#include <tinyxml2.h>

#include "core/score/exchange_sort.h"
#include "core/score/score_text.h"
#include "core/score/score_walk.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"
#include "tests/score/score_test_support.h"

namespace {

// The note list's sort exactly as it is defined: every pair, in order.
std::vector<size_t> literalExchangeSortOrder(const std::vector<float>& keys) {
    // The swaps need a copy of the keys; order[k] holds the original index of the key that now
    // stands at place k.
    std::vector<float> values = keys;
    std::vector<size_t> order(keys.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    for (size_t i = 0; i < values.size(); ++i) {
        for (size_t j = i + 1; j < values.size(); ++j) {
            // Equal keys are never swapped with each other, but a smaller key further on can carry
            // one past the other. With {1, 1, 0}, place 0 swaps with place 2, which gives the
            // order {2, 1, 0}: index 1 now comes before index 0.
            if (values[i] > values[j]) {
                std::swap(values[i], values[j]);
                std::swap(order[i], order[j]);
            }
        }
    }
    return order;
}

TEST(ExchangeSort, SameOrderAsTheLiteralLoopOnRandomInput) {
    // The fixed seed gives the same lists on every run, so a failing round can be repeated.
    std::mt19937 random(20240607);
    for (int round = 0; round < 400; ++round) {
        size_t size = random() % 300;
        // Few distinct values make many equal keys, whose final order is the point.
        int distinct = 1 + static_cast<int>(random() % 12);
        std::vector<float> keys(size);
        for (float& key : keys) key = static_cast<float>(random() % distinct) * 0.25f;
        // Of every four rounds one is sorted upwards, one downwards through the reverse iterators,
        // and two stay as drawn.
        if (round % 4 == 1)
            std::sort(keys.begin(), keys.end());
        if (round % 4 == 2)
            std::sort(keys.rbegin(), keys.rend());
        ASSERT_EQ(exchangeSortOrder(keys), literalExchangeSortOrder(keys)) << "round " << round;
    }
}

// The start times the reader makes of `parts` parts that each rise through
// `notes` notes, chords of up to three equal times among them.
std::vector<float> ascendingParts(int parts, int notes, std::mt19937& random) {
    std::vector<float> keys;
    for (int part = 0; part < parts; ++part) {
        float time = 0;
        // Time starts again at 0 for each part, so the joined list drops back wherever a part
        // begins. Steps are multiples of 0.25, which floats hold exactly, so equal times in
        // different parts are truly equal.
        for (int i = 0; i < notes; ++i) {
            keys.push_back(time);
            if (random() % 3 != 0)
                time += 0.25f * static_cast<float>(1 + random() % 4);
        }
    }
    return keys;
}

TEST(ExchangeSort, SameOrderAsTheLiteralLoopOnTheShapesScoresTake) {
    std::mt19937 random(7);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> keys;
    };
    // Minus and plus zero differ in their bits but compare equal, so a sort that works on bits
    // must still treat them as one key. No list holds a NaN, which has no place in the order.
    std::vector<Case> cases = {
        {"two equal keys before one smaller reverse", {1, 1, 0}},
        {"two smaller keys after them keep them", {1, 1, 0, 0}},
        {"minus and plus zero are one group", {0.0f, -0.0f, 0.0f, -1, -0.0f, -1, 0.0f}},
        {"infinities", {inf, -inf, 1, inf, -inf, inf, 0, -inf}},
        {"descending runs with ties", {3, 3, 2, 2, 2, 1, 1, 0, 3, 2, 2, 1, 0, 0}},
    };
    for (int parts = 1; parts <= 4; ++parts) {
        for (int round = 0; round < 10; ++round)
            cases.push_back({"ascending parts", ascendingParts(parts, 40 + round * 15, random)});
    }
    for (int run = 0; run < 20; ++run) {
        std::vector<float> keys;
        // Integer division makes pairs: 9, 9, 8, 8 down to 5, 5, and then from 9 again.
        for (int i = 0; i < 30 + run * 7; ++i) keys.push_back(static_cast<float>(9 - (i % 10) / 2));
        cases.push_back({"descending runs", keys});
    }
    // Past a few thousand keys the sort takes another way: whole scores.
    cases.push_back({"three long ascending parts", ascendingParts(3, 2000, random)});
    const float values[] = {-inf, -1e30f, -2.5f, -0.0f, 0.0f, 0.5f, 1, 1e30f, inf};
    std::vector<float> mixed(6000);
    for (float& key : mixed) key = values[random() % 9];
    cases.push_back({"thousands of keys of both signs", mixed});
    // The reference loop compares every pair, about 18 million for 6000 keys, which limits how
    // long these lists can sensibly grow.
    for (const Case& c : cases) {
        ASSERT_EQ(exchangeSortOrder(c.keys), literalExchangeSortOrder(c.keys))
            << c.name << ", " << c.keys.size() << " keys";
    }
}

TEST(ExchangeSort, AStableSortWouldGiveAnotherOrder) {
    // The check above can fail: the loop's order of equal keys is not a stable
    // sort's, and the difference decides which string a chord note is struck on.
    const std::vector<float> keys = {1, 1, 0};
    std::vector<size_t> stable = {0, 1, 2};
    // The comparison looks at the keys only, so the stable sort leaves index 0 before index 1.
    std::stable_sort(stable.begin(), stable.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    EXPECT_EQ(stable, (std::vector<size_t>{2, 0, 1}));
    EXPECT_EQ(literalExchangeSortOrder(keys), (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(exchangeSortOrder(keys), (std::vector<size_t>{2, 1, 0}));
}

// Start times in the order the reader produces them before its sort.
std::vector<float> unsortedStartTimes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string problem;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    std::vector<float> keys;
    // The steps run from left to right and stop at the first failure, so Parse only sees bytes
    // that prepareScoreText accepted. A failure returns an empty list, which the corpus test
    // skips.
    if (!stage::FileUtils::getInstance().getDataFromFile(path, bytes) ||
        !prepareScoreText(bytes, problem) ||
        document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
            tinyxml2::XML_SUCCESS ||
        document.RootElement() == nullptr) {
        return keys;
    }
    stage::Array* notes = stage::Array::create();
    walkScoreParts(document.RootElement(), notes);
    for (stage::Ref* object : *notes) keys.push_back(static_cast<SongBook*>(object)->startTime);
    // The keys are plain floats already copied out of the records, so the pool can be drained
    // here, once for each score instead of after the whole corpus. The notes are not touched after
    // this.
    stage::AutoreleasePool::getInstance().drain();
    return keys;
}

TEST(ExchangeSort, SameOrderAsTheLiteralLoopOnEveryCorpusScore) {
    PIPA_SKIP_WITHOUT_CORPUS();
    size_t scores = 0;
    size_t withEqualTimes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PIPA_CORPUS_DIR)) {
        std::string extension = entry.path().extension().string();
        if (extension != ".xml" && extension != ".musicxml")
            continue;
        std::vector<float> keys = unsortedStartTimes(entry.path().string());
        if (keys.empty())
            continue;
        ++scores;
        std::vector<float> distinct = keys;
        // std::unique only finds equal neighbours, so a copy is sorted for it, while keys stays in
        // reading order for the real comparison.
        std::sort(distinct.begin(), distinct.end());
        if (std::unique(distinct.begin(), distinct.end()) != distinct.end())
            ++withEqualTimes;
        ASSERT_EQ(exchangeSortOrder(keys), literalExchangeSortOrder(keys)) << entry.path();
    }
    // Without these lower bounds the test would also pass if every file had been skipped.
    EXPECT_GT(scores, 300u);
    EXPECT_GT(withEqualTimes, 150u);  // chords and parts give equal start times
}

}  // namespace
