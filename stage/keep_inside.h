#pragma once

#include "stage/geometry.h"

namespace stage {

class Node;

// The node's content rectangle in world coordinates, through every parent's
// position and scale.
Rect worldBoundingBox(const Node* node);

// Moves the node by the least distance that puts its world box inside `area`
// along the axes asked for. A box larger than the area along an axis keeps its
// low edge (left, bottom) on the area's. Positions that already fit stay.
void keepInside(Node* node, const Rect& area, bool horizontally = true, bool vertically = true);

}  // namespace stage
