#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stage {

using SchedulerFunc = std::function<void(float dt)>;

// Per-frame, fixed-interval and one-shot callbacks, each owned by a target and
// named by a key. Scheduling or unscheduling from inside a callback is safe: new
// entries start with the next frame, removed ones are never called again.
class Scheduler {
public:
    static constexpr unsigned kRepeatForever = UINT32_MAX;

    // interval 0 runs every frame with the frame's dt. With an interval, a long
    // frame fires several times (each with the interval as dt) to catch up.
    // `repeat` counts the calls after the first; kRepeatForever never ends.
    // Scheduling an existing key of the target replaces its timing.
    void schedule(SchedulerFunc func, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void scheduleOnce(SchedulerFunc func, void* target, float delay, const std::string& key) {
        schedule(std::move(func), target, 0.0f, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    void update(float dt);
    size_t entryCount() const;

private:
    struct Entry {
        void* target;
        std::string key;
        SchedulerFunc func;
        float interval;
        unsigned remaining;  // calls left, kRepeatForever for no end
        float delay;
        float elapsed = 0;
        bool paused;
        bool removed = false;
        bool firstCall = true;
        uint64_t generation;  // guards against a key rescheduled during update
    };
    Entry* find(const std::string& key, void* target);
    const Entry* find(const std::string& key, void* target) const;
    // Calls the entry as often as due; false when it has ended.
    bool advance(size_t index, float dt);

    std::vector<Entry> entries_;
    std::vector<void*> pausedTargets_;
    bool updating_ = false;
    uint64_t nextGeneration_ = 1;
};

}  // namespace stage
