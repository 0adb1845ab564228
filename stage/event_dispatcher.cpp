/*
 * Keeps the listeners bound to nodes and the touches of fingers that are down, and turns raw
 * points and keys into listener callbacks. Points are first matched by finger id against touches_;
 * dispatchTouches() then offers each touch to the one-by-one listeners from the topmost node down
 * and hands what nobody swallowed to the all-at-once listeners. A callback may change the listener
 * list, so removal only sets a flag while dispatching_ is above zero, and sweep() drops the
 * flagged ones once the outermost dispatch ends. The order is computed afresh from the scene graph
 * for each dispatch.
 */
#include "stage/event_dispatcher.h"

#include <algorithm>

#include "stage/director.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/touch.h"

namespace stage {

// There is no set-up that can fail, so the step handed to finishCreate() just returns true; the
// other factories here do the same.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return finishCreate(new (std::nothrow) EventListenerTouchOneByOne(),
                        [](EventListenerTouchOneByOne*) { return true; });
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return finishCreate(new (std::nothrow) EventListenerTouchAllAtOnce(),
                        [](EventListenerTouchAllAtOnce*) { return true; });
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return finishCreate(new (std::nothrow) EventListenerKeyboard(),
                        [](EventListenerKeyboard*) { return true; });
}

Touch* Touch::create(int id, const Vec2& location) {
    return finishCreate(new (std::nothrow) Touch(id, location), [](Touch*) { return true; });
}

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : listeners_) l->release();
    for (auto& t : touches_) t.second->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener serves one node at a time: one that still has a target is ignored, and the target
    // is cleared only in sweep().
    if (listener == nullptr || node == nullptr || listener->target_ != nullptr)
        return;
    listener->retain();
    listener->target_ = node;
    // On a node that is not running yet the listener starts paused and hears nothing until
    // resumeEventListenersForTarget() is called for that node.
    listener->paused_ = !node->isRunning();
    listener->removed_ = false;
    // A dispatch in progress works on its own ordered copy, so a listener added from a callback
    // first hears the next event.
    listeners_.push_back(listener);
}

// Marks the listener, which silences it at once through isActive(), and leaves the release to
// sweep(). Inside a callback the sweep waits for the end of the outermost dispatch.
void EventDispatcher::removeEventListener(EventListener* listener) {
    for (EventListener* l : listeners_) {
        if (l == listener)
            l->removed_ = true;
    }
    if (dispatching_ == 0)
        sweep();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    bool any = false;
    for (EventListener* l : listeners_) {
        if (l->target_ == node) {
            l->removed_ = true;
            any = true;
        }
    }
    if (any && dispatching_ == 0)
        sweep();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_) {
        if (l->target_ == node)
            l->paused_ = true;
    }
}

// Clears only the pause flag; a listener switched off with setEnabled(false) stays silent.
void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_) {
        if (l->target_ == node)
            l->paused_ = false;
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) l->removed_ = true;
    if (dispatching_ == 0)
        sweep();
}

// Listeners marked for removal but not yet swept are left out, while paused and disabled ones
// count.
size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                             [](const EventListener* l) { return !l->removed_; }));
}

// Must run only when dispatching_ is 0. The partition is stable because the order of listeners_ is
// the registration order, which decides between listeners of one node.
void EventDispatcher::sweep() {
    std::vector<EventListener*> gone;
    auto it = std::stable_partition(listeners_.begin(), listeners_.end(),
                                    [](EventListener* l) { return !l->removed_; });
    // The flagged listeners leave listeners_ before the first release, since a release can destroy
    // a listener along with whatever its callbacks captured, and that may call back into this
    // dispatcher.
    gone.assign(it, listeners_.end());
    listeners_.erase(it, listeners_.end());
    for (EventListener* l : gone) {
        // Cleared before the release, after which the listener may no longer exist.
        l->target_ = nullptr;
        l->release();
    }
}

namespace {
// The node's ancestors from the root down to the node itself.
std::vector<const Node*> pathFromRoot(const Node* node) {
    std::vector<const Node*> path;
    for (; node != nullptr; node = node->getParent()) path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

// Whether `a` is drawn after `b`: children below z 0 come before their parent,
// the others after it, siblings in z then arrival order. Comparing the two
// paths costs their depth, not the size of the scene.
bool drawnAfter(const std::vector<const Node*>& a, const std::vector<const Node*>& b) {
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    // Equal paths must compare as false both ways, or the sort would have no valid order and
    // listeners of one node would lose their registration order.
    if (k == a.size() && k == b.size())
        return false;  // the same node
    // The child of b that leads to a decides, not a itself. With b = [S, P] and a = [S, P, C, D],
    // k stops at 2 and C's z is tested: at -1 the whole branch under C is drawn before P, whatever
    // z D has.
    if (k == b.size())
        return a[k]->getLocalZOrder() >= 0;  // b is an ancestor of a
    if (k == a.size())
        return b[k]->getLocalZOrder() < 0;  // a is an ancestor of b
    // Both paths go on from a shared parent, so the two siblings where they split decide for
    // everything below them. A deep node with a high z under a sibling of z 1 still lies beneath a
    // sibling of z 3.
    const Node* x = a[k];
    const Node* y = b[k];
    if (x->getLocalZOrder() != y->getLocalZOrder())
        return x->getLocalZOrder() > y->getLocalZOrder();
    return x->getOrderOfArrival() > y->getOrderOfArrival();
}
}  // namespace

// Builds each candidate's path once and sorts on those, so the comparisons need not climb the tree
// again. Without a running scene the result is empty and the event reaches nobody.
std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) {
    std::vector<EventListener*> result;
    Node* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr)
        return result;
    std::vector<std::pair<EventListener*, std::vector<const Node*>>> candidates;
    for (EventListener* l : listeners_) {
        if (l->kind_ != kind || !isActive(l))
            continue;
        std::vector<const Node*> path = pathFromRoot(l->target_);
        if (path.empty() || path.front() != scene)
            continue;  // not on the running scene
        candidates.emplace_back(l, std::move(path));
    }
    // Topmost first; listeners of one node keep their registration order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return drawnAfter(a.second, b.second); });
    for (auto& candidate : candidates) result.push_back(candidate.first);
    return result;
}

// Runs one phase for a batch of touches in two passes, one-by-one listeners first. Both lists are
// fixed at the start, so callbacks cannot disturb the iteration, and isActive() is asked again
// before each listener's turn because an earlier callback may have removed, paused or disabled it.
void EventDispatcher::dispatchTouches(Phase phase, const std::vector<Touch*>& touches) {
    // A depth rather than a flag: a callback can start another dispatch, and the inner one must
    // not sweep while the outer one still runs.
    ++dispatching_;
    std::vector<EventListener*> oneByOne = orderedListeners(EventListener::Kind::TouchOneByOne);
    std::vector<EventListener*> allAtOnce = orderedListeners(EventListener::Kind::TouchAllAtOnce);
    for (EventListener* l : oneByOne) l->retain();
    for (EventListener* l : allAtOnce) l->retain();

    std::vector<Touch*> remaining;
    for (Touch* touch : touches) {
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            // orderedListeners() has matched kind_, which is what makes this downcast valid.
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!isActive(l))
                continue;
            auto claimedAt = std::find(l->claimed_.begin(), l->claimed_.end(), touch);
            bool claimed = claimedAt != l->claimed_.end();
            if (phase == Phase::Began) {
                if (l->onTouchBegan && l->onTouchBegan(touch)) {
                    // The callback may have removed its own listener; such a listener takes no
                    // claim, though the touch it accepted is still swallowed if it swallows.
                    if (!l->removed_)
                        l->claimed_.push_back(touch);
                    if (l->swallow_)
                        swallowed = true;
                }
            } else if (claimed) {
                if (phase == Phase::Moved) {
                    if (l->onTouchMoved)
                        l->onTouchMoved(touch);
                } else {
                    // The claim is dropped before the callback runs, so a dispatch started from
                    // inside it no longer finds this touch claimed here.
                    l->claimed_.erase(std::find(l->claimed_.begin(), l->claimed_.end(), touch));
                    if (phase == Phase::Ended && l->onTouchEnded)
                        l->onTouchEnded(touch);
                    if (phase == Phase::Cancelled && l->onTouchCancelled)
                        l->onTouchCancelled(touch);
                }
                // A swallowing listener that claimed the touch keeps later phases from those below
                // it as well, even when it has no callback set for the phase.
                if (l->swallow_)
                    swallowed = true;
            }
            if (swallowed)
                break;
        }
        if (!swallowed)
            remaining.push_back(touch);
    }
    // Sent after all touches have been through the first pass, so each listener gets one call with
    // the whole batch. If touches 1 and 2 come in and 1 is swallowed, it receives only 2; if both
    // are, it is not called.
    if (!remaining.empty()) {
        for (EventListener* base : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!isActive(l))
                continue;
            switch (phase) {
                case Phase::Began:
                    if (l->onTouchesBegan)
                        l->onTouchesBegan(remaining);
                    break;
                case Phase::Moved:
                    if (l->onTouchesMoved)
                        l->onTouchesMoved(remaining);
                    break;
                case Phase::Ended:
                    if (l->onTouchesEnded)
                        l->onTouchesEnded(remaining);
                    break;
                case Phase::Cancelled:
                    if (l->onTouchesCancelled)
                        l->onTouchesCancelled(remaining);
                    break;
            }
        }
    }
    // Touches that end are forgotten by every listener, also those paused meanwhile.
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        // Walks listeners_ rather than the ordered list, because a listener that was inactive, off
        // the running scene or below a swallowing one had no turn above. A claim left behind would
        // be a pointer to a touch that may be destroyed.
        for (EventListener* base : listeners_) {
            if (base->kind_ != EventListener::Kind::TouchOneByOne)
                continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            for (Touch* touch : touches) {
                l->claimed_.erase(std::remove(l->claimed_.begin(), l->claimed_.end(), touch),
                                  l->claimed_.end());
            }
        }
    }
    for (EventListener* l : oneByOne) l->release();
    for (EventListener* l : allAtOnce) l->release();
    if (--dispatching_ == 0)
        sweep();
}

void EventDispatcher::touchesBegan(const std::vector<std::pair<int, Vec2>>& points) {
    std::vector<Touch*> began;
    for (const auto& p : points) {
        if (touches_.count(p.first) != 0)
            continue;  // a second begin for a finger already down
        Touch* touch = Touch::create(p.first, p.second);
        // This reference belongs to touches_ and is given up in touchesEnded(), touchesCancelled()
        // or the destructor.
        touch->retain();
        touches_[p.first] = touch;
        began.push_back(touch);
    }
    if (!began.empty())
        dispatchTouches(Phase::Began, began);
}

// All positions in the batch are updated before the dispatch, so a callback for one finger already
// sees where the others have moved.
void EventDispatcher::touchesMoved(const std::vector<std::pair<int, Vec2>>& points) {
    std::vector<Touch*> moved;
    for (const auto& p : points) {
        auto it = touches_.find(p.first);
        if (it == touches_.end())
            continue;  // never began
        it->second->moveTo(p.second);
        moved.push_back(it->second);
    }
    if (!moved.empty())
        dispatchTouches(Phase::Moved, moved);
}

void EventDispatcher::touchesEnded(const std::vector<std::pair<int, Vec2>>& points) {
    std::vector<Touch*> ended;
    for (const auto& p : points) {
        auto it = touches_.find(p.first);
        if (it == touches_.end())
            continue;  // never began, or ended twice
        it->second->moveTo(p.second);
        ended.push_back(it->second);
        // Taken out before the dispatch, so callbacks see the finger as up and its id can begin
        // again. The reference that touches_ held passes to `ended` and is released after the last
        // callback.
        touches_.erase(it);
    }
    if (ended.empty())
        return;
    dispatchTouches(Phase::Ended, ended);
    for (Touch* t : ended) t->release();
}

// Follows the same steps as touchesEnded(), including the handover of the reference, but listeners
// hear the cancelled callbacks instead.
void EventDispatcher::touchesCancelled(const std::vector<std::pair<int, Vec2>>& points) {
    std::vector<Touch*> cancelled;
    for (const auto& p : points) {
        auto it = touches_.find(p.first);
        if (it == touches_.end())
            continue;
        it->second->moveTo(p.second);
        cancelled.push_back(it->second);
        touches_.erase(it);
    }
    if (cancelled.empty())
        return;
    dispatchTouches(Phase::Cancelled, cancelled);
    for (Touch* t : cancelled) t->release();
}

void EventDispatcher::cancelAllTouches() {
    // The ids are copied first because touchesCancelled() erases from touches_ as it goes. Each
    // touch is cancelled at its last known location.
    std::vector<std::pair<int, Vec2>> down;
    for (const auto& entry : touches_) down.emplace_back(entry.first, entry.second->getLocation());
    touchesCancelled(down);
}

// Keys have no claiming or swallowing: every keyboard listener still active at its turn hears the
// key, topmost first.
void EventDispatcher::keyPressed(KeyCode key) {
    ++dispatching_;
    std::vector<EventListener*> listeners = orderedListeners(EventListener::Kind::Keyboard);
    for (EventListener* l : listeners) l->retain();
    for (EventListener* base : listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (isActive(l) && l->onKeyPressed)
            l->onKeyPressed(key);
    }
    for (EventListener* l : listeners) l->release();
    if (--dispatching_ == 0)
        sweep();
}

// Not tied to an earlier press: a listener added while the key was down hears the release too.
void EventDispatcher::keyReleased(KeyCode key) {
    ++dispatching_;
    std::vector<EventListener*> listeners = orderedListeners(EventListener::Kind::Keyboard);
    for (EventListener* l : listeners) l->retain();
    for (EventListener* base : listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (isActive(l) && l->onKeyReleased)
            l->onKeyReleased(key);
    }
    for (EventListener* l : listeners) l->release();
    if (--dispatching_ == 0)
        sweep();
}

}  // namespace stage
