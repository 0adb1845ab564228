#pragma once

#include <string>

// Scratch folders under the build directory for the benchmarks that write files.
namespace pipa::bench {

// A fresh folder named `prefix`-XXXXXX, ending with a separator; empty on failure.
std::string makeTempDir(const std::string& prefix);
void removeTree(const std::string& dir);

}  // namespace pipa::bench
