/*
 * Draws a rectangle in one colour over its content size. The colour is kept in the node's own
 * colour and opacity, not in a field of its own, and draw() puts the two together again.
 */
#include "stage/layer_color.h"

#include "stage/director.h"
#include "stage/renderer.h"

namespace stage {

LayerColor* LayerColor::create() {
    return create(Color4B(0, 0, 0, 0));
}

LayerColor* LayerColor::create(const Color4B& color) {
    // The window size is read when the layer is created.
    const Size& win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return finishCreate(new (std::nothrow) LayerColor(), [&](LayerColor* layer) {
        return layer->initWithColor(color, width, height);
    });
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init())
        return false;
    setContentSize(Size(width, height));
    setColor4B(color);
    return true;
}

void LayerColor::setColor4B(const Color4B& color) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    const Color3B& c = getColor();
    // Alpha comes from the opacity argument; getColor() carries only red, green and blue.
    renderer.fillRect(Rect(0, 0, contentSize_.width, contentSize_.height), transform,
                      Color4B(c.r, c.g, c.b, opacity));
}

}  // namespace stage
