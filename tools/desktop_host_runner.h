#pragma once

#include <string>
#include <vector>

namespace pipa::tools {

// Runs the Java desktop host inside this process (headless, accelerated clock,
// writable directory under the build's demo-out, the build's assets) with the
// tool's `args` after those defaults, so they override them, and then the
// options the user gave the tool for the host, `userArgs`: these override both,
// and the host refuses one of them given twice. Returns its exit status.
int runDesktopHost(const std::vector<std::string>& args, const char* tool = "pipa",
                   const std::vector<std::string>& userArgs = {});

}  // namespace pipa::tools
