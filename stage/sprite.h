#pragma once

#include <string>

#include "stage/node.h"

namespace stage {

class Texture2D;

// A picture, or a rectangle of one, drawn over the node's content size and
// multiplied by the node's colour (tint) and opacity. The default anchor is the
// centre. Creation from a picture that does not load yields no sprite and logs
// the name.
class Sprite : public Node {
public:
    Sprite();
    static Sprite* create();  // no picture yet
    static Sprite* create(const std::string& fileName);
    // `rect` in texels from the picture's top left corner.
    static Sprite* create(const std::string& fileName, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& fileName);
    virtual bool initWithFile(const std::string& fileName, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Shows the whole new picture: the texture rectangle and the content size
    // become the picture's. Set a content size afterwards to stretch it.
    virtual void setTexture(Texture2D* texture);
    // The picture file through the texture cache; false (and nothing changes)
    // when it does not load.
    bool setTexture(const std::string& fileName);
    Texture2D* getTexture() const { return texture_; }
    // The content size follows the rectangle.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

protected:
    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
};

}  // namespace stage
