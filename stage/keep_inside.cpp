#include "stage/keep_inside.h"

#include <algorithm>

#include "stage/node.h"

namespace stage {

Rect worldBoundingBox(const Node* node) {
    Rect box = node->getBoundingBox();
    const Node* parent = node->getParent();
    if (parent == nullptr)
        return box;
    return parent->getNodeToWorldTransform().applyToRect(box);
}

namespace {

// How far a span [low, high] must move to lie inside [areaLow, areaHigh].
float shiftInto(float low, float high, float areaLow, float areaHigh) {
    if (high - low >= areaHigh - areaLow || low < areaLow)
        return areaLow - low;
    if (high > areaHigh)
        return areaHigh - high;
    return 0;
}

}  // namespace

void keepInside(Node* node, const Rect& area, bool horizontally, bool vertically) {
    if (node == nullptr)
        return;
    const Rect box = worldBoundingBox(node);
    Vec2 shift;
    if (horizontally)
        shift.x = shiftInto(box.getMinX(), box.getMaxX(), area.getMinX(), area.getMaxX());
    if (vertically)
        shift.y = shiftInto(box.getMinY(), box.getMaxY(), area.getMinY(), area.getMaxY());
    if (shift.x == 0 && shift.y == 0)
        return;
    const Node* parent = node->getParent();
    if (parent == nullptr) {
        node->setPosition(node->getPosition() + shift);
        return;
    }
    // The shift is in world units; the position is in the parent's.
    const Vec2 anchorInWorld = parent->convertToWorldSpace(node->getPosition());
    node->setPosition(parent->convertToNodeSpace(anchorInWorld + shift));
}

}  // namespace stage
