#include <cstdio>
#include <cstdlib>

#include "stage/log.h"

namespace stage::platform {

bool logEnabled() {
    static const bool quiet = std::getenv("PIPA_QUIET_LOG") != nullptr;
    return !quiet;
}

void writeLogLine(const std::string& line) {
    // Tools keep stdout for their own output; the log never goes there.
    if (logEnabled())
        std::fprintf(stderr, "stage: %s\n", line.c_str());
}

}  // namespace stage::platform
