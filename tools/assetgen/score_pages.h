#pragma once

#include <string>

namespace pipa::assets {

// `pipa_assetgen --score-pages SCORE.xml OUT_PREFIX`: draws the score's
// numbered-notation pages into OUT_PREFIX_page1.png, OUT_PREFIX_page2.png, ...
// and prints each path written, one a line. Exit status 0 when all were
// written, 1 otherwise.
int writeScorePages(const std::string& scorePath, const std::string& outPrefix);

}  // namespace pipa::assets
