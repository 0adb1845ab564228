#pragma once

#include <functional>
#include <vector>

#include "stage/geometry.h"
#include "stage/ref.h"

namespace stage {

class Node;

// An action changes its target over time. Time moves forward through advance(),
// which consumes at most the action's remaining time and returns what is left,
// so that sequences and repeats hand surplus time to the next step exactly.
class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);
    // Returns the part of dt the action did not use.
    virtual float advance(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual float getDuration() const = 0;
    // A fresh copy that can run on another target.
    virtual Action* clone() const = 0;
    Node* getTarget() const { return target_; }
    // Composite actions stop their steps too, so that stopping from inside a
    // nested step's callback ends the whole action at once.
    virtual void stop() { target_ = nullptr; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// Actions that run over a span of time, driven by a progress from 0 to 1.
class IntervalAction : public Action {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ && started_; }
    float getDuration() const override { return duration_; }

protected:
    explicit IntervalAction(float duration) : duration_(duration > 0.0f ? duration : 0.0f) {}
    virtual void progress(float t) = 0;
    float duration_;
    float elapsed_ = 0;
    bool started_ = false;
};

class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float duration, const Vec2& destination);
    void startWithTarget(Node* target) override;
    Action* clone() const override { return create(duration_, end_); }

protected:
    void progress(float t) override;

private:
    MoveTo(float duration, const Vec2& destination) : IntervalAction(duration), end_(destination) {}
    Vec2 start_;
    Vec2 end_;
};

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float duration);
    Action* clone() const override { return create(duration_); }

protected:
    void progress(float) override {}

private:
    explicit DelayTime(float duration) : IntervalAction(duration) {}
};

// Calls back once, with the target; takes no time.
class CallFuncN : public Action {
public:
    static CallFuncN* create(std::function<void(Node*)> func);
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    float getDuration() const override { return 0.0f; }
    Action* clone() const override { return create(func_); }

private:
    explicit CallFuncN(std::function<void(Node*)> func) : func_(std::move(func)) {}
    std::function<void(Node*)> func_;
    bool done_ = false;
};

class Sequence : public Action {
public:
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    void stop() override;
    bool isDone() const override { return current_ >= steps_.size(); }
    float getDuration() const override;
    Action* clone() const override;

private:
    explicit Sequence(const std::vector<Action*>& actions);
    std::vector<Action*> steps_;
    size_t current_ = 0;
};

class Repeat : public Action {
public:
    static Repeat* create(Action* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    void stop() override;
    bool isDone() const override { return done_ >= times_; }
    float getDuration() const override {
        return inner_->getDuration() * static_cast<float>(times_);
    }
    Action* clone() const override { return create(inner_->clone(), times_); }

private:
    Repeat(Action* action, unsigned times);
    Action* inner_;
    unsigned times_;
    unsigned done_ = 0;
};

// Runs every action of every node once a frame. Removing actions (even the one
// running, even all of a target's) from inside an action callback is safe.
class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Entry {
        Node* target;  // retained while it has actions
        Action* action;
        bool paused;
        bool removed;
    };
    void sweep();
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace stage
