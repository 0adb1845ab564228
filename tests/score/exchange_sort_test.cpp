#include <gtest/gtest.h>

#include <filesystem>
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
    std::vector<float> values = keys;
    std::vector<size_t> order(keys.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    for (size_t i = 0; i < values.size(); ++i) {
        for (size_t j = i + 1; j < values.size(); ++j) {
            if (values[i] > values[j]) {
                std::swap(values[i], values[j]);
                std::swap(order[i], order[j]);
            }
        }
    }
    return order;
}

TEST(ExchangeSort, SameOrderAsTheLiteralLoopOnRandomInput) {
    std::mt19937 random(20240607);
    for (int round = 0; round < 400; ++round) {
        size_t size = random() % 300;
        // Few distinct values make many equal keys, whose final order is the point.
        int distinct = 1 + static_cast<int>(random() % 12);
        std::vector<float> keys(size);
        for (float& key : keys) key = static_cast<float>(random() % distinct) * 0.25f;
        if (round % 4 == 1)
            std::sort(keys.begin(), keys.end());
        if (round % 4 == 2)
            std::sort(keys.rbegin(), keys.rend());
        ASSERT_EQ(exchangeSortOrder(keys), literalExchangeSortOrder(keys)) << "round " << round;
    }
}

// Start times in the order the reader produces them before its sort.
std::vector<float> unsortedStartTimes(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string problem;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    std::vector<float> keys;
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
        std::sort(distinct.begin(), distinct.end());
        if (std::unique(distinct.begin(), distinct.end()) != distinct.end())
            ++withEqualTimes;
        ASSERT_EQ(exchangeSortOrder(keys), literalExchangeSortOrder(keys)) << entry.path();
    }
    EXPECT_GT(scores, 300u);
    EXPECT_GT(withEqualTimes, 150u);  // chords and parts give equal start times
}

}  // namespace
