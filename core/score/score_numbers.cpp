#include "core/score/score_numbers.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

int readScoreInt(const char* text) {
    if (text == nullptr)
        return 0;
    // Most score numbers are a few plain digits: read them without strtol's
    // locale and base handling, which gives the same value.
    int digits = 0;
    int quick = 0;
    while (digits < 9 && text[digits] >= '0' && text[digits] <= '9') {
        quick = quick * 10 + (text[digits] - '0');
        ++digits;
    }
    if (digits > 0 && !(text[digits] >= '0' && text[digits] <= '9'))
        return quick;
    // strtol reports overflow by returning LONG_MIN/LONG_MAX, which then clamp.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double readScoreDouble(const char* text) {
    if (text == nullptr)
        return 0.0;
    return std::strtod(text, nullptr);
}

int truncateToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

int addClamped(int a, int b) {
    long long sum = static_cast<long long>(a) + static_cast<long long>(b);
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}
