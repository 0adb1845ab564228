/*
 * Makes scratch folders whose names mkdtemp completes and deletes them through the shell; the
 * caller keeps the returned path and hands it back, and a failed removal is only reported.
 */
#include "bench/bench_scratch.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace pipa::bench {

std::string makeTempDir(const std::string& prefix) {
    std::string pattern = std::string(PIPA_BINARY_DIR) + "/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
    const char* dir = mkdtemp(pattern.data());
    return dir != nullptr ? std::string(dir) + "/" : std::string();
}

void removeTree(const std::string& dir) {
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", dir.c_str());
}

}  // namespace pipa::bench
