/*
 * Sends log lines to Android's system log at debug level, always enabled.
 */
#include <android/log.h>

#include "stage/log.h"

namespace stage::platform {

bool logEnabled() {
    return true;
}

void writeLogLine(const std::string& line) {
    __android_log_print(ANDROID_LOG_DEBUG, "stage", "%s", line.c_str());
}

}  // namespace stage::platform
