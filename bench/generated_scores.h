#pragma once

#include <string>

// Piano-style scores written for the reading benchmarks: about 234 bytes a note.
namespace pipa::bench {

enum ScoreKind { kSingleStaff = 0, kTwoStaves = 1, kTwoParts = 2, kFourParts = 3 };
constexpr int kScoreKinds = 4;

const char* scoreKindName(ScoreKind kind);   // "two staves"
const char* scoreKindToken(ScoreKind kind);  // "two-staves", one word for a parser

// Writes a score of `notes` notes in all to `path`; false when it cannot.
bool writeScore(ScoreKind kind, int notes, const std::string& path);

}  // namespace pipa::bench
