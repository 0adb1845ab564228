/*
 * Holds readScoreInt to the result of the standard strtol over plain, signed, padded, overflowing
 * and non-numeric texts, with null checked apart because strtol must not be given it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "core/score/score_numbers.h"

namespace {

// Where long has 64 bits, 2147483648 comes back whole and is cut to INT_MAX here; where it has 32,
// strtol has already stopped there.
int clampedStrtol(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The quick path for plain digits must agree with strtol on every text.
TEST(ReadScoreInt, AgreesWithClampedStrtol) {
    const char* texts[] = {"4",          "007",          "123456789",   "1234567890", "99999999999",
                           "2147483647", "2147483648",   "-2147483649", "-4",         " 4",
                           "+4",         "4.5",          "4abc",        "",           "abc",
                           "0",          "000000000012", "\t\n16",      "0x10",       "1e3"};
    for (const char* text : texts) EXPECT_EQ(readScoreInt(text), clampedStrtol(text)) << text;
    EXPECT_EQ(readScoreInt(nullptr), 0);
}

}  // namespace
