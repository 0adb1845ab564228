#pragma once

#include <functional>

#include "stage/array.h"
#include "stage/geometry.h"

namespace stage {
class Node;
}

// The string segments of both views are sprites in a list; these act on the
// segments first..last (inclusive) of such a list.

void tintSegments(stage::Array* segments, int first, int last, const stage::Color3B& colour);
// Stops their actions and puts them back on the string line x (y unchanged).
void settleSegments(stage::Array* segments, int first, int last, float x);
// Settles and whitens them, then shakes each about x for about 0.96 s; only the
// first segment's shake ends by calling `done` with that segment.
void shakeSegments(stage::Array* segments, int first, int last, float x,
                   std::function<void(stage::Node*)> done);
