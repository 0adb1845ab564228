#pragma once

#include <functional>
#include <string>
#include <vector>

namespace stage {

class Ref;

// Observers by message name, called synchronously in registration order.
// Removing observers while a message is being delivered is safe: a removed
// observer is not called again, not even later in the same delivery.
class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;
    static NotificationCenter& getInstance();

    void addObserver(void* target, Callback callback, const std::string& name);
    void removeObserver(void* target, const std::string& name);
    int removeAllObservers(void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool hasObserver(void* target, const std::string& name) const;
    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        void* target;
        std::string name;
        Callback callback;
        bool removed;
    };
    void sweep();
    std::vector<Observer> observers_;
    int posting_ = 0;
};

}  // namespace stage
