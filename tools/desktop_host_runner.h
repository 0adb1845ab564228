#pragma once

#include <string>
#include <vector>

namespace pipa::tools {

// Runs the Java desktop host inside this process (headless, accelerated clock,
// writable directory under the build's demo-out, the build's assets) with
// `args` after those defaults, so they override them. Returns its exit status.
int runDesktopHost(const std::vector<std::string>& args, const char* tool = "pipa");

}  // namespace pipa::tools
