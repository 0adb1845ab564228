#pragma once

#include <cstdio>
#include <string>

#include "tools/check_score.h"

namespace pipa::tools {

// One line per finding, then a summary and the verdict, for a person.
void printCheckText(const ScoreCheck& check, std::FILE* out);
// One JSON object per finding, then {"kind": "summary", ...}.
void printCheckJson(const ScoreCheck& check, std::FILE* out);

// The verdict on a score that reads: "as written", "differently" or "not at all".
const char* checkVerdict(const ScoreCheck& check);

}  // namespace pipa::tools
