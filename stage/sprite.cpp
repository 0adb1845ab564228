/*
 * Holds a texture and a rectangle of it, and draws that rectangle over the content size. Creation
 * from a file or a texture ends in the initWithTexture that takes a rectangle; the create without
 * arguments runs only init and leaves the sprite without a texture. Setting a picture goes through
 * setTextureRect, which resets the content size.
 */
#include "stage/sprite.h"

#include "stage/log.h"
#include "stage/renderer.h"
#include "stage/texture.h"

namespace stage {

namespace {
Texture2D* loadPicture(const std::string& fileName) {
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    if (texture == nullptr)
        log("Sprite: cannot load picture \"%s\"", fileName.c_str());
    return texture;
}

Rect wholeTexture(const Texture2D* texture) {
    return Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                static_cast<float>(texture->getPixelsHigh()));
}
}  // namespace

Sprite::Sprite() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    safeRelease(texture_);
}

Sprite* Sprite::create() {
    return createWithInit<Sprite>();
}

Sprite* Sprite::create(const std::string& fileName) {
    return finishCreate(new (std::nothrow) Sprite(),
                        [&](Sprite* s) { return s->initWithFile(fileName); });
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect) {
    return finishCreate(new (std::nothrow) Sprite(),
                        [&](Sprite* s) { return s->initWithFile(fileName, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return finishCreate(new (std::nothrow) Sprite(),
                        [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return finishCreate(new (std::nothrow) Sprite(),
                        [&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithFile(const std::string& fileName) {
    Texture2D* texture = loadPicture(fileName);
    return texture != nullptr && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& fileName, const Rect& rect) {
    Texture2D* texture = loadPicture(fileName);
    return texture != nullptr && initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // Tested here as well, because wholeTexture reads the texture's size before the other overload
    // can check it.
    if (texture == nullptr)
        return false;
    return initWithTexture(texture, wholeTexture(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    // init is virtual, so a subclass's own init runs here, before the texture and the rectangle
    // are set.
    if (texture == nullptr || !init())
        return false;
    safeRetainAssign(texture_, texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    safeRetainAssign(texture_, texture);
    // A null texture empties the rectangle and with it the content size, and draw then does
    // nothing.
    setTextureRect(texture != nullptr ? wholeTexture(texture) : Rect());
}

bool Sprite::setTexture(const std::string& fileName) {
    Texture2D* texture = loadPicture(fileName);
    // Leaves before anything is set, since passing the null on would clear the picture now shown.
    if (texture == nullptr)
        return false;
    setTexture(texture);
    return true;
}

// Takes the rectangle as given, without fitting it to the texture.
void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (texture_ == nullptr)
        return;
    // Source and destination match until the content size is changed: a 32 by 16 rectangle with a
    // content size of 64 by 16 is drawn at twice its width.
    renderer.drawTexture(*texture_, rect_, Rect(0, 0, contentSize_.width, contentSize_.height),
                         transform, Color4B(color_.r, color_.g, color_.b, opacity));
}

}  // namespace stage
