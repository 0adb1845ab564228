/*
 * Keeps timed callbacks in one vector and, given a frame's dt, calls those that are due. update()
 * walks the vector by index and hands each running entry to advance(), which adds up time and
 * makes the calls. Callbacks may change the schedule meanwhile, so entries are only marked removed
 * while updating_ is set and are erased when the outermost update() ends, which keeps indices
 * valid. Paused targets are also listed apart from the entries, so one scheduled later for such a
 * target starts paused.
 */
#include "stage/scheduler.h"

#include <algorithm>
#include <cmath>

#include "stage/check.h"

namespace stage {

namespace {
// A frame far longer than the interval (a debugger stop, a suspended app)
// must not turn into an unbounded burst of calls in one frame.
constexpr int kMaxCatchUpCalls = 64;
}  // namespace

// Skips entries marked removed, so a key replaced during an update finds its new entry and not the
// old one still in the vector.
Scheduler::Entry* Scheduler::find(const std::string& key, void* target) {
    for (Entry& e : entries_) {
        if (!e.removed && e.target == target && e.key == key)
            return &e;
    }
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const std::string& key, void* target) const {
    for (const Entry& e : entries_) {
        if (!e.removed && e.target == target && e.key == key)
            return &e;
    }
    return nullptr;
}

void Scheduler::schedule(SchedulerFunc func, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    // An empty function changes nothing: an entry already under this key keeps running.
    if (!func)
        return;
    // A negative or not-a-number time is taken as 0, as it always was; it is
    // still a caller's mistake worth a line.
    (void)STAGE_CHECK(interval >= 0.0f && !std::isnan(interval),
                      "schedule with a negative or not-a-number interval");
    (void)STAGE_CHECK(delay >= 0.0f && !std::isnan(delay),
                      "schedule with a negative or not-a-number delay");
    // Marked rather than erased, since this may run inside a callback while update() holds an
    // index into the vector.
    if (Entry* existing = find(key, target))
        existing->removed = true;
    // `remaining` counts the first call too, so repeat 0 gives 1 and repeat 2 gives 3. std::max
    // keeps its first argument when the comparison fails, so with 0 first a not-a-number time
    // becomes 0.
    Entry entry{target,
                key,
                std::move(func),
                std::max(0.0f, interval),
                repeat == kRepeatForever ? kRepeatForever : repeat + 1,
                std::max(0.0f, delay),
                0.0f,
                paused || isTargetPaused(target),
                false,
                true,
                nextGeneration_++};
    entries_.push_back(std::move(entry));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* e = find(key, target))
        e->removed = true;
    if (!updating_) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return e.removed; }),
                       entries_.end());
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Entry& e : entries_) {
        if (e.target == target)
            e.removed = true;
    }
    if (!updating_) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return e.removed; }),
                       entries_.end());
    }
    // The pause is dropped with the entries, so a new object at the same address does not start
    // out paused.
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                         pausedTargets_.end());
}

void Scheduler::unscheduleAll() {
    for (Entry& e : entries_) e.removed = true;
    if (!updating_)
        entries_.clear();
    pausedTargets_.clear();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    if (!isTargetPaused(target))
        pausedTargets_.push_back(target);
    for (Entry& e : entries_) {
        if (e.target == target)
            e.paused = true;
    }
}

void Scheduler::resumeTarget(void* target) {
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                         pausedTargets_.end());
    // This also starts entries that were scheduled with `paused` set.
    for (Entry& e : entries_) {
        if (e.target == target)
            e.paused = false;
    }
}

bool Scheduler::isTargetPaused(void* target) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

bool Scheduler::advance(size_t index, float dt) {
    // The callback may append entries (reallocating the vector), so the entry is
    // read again by index after every call.
    entries_[index].elapsed += dt;
    // With interval 0.5, delay 1 and dt 1.75, the first call uses up 1, the second 0.5, and 0.25
    // stays in `elapsed`. With no delay and dt 40, 80 calls are due: 64 run now and 8 seconds stay
    // for later frames.
    for (int calls = 0;; ++calls) {
        Entry& e = entries_[index];
        // Reached again after each catch-up call, so a callback that pauses its own target stops
        // the burst and the time left over is kept.
        if (e.removed || e.paused)
            return !e.removed;
        bool waitingForDelay = e.firstCall && e.delay > 0.0f;
        float due = waitingForDelay ? e.delay : e.interval;
        if (e.elapsed < due)
            return true;
        // Without an interval, a delayed first call gets the whole time waited, and later calls
        // get the frame's dt.
        float callDt = e.interval > 0.0f ? e.interval : (waitingForDelay ? e.elapsed : dt);
        if (due > 0.0f) {
            e.elapsed -= due;
        } else {
            e.elapsed = 0.0f;
        }
        e.firstCall = false;
        if (e.remaining != kRepeatForever)
            --e.remaining;
        bool last = e.remaining == 0;
        // Marked before the call, so that inside its last callback the key already counts as
        // unscheduled and can be scheduled again.
        if (last)
            e.removed = true;
        uint64_t generation = e.generation;
        SchedulerFunc func = e.func;  // the callback may unschedule or replace itself
        func(callDt);
        const Entry& after = entries_[index];
        if (last || after.generation != generation || after.removed)
            return false;
        if (after.interval == 0.0f)
            return true;  // per-frame entries run once a frame
        // The rest is kept and delivered over the next frames: no time is lost.
        if (calls + 1 >= kMaxCatchUpCalls)
            return true;
    }
}

void Scheduler::update(float dt) {
    bool nested = updating_;
    updating_ = true;
    size_t count = entries_.size();  // entries added now start next frame
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].paused)
            continue;
        if (!advance(i, dt))
            entries_[i].removed = true;
    }
    // An update() called from a callback leaves the flag set, so only the outermost one erases.
    updating_ = nested;
    if (!updating_) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) { return e.removed; }),
                       entries_.end());
    }
}

// Entries marked but not yet erased are left out.
size_t Scheduler::entryCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

}  // namespace stage
