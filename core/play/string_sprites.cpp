/*
 * Creates sprites from pictures, falling back to a pictureless sprite when creation gives null.
 */
#include "core/play/string_sprites.h"

#include "stage/sprite.h"

stage::Sprite* makeStringSegment(int string, float height) {
    stage::Sprite* segment = stage::Sprite::create(
        string < 3 ? "string_normal.png" : "string_green.png", stage::Rect(0, 0, 23, height));
    if (segment == nullptr) {
        segment = stage::Sprite::create();
        segment->setContentSize(stage::Size(23, height));
    }
    // Set for both kinds of sprite: the position is then the segment's lower end, with `height`
    // extending up from it.
    segment->setAnchorPoint(stage::Vec2(0.5f, 0));
    return segment;
}

stage::Sprite* spriteOrBlank(const std::string& picture) {
    stage::Sprite* sprite = stage::Sprite::create(picture);
    return sprite != nullptr ? sprite : stage::Sprite::create();
}
