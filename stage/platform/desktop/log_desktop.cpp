#include <cstdio>
#include <cstdlib>

#include "stage/log.h"

namespace stage::platform {

void writeLogLine(const std::string& line) {
    // Tools keep stdout for their own output; the log never goes there.
    static const bool quiet = std::getenv("PIPA_QUIET_LOG") != nullptr;
    if (quiet) return;
    std::fprintf(stderr, "stage: %s\n", line.c_str());
}

}  // namespace stage::platform
