#pragma once

#include <cstddef>

// The engine's main thread is the host's renderer thread: the one that calls
// Engine.nativeInit and then every nativeFrame. Every JNI entry is meant to
// come on it. Builds with thread checks (debug builds) log each entry that
// comes on another thread, naming it, and count it; release builds leave the
// checks out and pay nothing for them.
#if defined(NDEBUG) && !defined(STAGE_THREAD_CHECKS)
#define STAGE_THREAD_CHECKS 0
#elif !defined(STAGE_THREAD_CHECKS)
#define STAGE_THREAD_CHECKS 1
#endif

namespace stage {

#if STAGE_THREAD_CHECKS
// The calling thread becomes the main thread (again, for an activity that was
// recreated with a new renderer thread).
void claimMainThread();
// No thread is the main thread until the next claim (the engine has shut down).
void releaseMainThread();
// Logs and counts a call of `place` that is not on the main thread. Before any
// claim, the first thread to come is taken as the main thread: tests and tools
// drive the engine without nativeInit.
void checkMainThread(const char* place);
#else
inline void claimMainThread() {}
inline void releaseMainThread() {}
inline void checkMainThread(const char*) {}
#endif

// What the library was built with, for tests: whether it checks threads, and
// how many entries it has seen on a wrong thread (always 0 without checks).
bool threadChecksBuiltIn();
size_t wrongThreadEntries();

}  // namespace stage
