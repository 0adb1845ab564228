/*
 * Creates scenes and layers that take the window's size in init, once Node::init has succeeded.
 */
#include "stage/scene.h"

#include "stage/director.h"

namespace stage {

namespace {
// The size is read from the director at this call only; nothing here follows a later change.
void coverWindow(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

Scene* Scene::create() {
    return createWithInit<Scene>();
}

bool Scene::init() {
    if (!Node::init())
        return false;
    coverWindow(this);
    return true;
}

Layer* Layer::create() {
    return createWithInit<Layer>();
}

bool Layer::init() {
    if (!Node::init())
        return false;
    coverWindow(this);
    return true;
}

}  // namespace stage
