#pragma once

#include <functional>

namespace stage {

// Where a misuse was caught, as the check saw it.
struct CheckPlace {
    const char* file;  // from the source root: "stage/node.cpp"
    int line;
    const char* function;
};

// What happens when a check fails. The default logs the misuse with its place
// and then, in a debug build, stops on an assert; a release build goes on, and
// the caller keeps its guard (refuses the call, or leaves things as they were).
using CheckFailureAction = std::function<void(const char* what, const CheckPlace& place)>;

// Replaces the failure action (tests log and count, so the same misuse runs in
// every build); an empty action restores the default. Returns the one replaced.
CheckFailureAction setCheckFailureAction(CheckFailureAction action);

// The log line of a caught misuse: "misuse: <what> (stage/node.cpp:80, addChild)".
void logMisuse(const char* what, const CheckPlace& place);

namespace detail {
void checkFailed(const char* what, const char* file, int line, const char* function);
}  // namespace detail

}  // namespace stage

// True when `condition` holds; otherwise reports `what` (a literal saying the
// misuse) with the caller's place and yields false, so the caller can refuse:
//     if (!STAGE_CHECK(child != this, "a node added as its own child")) return;
#define STAGE_CHECK(condition, what) \
    ((condition) ? true : (::stage::detail::checkFailed((what), __FILE__, __LINE__, __func__), false))
