/*
 * Formats a printf-style line once and hands it to the platform's log, the sink or both, and skips
 * the formatting when neither wants it.
 */
#include "stage/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace stage {

namespace {
LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}
bool g_platformMuted = false;
}  // namespace

void setLogSink(LogSink sink) {
    sinkSlot() = std::move(sink);
}

void setPlatformLogMuted(bool muted) {
    g_platformMuted = muted;
}

void log(const char* format, ...) {
    const bool toPlatform = !g_platformMuted && platform::logEnabled();
    if (!toPlatform && !sinkSlot())
        return;
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so it works on a copy and args stays fresh for the
    // second pass. A failed or empty format still delivers an empty line.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    if (toPlatform)
        platform::writeLogLine(line);
    if (sinkSlot())
        sinkSlot()(line);
}

}  // namespace stage
