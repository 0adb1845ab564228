#pragma once

#include <string>

namespace pipa::assets {

// `pipa_assetgen --ad-banner OUT.png`: the home screen's ad picture that the
// example content server offers (480 x 240, the ad button's 2:1 shape).
// Exit status 0 when written, 1 otherwise.
int writeAdBanner(const std::string& outPath);

}  // namespace pipa::assets
