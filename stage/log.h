#pragma once

#include <functional>
#include <string>

namespace stage {

// The engine's one log function. The platform decides where lines go (stderr on
// the desktop, the system log on Android); a sink lets tests see them too.
// Main thread only: the sink and the mute switch are unguarded, so another
// thread hands what it has to say to the main thread instead.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);  // an empty sink removes it

// Keeps lines from the platform's log (a sink still hears them), for tools
// whose stderr is part of what they promise.
void setPlatformLogMuted(bool muted);

namespace platform {
void writeLogLine(const std::string& line);
// False when lines would go nowhere, so they need not be formatted.
bool logEnabled();
}  // namespace platform

}  // namespace stage
