/*
 * Changes nodes over time through actions, combines actions, and runs them from a manager.
 * advance() takes a time step and returns the part it did not use, so Sequence and Repeat can pass
 * the rest on within the same update. ActionManager::update() advances the entries that are not
 * paused, stops those that are done and lets sweep() drop them. Callbacks may add or remove
 * actions during that loop, so removal first marks an entry and references are released only in
 * sweep().
 */
#include "stage/action.h"

#include <algorithm>

#include "stage/node.h"

namespace stage {

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Starting again resets the clock, which lets Repeat run the same object several times.
    elapsed_ = 0.0f;
    started_ = true;
}

float IntervalAction::advance(float dt) {
    float remaining = duration_ - elapsed_;
    // With duration 1, elapsed 0.75 and dt 0.5, this uses 0.25 and 0.25 is returned. A negative dt
    // uses nothing.
    float used = std::min(std::max(dt, 0.0f), std::max(remaining, 0.0f));
    elapsed_ += used;
    // A zero duration goes straight to the end state, which also avoids dividing by it.
    if (duration_ <= 0.0f) {
        elapsed_ = 0.0f;
        progress(1.0f);
        elapsed_ = duration_;
    } else {
        progress(elapsed_ >= duration_ ? 1.0f : elapsed_ / duration_);
    }
    return dt - used;
}

MoveTo* MoveTo::create(float duration, const Vec2& destination) {
    return finishCreate(new (std::nothrow) MoveTo(duration, destination),
                        [](MoveTo*) { return true; });
}

void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // Read here and not in create(), so a MoveTo inside a Sequence begins where the earlier steps
    // left the node.
    if (target != nullptr)
        start_ = target->getPosition();
}

void MoveTo::progress(float t) {
    if (target_ == nullptr)
        return;
    // The last step lands exactly on the destination, which start + (end - start)
    // does not always give back in float.
    if (t >= 1.0f) {
        target_->setPosition(end_);
        return;
    }
    target_->setPosition(
        Vec2(start_.x + (end_.x - start_.x) * t, start_.y + (end_.y - start_.y) * t));
}

DelayTime* DelayTime::create(float duration) {
    return finishCreate(new (std::nothrow) DelayTime(duration), [](DelayTime*) { return true; });
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
    return finishCreate(new (std::nothrow) CallFuncN(std::move(func)),
                        [](CallFuncN*) { return true; });
}

void CallFuncN::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

float CallFuncN::advance(float dt) {
    if (!done_) {
        // Set before the call, so an advance() made from inside func_ does not call it twice.
        done_ = true;
        if (func_)
            func_(target_);
    }
    return dt;
}

Sequence::Sequence(const std::vector<Action*>& actions) {
    for (Action* a : actions) {
        if (a != nullptr) {
            a->retain();
            steps_.push_back(a);
        }
    }
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    return finishCreate(new (std::nothrow) Sequence(actions), [](Sequence*) { return true; });
}

Sequence::~Sequence() {
    for (Action* a : steps_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    if (!steps_.empty())
        steps_[0]->startWithTarget(target);
}

float Sequence::advance(float dt) {
    // Keep this action alive even if a step's callback stops it.
    retain();
    while (current_ < steps_.size() && target_ != nullptr) {
        // Time left over goes to the next step: with steps of 1 and 2 seconds, a dt of 1.5
        // finishes the first and gives the second 0.5.
        dt = steps_[current_]->advance(dt);
        if (!steps_[current_]->isDone())
            break;
        ++current_;
        if (current_ < steps_.size() && target_ != nullptr) {
            steps_[current_]->startWithTarget(target_);
        }
        // With no time left, a step that has a duration waits for the next update, while one of
        // duration 0 still runs now.
        if (dt <= 0.0f && current_ < steps_.size() && steps_[current_]->getDuration() > 0.0f)
            break;
    }
    // This may destroy the object, so only the local dt is read afterwards.
    release();
    return dt;
}

void Sequence::stop() {
    for (Action* a : steps_) a->stop();
    Action::stop();
}

float Sequence::getDuration() const {
    float total = 0.0f;
    for (const Action* a : steps_) total += a->getDuration();
    return total;
}

Action* Sequence::clone() const {
    std::vector<Action*> copies;
    // Steps carry running state such as elapsed time, so the copy needs steps of its own.
    for (const Action* a : steps_) copies.push_back(a->clone());
    return create(copies);
}

Repeat::Repeat(Action* action, unsigned times) : inner_(action), times_(times) {
    inner_->retain();
}

Repeat* Repeat::create(Action* action, unsigned times) {
    if (action == nullptr)
        return nullptr;
    return finishCreate(new (std::nothrow) Repeat(action, times), [](Repeat*) { return true; });
}

Repeat::~Repeat() {
    inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = 0;
    if (times_ > 0)
        inner_->startWithTarget(target);
}

float Repeat::advance(float dt) {
    retain();
    while (done_ < times_ && target_ != nullptr) {
        dt = inner_->advance(dt);
        if (!inner_->isDone())
            break;
        ++done_;
        if (done_ < times_ && target_ != nullptr)
            inner_->startWithTarget(target_);
        // An inner action of duration 0 does not stop here, so its passes can all run in one
        // update.
        if (dt <= 0.0f && inner_->getDuration() > 0.0f)
            break;
    }
    release();
    return dt;
}

void Repeat::stop() {
    inner_->stop();
    Action::stop();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr)
        return;
    action->retain();
    target->retain();
    // A paused action is started as well; pausing only makes update() skip it.
    entries_.push_back({target, action, paused, false});
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : entries_) {
        if (e.action == action && !e.removed) {
            e.removed = true;
            e.action->stop();
        }
    }
    // During update() the entry is only marked, as erasing it would shift the indices that loop
    // relies on.
    if (!updating_)
        sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    bool any = false;
    for (Entry& e : entries_) {
        if (e.target == target && !e.removed) {
            e.removed = true;
            e.action->stop();
            any = true;
        }
    }
    if (any && !updating_)
        sweep();
}

void ActionManager::removeAllActions() {
    for (Entry& e : entries_) {
        e.removed = true;
        e.action->stop();
    }
    if (!updating_)
        sweep();
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [target](const Entry& e) { return e.target == target && !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    for (Entry& e : entries_) {
        if (e.target == target)
            e.paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    for (Entry& e : entries_) {
        if (e.target == target)
            e.paused = false;
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Actions added by a callback lie beyond count and first advance in the next update.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || entries_[i].paused)
            continue;
        // Copied out of the entry because a callback that adds an action may reallocate entries_.
        // The entry's reference keeps the action alive until sweep().
        Action* action = entries_[i].action;
        action->advance(dt);
        // Entries may have been appended meanwhile; index i is still this entry.
        if (!entries_[i].removed && action->isDone()) {
            entries_[i].removed = true;
            action->stop();
        }
    }
    // Cleared first, so removals made by destructors during sweep() are swept at once and not left
    // marked until the next update.
    updating_ = false;
    sweep();
}

void ActionManager::sweep() {
    std::vector<Entry> finished;
    // Finished entries leave entries_ before any release, so a nested call finds a consistent
    // list. The stable partition keeps the others in the order they were added.
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [](const Entry& e) { return !e.removed; });
    finished.assign(it, entries_.end());
    entries_.erase(it, entries_.end());
    // Releasing a target may destroy it, and its destructor calls back here.
    for (Entry& e : finished) {
        e.action->release();
        e.target->release();
    }
}

}  // namespace stage
