#pragma once

#include <map>
#include <vector>

#include "stage/event_listener.h"
#include "stage/geometry.h"

namespace stage {

class Node;
class Touch;

// Delivers touches and keys to listeners attached to nodes, in scene-graph
// order: what is drawn on top hears first. Listeners of nodes that are not on
// the running scene are paused.
class EventDispatcher {
public:
    ~EventDispatcher();
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    size_t listenerCount() const;

    // Touches in design coordinates.
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    size_t activeTouchCount() const { return touches_.size(); }
    // Every finger still down is cancelled (the scene it touched is going away).
    void cancelAllTouches();

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void dispatchTouches(Phase phase, const std::vector<Touch*>& touches);
    // Active listeners ordered for dispatch (topmost first).
    std::vector<EventListener*> orderedListeners(EventListener::Kind kind);
    void sweep();
    // A listener taken for a dispatch may be removed, disabled or leave the
    // stage while the dispatch runs; from then on it hears nothing.
    static bool isActive(const EventListener* l) {
        return !l->removed_ && !l->paused_ && l->enabled_;
    }

    std::vector<EventListener*> listeners_;
    std::map<int, Touch*> touches_;  // retained while the finger is down
    int dispatching_ = 0;
};

}  // namespace stage
