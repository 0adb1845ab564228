#pragma once

#include "stage/scene.h"

namespace stage {

// A layer filled with one colour; covers the window unless given a size.
class LayerColor : public Layer {
public:
    LayerColor() = default;
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    // The colour's alpha becomes the layer's opacity.
    void setColor4B(const Color4B& color);

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;
};

}  // namespace stage
