/*
 * Draws one texture as a grid of three by three pieces: the caps keep their texel size, and the
 * middle column and row take what is left of the content size. Creation loads or takes a texture,
 * then initWithTexture retains it, settles the cap insets and sets the content size. Only the
 * insets are stored; draw works out both grids from them on each call, so a new content size needs
 * no other update.
 */
#include "stage/scale9_sprite.h"

#include <algorithm>
#include <cmath>

#include "stage/log.h"
#include "stage/renderer.h"
#include "stage/texture.h"

namespace stage {

namespace {
// Splits a length into the two fixed caps and the stretched middle; when the
// length is shorter than both caps, the caps share it in proportion.
void splitAxis(float length, float lowCap, float highCap, float out[3]) {
    // With caps 30 and 10, a length of 100 gives 30, 60, 10, while a length of 20 gives k = 0.5
    // and so 15, 0, 5.
    float caps = lowCap + highCap;
    if (length < caps && caps > 0) {
        float k = std::max(length, 0.0f) / caps;
        out[0] = lowCap * k;
        out[1] = 0;
        out[2] = highCap * k;
        return;
    }
    out[0] = lowCap;
    out[1] = length - caps;
    out[2] = highCap;
}

float clampTo(float v, float lo, float hi) {
    // A NaN compares false with both bounds and would pass through std::clamp. Infinities become
    // lo as well, not hi.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}
}  // namespace

Scale9Sprite::Scale9Sprite() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

Scale9Sprite::~Scale9Sprite() {
    safeRelease(texture_);
}

Scale9Sprite* Scale9Sprite::create(const std::string& fileName) {
    return create(fileName, Rect());
}

Scale9Sprite* Scale9Sprite::create(const std::string& fileName, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    if (texture == nullptr) {
        log("Scale9Sprite: cannot load picture \"%s\"", fileName.c_str());
        return nullptr;
    }
    return createWithTexture(texture, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& capInsets) {
    return finishCreate(new (std::nothrow) Scale9Sprite(),
                        [&](Scale9Sprite* s) { return s->initWithTexture(texture, capInsets); });
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& capInsets) {
    if (texture == nullptr || !Node::init())
        return false;
    // The texture is set before the insets, since setCapInsets does nothing without one.
    safeRetainAssign(texture_, texture);
    setCapInsets(capInsets);
    setContentSize(texture->getContentSize());
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    if (texture_ == nullptr)
        return;
    float w = static_cast<float>(texture_->getPixelsWide());
    float h = static_cast<float>(texture_->getPixelsHigh());
    if (capInsets.size.width == 0 && capInsets.size.height == 0 && capInsets.origin.x == 0 &&
        capInsets.origin.y == 0) {
        capInsets_ = Rect(w / 3, h / 3, w / 3, h / 3);
        return;
    }
    // The origin is clamped first, so the room left for the size is never negative: in a picture
    // 90 wide, x 80 and width 20 give a width of 10.
    float x = clampTo(capInsets.origin.x, 0, w);
    float y = clampTo(capInsets.origin.y, 0, h);
    capInsets_ = Rect(x, y, clampTo(capInsets.size.width, 0, w - x),
                      clampTo(capInsets.size.height, 0, h - y));
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (texture_ == nullptr)
        return;
    float w = static_cast<float>(texture_->getPixelsWide());
    float h = static_cast<float>(texture_->getPixelsHigh());
    // Source columns and rows in texels (rows from the top).
    float srcX[3] = {capInsets_.getMinX(), capInsets_.size.width, w - capInsets_.getMaxX()};
    float srcY[3] = {capInsets_.getMinY(), capInsets_.size.height, h - capInsets_.getMaxY()};
    float dstX[3], dstY[3];
    splitAxis(contentSize_.width, srcX[0], srcX[2], dstX);
    splitAxis(contentSize_.height, srcY[0], srcY[2], dstY);  // from the top
    Color4B tint(color_.r, color_.g, color_.b, opacity);
    // Source rows run down from the top, but y in node space runs up, so dyTop starts at the top
    // edge and falls. With a height of 100 and rows of 20, 70 and 10, their lower edges lie at 80,
    // 10 and 0.
    float sy = 0, dyTop = contentSize_.height;
    for (int row = 0; row < 3; ++row) {
        float sx = 0, dx = 0;
        for (int col = 0; col < 3; ++col) {
            Rect source(sx, sy, srcX[col], srcY[row]);
            Rect destination(dx, dyTop - dstY[row], dstX[col], dstY[row]);
            renderer.drawTexture(*texture_, source, destination, transform, tint);
            sx += srcX[col];
            dx += dstX[col];
        }
        sy += srcY[row];
        dyTop -= dstY[row];
    }
}

}  // namespace stage
