/*
 * Keeps one thread id as the engine's main thread and, in builds with thread checks, logs and
 * counts calls that come on another; both values are atomic, so threads can check at the same
 * time.
 */
#include "stage/main_thread.h"

#include <atomic>
#include <sstream>
#include <thread>

#include "stage/log.h"

namespace stage {

namespace {

// Outside the #if because wrongThreadEntries() reads it in every build.
std::atomic<size_t> wrongThreadCount{0};

#if STAGE_THREAD_CHECKS
std::atomic<std::thread::id> mainThread{std::thread::id()};

std::string threadName(std::thread::id id) {
    std::ostringstream out;
    out << id;
    return out.str();
}
#endif

}  // namespace

#if STAGE_THREAD_CHECKS
void claimMainThread() {
    mainThread.store(std::this_thread::get_id());
}

void releaseMainThread() {
    // The default id matches no running thread, so the next check can claim again.
    mainThread.store(std::thread::id());
}

void checkMainThread(const char* place) {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id expected;  // nobody yet: this thread becomes the main one
    // A failed exchange loads the stored id into `expected`: the second test then passes the main
    // thread's later calls, and the log line can name the owner.
    if (mainThread.compare_exchange_strong(expected, self) || expected == self)
        return;
    wrongThreadCount.fetch_add(1);
    log("misuse: %s called on thread %s, not on the engine's main thread %s", place,
        threadName(self).c_str(), threadName(expected).c_str());
}
#endif

bool threadChecksBuiltIn() {
    return STAGE_THREAD_CHECKS != 0;
}

size_t wrongThreadEntries() {
    return wrongThreadCount.load();
}

}  // namespace stage
