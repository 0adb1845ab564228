/*
 * Turns a failed check into a report: checkFailed shortens the file path, then hands the misuse to
 * the installed action, or with none installed logs it and asserts. The action sits in one
 * process-wide slot with no lock around it.
 */
#include "stage/check.h"

#include <cassert>
#include <cstring>

#include "stage/log.h"

namespace stage {

namespace {

CheckFailureAction& failureAction() {
    static CheckFailureAction action;
    return action;
}

// __FILE__ carries the build machine's path; the place is told from the
// source root on, the same on every machine.
const char* fromSourceRoot(const char* file) {
    const char* best = file;
    for (const char* root : {"/stage/", "/core/"}) {
        const char* found = nullptr;
        // Searching on from at + 1 leaves the last match, so /x/stage/y/stage/node.cpp gives
        // stage/node.cpp. Whichever root starts furthest right wins, and a path with neither stays
        // whole.
        for (const char* at = std::strstr(file, root); at != nullptr; at = std::strstr(at + 1, root))
            found = at;
        if (found != nullptr && found + 1 > best)
            best = found + 1;
    }
    return best;
}

}  // namespace

CheckFailureAction setCheckFailureAction(CheckFailureAction action) {
    CheckFailureAction previous = std::move(failureAction());
    failureAction() = std::move(action);
    return previous;
}

void logMisuse(const char* what, const CheckPlace& place) {
    log("misuse: %s (%s:%d, %s)", what, place.file, place.line, place.function);
}

namespace detail {

void checkFailed(const char* what, const char* file, int line, const char* function) {
    const CheckPlace place{fromSourceRoot(file), line, function};
    if (failureAction()) {
        failureAction()(what, place);
        return;
    }
    logMisuse(what, place);
    assert(!"misuse caught: see the log line above");
}

}  // namespace detail

}  // namespace stage
