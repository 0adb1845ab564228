#pragma once

#include <string>

#include "stage/node.h"

namespace stage {

class Texture2D;

// A picture cut in nine by its cap insets and drawn at a preferred size: the
// corners keep their size, the edges stretch along their side and the centre
// stretches both ways. The cap insets are the centre rectangle in texels from
// the picture's top left corner; without one, each side's middle third.
class Scale9Sprite : public Node {
public:
    Scale9Sprite();
    ~Scale9Sprite() override;
    static Scale9Sprite* create(const std::string& fileName);
    static Scale9Sprite* create(const std::string& fileName, const Rect& capInsets);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& capInsets);
    bool initWithTexture(Texture2D* texture, const Rect& capInsets);

    // A zero rectangle means the default thirds. Insets are kept inside the picture.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return contentSize_; }
    Texture2D* getTexture() const { return texture_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    Texture2D* texture_ = nullptr;  // retained
    Rect capInsets_;
};

}  // namespace stage
