#pragma once

#include <mutex>

// Clang's thread-safety annotations (-Wthread-safety): a member marked
// STAGE_GUARDED_BY(m) may be touched only while `m` is held, and the compiler
// says so where it is not. Other compilers take the annotations as nothing.
#if defined(__clang__) && defined(__has_attribute)
#if __has_attribute(guarded_by)
#define STAGE_THREAD_ANNOTATION(x) __attribute__((x))
#endif
#endif
#ifndef STAGE_THREAD_ANNOTATION
#define STAGE_THREAD_ANNOTATION(x)
#endif

#define STAGE_CAPABILITY(name) STAGE_THREAD_ANNOTATION(capability(name))
#define STAGE_SCOPED_CAPABILITY STAGE_THREAD_ANNOTATION(scoped_lockable)
#define STAGE_GUARDED_BY(m) STAGE_THREAD_ANNOTATION(guarded_by(m))
#define STAGE_ACQUIRE(...) STAGE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define STAGE_RELEASE(...) STAGE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define STAGE_REQUIRES(...) STAGE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define STAGE_NO_THREAD_SAFETY_ANALYSIS STAGE_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace stage {

// std::mutex as a capability the analysis can follow (the standard library's
// own carries no annotations).
class STAGE_CAPABILITY("mutex") Mutex {
public:
    void lock() STAGE_ACQUIRE() { mutex_.lock(); }
    void unlock() STAGE_RELEASE() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// Holds a Mutex for its scope. It is also the lock a condition_variable_any
// waits with: the wait lets go and takes the mutex again before it returns.
class STAGE_SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) STAGE_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() STAGE_RELEASE() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // For condition_variable_any only: the wait lets go and takes it again.
    void lock() STAGE_ACQUIRE() STAGE_NO_THREAD_SAFETY_ANALYSIS { mutex_.lock(); }
    void unlock() STAGE_RELEASE() STAGE_NO_THREAD_SAFETY_ANALYSIS { mutex_.unlock(); }

private:
    Mutex& mutex_;
};

}  // namespace stage
