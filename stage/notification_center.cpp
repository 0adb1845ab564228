/*
 * Delivers named messages to registered callbacks on the poster's own call stack. Removal only
 * flags an entry; sweep erases flagged entries once no delivery is under way, so the positions
 * that postNotification walks stay valid. posting_ is a depth, not a flag, because a callback may
 * post again.
 */
#include "stage/notification_center.h"

#include <algorithm>

#include "stage/ref.h"

namespace stage {

NotificationCenter& NotificationCenter::getInstance() {
    static NotificationCenter* center = new NotificationCenter();  // outlives every observer
    return *center;
}

void NotificationCenter::addObserver(void* target, Callback callback, const std::string& name) {
    // A second add for the same target and name is ignored and the first callback stays. Flagged
    // entries do not count, so a target can register again during a delivery.
    if (target == nullptr || !callback || hasObserver(target, name))
        return;
    observers_.push_back({target, name, std::move(callback), false});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (Observer& o : observers_) {
        if (o.target == target && o.name == name)
            o.removed = true;
    }
    if (posting_ == 0)
        sweep();
}

int NotificationCenter::removeAllObservers(void* target) {
    int count = 0;
    for (Observer& o : observers_) {
        if (o.target == target && !o.removed) {
            o.removed = true;
            ++count;
        }
    }
    if (posting_ == 0)
        sweep();
    return count;
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(), [&](const Observer& o) {
        return !o.removed && o.target == target && o.name == name;
    });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(observers_.begin(), observers_.end(),
                      [&](const Observer& o) { return !o.removed && o.name == name; }));
}

void NotificationCenter::postNotification(const std::string& messageName, Ref* object) {
    const std::string name = messageName;  // the caller's text may die in a callback
    ++posting_;
    if (object != nullptr)
        object->retain();              // observers may drop the last other reference
    size_t count = observers_.size();  // observers added meanwhile hear the next message
    for (size_t i = 0; i < count; ++i) {
        if (observers_[i].removed || observers_[i].name != name)
            continue;
        // Copied, because a callback that adds an observer can make the vector reallocate while
        // the function is running.
        Callback callback = observers_[i].callback;
        callback(object);
    }
    if (object != nullptr)
        object->release();
    // Only the outermost delivery sweeps; erasing in an inner one would shift entries the outer
    // loop has yet to reach.
    if (--posting_ == 0)
        sweep();
}

void NotificationCenter::sweep() {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const Observer& o) { return o.removed; }),
                     observers_.end());
}

}  // namespace stage
