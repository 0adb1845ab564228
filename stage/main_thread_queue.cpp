/*
 * Collects tasks under a mutex and runs them in batches on the caller's thread.
 */
#include "stage/main_thread_queue.h"

namespace stage {

MainThreadQueue& MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MainThreadQueue::runPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock covers only the swap, so a running task can call post() without deadlocking.
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
}

size_t MainThreadQueue::pendingCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void MainThreadQueue::discardPending() {
    // Declared outside the locked block, so the tasks are destroyed after the lock is released and
    // their destructors can post.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(tasks_);
    }
}

}  // namespace stage
