/*
 * Keeps a tree of reference-counted nodes in which a parent holds one reference to each child and
 * the child's pointer back holds none. Adding and removing children drives onEnter and onExit,
 * which set running_ and resume or pause the node's entries in the scheduler, the action manager
 * and the event dispatcher. Actions and schedules started off stage are handed over paused, so the
 * next onEnter sets them going. Changes of order only mark the parent's list dirty, and
 * getChildren or visit sorts it when needed.
 */
#include "stage/node.h"

#include <algorithm>

#include "stage/action.h"
#include "stage/check.h"
#include "stage/director.h"
#include "stage/event_dispatcher.h"

namespace stage {

namespace {
// One counter serves all parents, so no two additions tie when z-orders are equal. Main thread
// only: the increment is not atomic.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}
Scheduler& scheduler() {
    return Director::getInstance()->getScheduler();
}

// The children as they are now, kept alive while hooks change the tree.
class ChildSnapshot {
public:
    explicit ChildSnapshot(const std::vector<Node*>& children) : nodes_(children) {
        for (Node* node : nodes_) node->retain();
    }
    ~ChildSnapshot() {
        for (Node* node : nodes_) node->release();
    }
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};
ActionManager& actions() {
    return Director::getInstance()->getActionManager();
}
}  // namespace

Node::Node() : anchorPoint_(0.0f, 0.0f) {}

Node* Node::create() {
    return createWithInit<Node>();
}

bool Node::init() {
    return true;
}

Node::~Node() {
    scheduler().unscheduleAllForTarget(this);
    actions().removeAllActionsFromTarget(this);
    Director::getInstance()->getEventDispatcher().removeEventListenersForTarget(this);
    // The list is emptied first and each parent_ cleared before the release: a child held
    // elsewhere outlives this node and must not point back to it.
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::addChild(Node* child) {
    addChild(child, child != nullptr ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child != nullptr ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child == nullptr)
        return;
    // A node above this one (or this one) as a child would close a loop that
    // every later visit follows until the stack runs out.
    for (const Node* above = this; above != nullptr; above = above->parent_) {
        if (!STAGE_CHECK(above != child, "addChild of this node or one of its ancestors"))
            return;
    }
    // Also refuses the same child twice. To move a node, remove it first while holding a reference
    // of your own, since the removal may drop the last one.
    if (!STAGE_CHECK(child->parent_ == nullptr, "addChild of a node that already has a parent"))
        return;
    child->retain();
    child->parent_ = this;
    child->tag_ = tag;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival();
    children_.push_back(child);
    childrenDirty_ = true;
    if (running_)
        child->onEnter();
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_)
        return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_)
            return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// Searches the list as it stands, sorted or not: among children sharing a tag, a later sort can
// change which one is found.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag)
            return child;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    // A new arrival even for an unchanged z: siblings A and B at z 0 with arrivals 1 and 2 draw as
    // A, B; after A.setLocalZOrder(0) A has 3 and draws last.
    orderOfArrival_ = nextArrival();
    if (parent_ != nullptr)
        parent_->childrenDirty_ = true;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_ != nullptr)
        parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    // Out of the list first, so that a hook removing the same child again (even
    // the child's own exit hook) finds nothing to do; the tree's reference keeps
    // it alive through its hooks.
    children_.erase(it);
    if (child->running_)
        child->onExit();
    // Without cleanup the actions and schedules stay, paused by onExit, and resume if the node is
    // added to a running parent again.
    if (cleanup)
        child->cleanup();
    // Cleared after the hooks, so they can still reach the parent, and addChild refuses to adopt
    // the child elsewhere meanwhile.
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // If a hook has already removed a later child, removeChild finds nothing to do; a child added
    // by a hook stays.
    ChildSnapshot children(children_);
    for (Node* child : children.nodes()) removeChild(child, cleanup);
}

AffineTransform Node::getNodeToParentTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    // The rightmost factor acts first. For size 100x50, anchor (0.5, 0.5), scale 2 and position
    // (200, 100), the corner (0, 0) goes to (-50, -25), then (-100, -50), then (100, 50). With the
    // ignore flag set it ends at (150, 75).
    AffineTransform t = AffineTransform::translation(position_.x, position_.y);
    if (ignoreAnchorPointForPosition_)
        t = t * AffineTransform::translation(anchor.x, anchor.y);
    return t * AffineTransform::scaling(scaleX_, scaleY_) *
           AffineTransform::translation(-anchor.x, -anchor.y);
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(0, 0, contentSize_.width, contentSize_.height));
}

void Node::onEnter() {
    // Set before the children enter, so that actions a child's hook starts on this node are not
    // added paused.
    running_ = true;
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
    Director::getInstance()->getEventDispatcher().resumeEventListenersForTarget(this);
    ChildSnapshot children(children_);
    for (Node* child : children.nodes()) {
        // An earlier hook may have removed this child, or removed and re-added it, in which case
        // addChild has already entered it.
        if (child->parent_ == this && !child->running_)
            child->onEnter();
    }
}

void Node::onExit() {
    ChildSnapshot children(children_);
    for (Node* child : children.nodes()) {
        if (child->parent_ == this && child->running_)
            child->onExit();
    }
    running_ = false;
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    Director::getInstance()->getEventDispatcher().pauseEventListenersForTarget(this);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    ChildSnapshot children(children_);
    for (Node* child : children.nodes()) child->cleanup();
}

Action* Node::runAction(Action* action) {
    if (action == nullptr)
        return nullptr;
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actions().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actions().removeAction(action);
}

size_t Node::getNumberOfRunningActions() const {
    return actions().getNumberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate() {
    // Shares the key space of schedule(), so "__update" is taken. The lambda holds a bare this,
    // which the destructor's unscheduling keeps from being called too late.
    schedule([this](float dt) { update(dt); }, "__update");
}

void Node::unscheduleUpdate() {
    unschedule("__update");
}

void Node::schedule(SchedulerFunc func, const std::string& key) {
    schedule(std::move(func), 0.0f, key);
}

void Node::schedule(SchedulerFunc func, float interval, const std::string& key) {
    schedule(std::move(func), interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(SchedulerFunc func, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // release() brings the count to 0 before it deletes, so 0 here means the destructor is
    // running.
    if (!STAGE_CHECK(getReferenceCount() > 0, "schedule on a node being destroyed"))
        return;
    scheduler().schedule(std::move(func), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(SchedulerFunc func, float delay, const std::string& key) {
    // Its entry would outlive it: the destructor has already withdrawn them.
    if (!STAGE_CHECK(getReferenceCount() > 0, "scheduleOnce on a node being destroyed"))
        return;
    scheduler().schedule(std::move(func), this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, const_cast<Node*>(this));
}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform,
                 uint8_t parentOpacity) {
    if (!visible_)
        return;
    AffineTransform world = parentTransform * getNodeToParentTransform();
    uint8_t opacity = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    // With cascading off, children still get what this node received: at opacity 100 under 128
    // they get 128, against 100 * 128 / 255 = 50 with it on.
    uint8_t childOpacity = cascadeOpacity_ ? opacity : parentOpacity;
    sortChildrenIfNeeded();
    ChildSnapshot snapshot(children_);
    const std::vector<Node*>& children = snapshot.nodes();
    size_t i = 0;
    // The sort puts negative z-orders first, so they draw behind this node; i carries on from
    // there for the rest, on top.
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i)
        children[i]->visit(renderer, world, childOpacity);
    draw(renderer, world, opacity);
    for (; i < children.size(); ++i) children[i]->visit(renderer, world, childOpacity);
}

}  // namespace stage
