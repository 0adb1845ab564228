#pragma once

#include <string>

namespace stage {
class Sprite;
}

// Segment sprites of both views: the rectangle (0, 0, 23, height) of the
// string's picture, anchored at its bottom centre. A missing picture must not
// take the string's touch area with it, so the segment keeps its size anyway.
stage::Sprite* makeStringSegment(int string, float height);
// A picture, or an empty sprite when it does not load, so the sprite lists of
// the scene always hold one sprite per position.
stage::Sprite* spriteOrBlank(const std::string& picture);
