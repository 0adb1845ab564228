#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace stage {

// The one hand-over point from worker threads (the HTTP client) to the engine's
// main thread: workers post, the main loop runs what was posted, in order.
class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    void post(std::function<void()> task);
    // Runs every task posted before the call; tasks posted meanwhile wait.
    void runPending();
    size_t pendingCount();
    // Drops pending tasks without running them (engine shut-down).
    void discardPending();

private:
    MainThreadQueue() = default;
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace stage
