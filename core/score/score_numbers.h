#pragma once

#include <cstdint>

// Number reading for score texts. The results equal the C library's atoi and
// atof for every text whose value fits; values that do not fit are clamped
// instead of being undefined, because scores come from the network.

// Leading whitespace, optional sign, decimal digits; 0 when there is no number;
// clamped to the int range.
int readScoreInt(const char* text);

// A leading decimal (or hexadecimal, "inf", "nan") floating-point number as
// strtod reads it; 0 when there is none; overflow gives +/-infinity as strtod
// does, underflow gives the nearest representable value.
double readScoreDouble(const char* text);

// Truncation toward zero into an int with clamping; NaN gives 0.
int truncateToInt(double value);

// a + b clamped to the int range.
int addClamped(int a, int b);
