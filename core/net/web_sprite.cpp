/*
 * Shows the picture behind a URL, from the cache if possible and otherwise after a download.
 * setImageWith puts up the placeholder, names the picture by the MD5 digest of its URL and asks
 * ImageEngine for a cached file; if none loads, it observes the notification named by that digest
 * and starts the download. picDownload answers by looking in the cache again, and falls back to
 * the failure picture when there is no file. The waiting flag marks a registered observer, and
 * stopWaiting uses it to end the wait on exit, on destruction or before a new URL.
 */
#include "core/net/web_sprite.h"

#include "core/net/image_engine.h"
#include "core/net/md5.h"
#include "stage/clipping_node.h"
#include "stage/notification_center.h"
#include "stage/texture.h"

namespace {

constexpr const char* kRequestExt = ".png";
constexpr const char* kExtra = "server_token";

// Through the texture cache, without the log line a failed sprite creation
// writes: the web sprite itself logs nothing.
stage::Texture2D* loadPicture(const std::string& file) {
    return file.empty() ? nullptr : stage::TextureCache::getInstance().addImage(file);
}

stage::Sprite* spriteOf(stage::Texture2D* texture) {
    return texture != nullptr ? stage::Sprite::createWithTexture(texture) : nullptr;
}

}  // namespace

WebSprite* WebSprite::spriteWithFile(const char* file) {
    stage::Texture2D* texture = loadPicture(file != nullptr ? file : "");
    WebSprite* sprite = stage::finishCreate(
        new (std::nothrow) WebSprite(), [&](WebSprite* s) { return s->initWithTexture(texture); });
    // The extra retain gives the caller a reference of its own, to be given back with release().
    if (sprite != nullptr)
        sprite->retain();
    return sprite;
}

WebSprite* WebSprite::spriteWithFile(const char* file, const char* overlay) {
    WebSprite* sprite = spriteWithFile(file);
    if (sprite == nullptr || overlay == nullptr || overlay[0] == '\0')
        return sprite;
    if (stage::Sprite* child = spriteOf(loadPicture(overlay))) {
        const stage::Size& size = sprite->getContentSize();
        child->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        child->setPosition(size.width / 2, size.height / 2);
        sprite->addChild(child);
    }
    return sprite;
}

WebSprite::~WebSprite() {
    // A sprite released without ever leaving the stage must not be called back.
    stopWaiting();
}

bool WebSprite::init() {
    if (!stage::Sprite::init())
        return false;
    resizeOnLoad = false;
    return true;
}

void WebSprite::onExit() {
    stopWaiting();
    stage::Sprite::onExit();
}

void WebSprite::stopWaiting() {
    if (!waiting)
        return;
    waiting = false;
    ImageEngine::shareInstance()->removeSceneOneInfo(kSceneTag, digest, this);
    stage::NotificationCenter::getInstance().removeObserver(this, digest);
}

void WebSprite::setImageWith(const std::string& url, const std::string& defaultImage,
                             const std::string& failImage) {
    // Must come before digest is overwritten below, since the old wait is removed under the old
    // digest.
    stopWaiting();
    if (stage::Texture2D* placeholder = loadPicture(defaultImage))
        showTexture(placeholder);
    this->url = url;
    digest = MD5::md5(url);

    const std::string name = ImageEngine::shareInstance()->cachedFileName(digest);
    if (!name.empty()) {
        if (stage::Texture2D* texture = ImageEngine::shareInstance()->cachedTexture(name)) {
            showLoaded(texture);
            return;
        }
        // The cached file did not load as a picture; removing it lets the download below replace
        // it.
        ImageEngine::shareInstance()->removeFile(name);
    }

    this->defaultImage = defaultImage;
    this->failImage = failImage.empty() ? defaultImage : failImage;
    // Flag and observer are set before the download starts, so a result posted before
    // downloadImage returns is still heard.
    waiting = true;
    stage::NotificationCenter::getInstance().addObserver(
        this, [this](stage::Ref* message) { picDownload(message); }, digest);
    ImageEngine::shareInstance()->downloadImage(url, digest, kRequestExt, kSceneTag, kExtra);
}

void WebSprite::setImageWith(const std::string& url, const std::string& defaultImage,
                             const std::string& failImage, bool resize) {
    resizeOnLoad = resize;
    setImageWith(url, defaultImage, failImage);
}

void WebSprite::setImageWith(const std::string& url, const std::string& defaultImage,
                             const std::string& failImage, const std::string& stencil,
                             const std::string& extra) {
    // Stored before the call because a cached picture is clipped inside setImageWith. Both values
    // persist, so a plain setImageWith afterwards still clips.
    stencilImage = stencil;
    stencilExtra = extra;
    setImageWith(url, defaultImage, failImage);
}

void WebSprite::setShowSize(const stage::Size& size) {
    showSize = size;
    // Scales the content instead of resizing it: content 200 wide shown at 100 gets scale 0.5. A
    // zero side is skipped to avoid dividing by zero.
    if (contentSize_.width != 0)
        setScaleX(size.width / contentSize_.width);
    if (contentSize_.height != 0)
        setScaleY(size.height / contentSize_.height);
}

// Puts the picture in a clipping child and leaves this sprite's own texture as it was; with an
// empty stencil the picture becomes the sprite's texture instead.
void WebSprite::clipSprite(stage::Texture2D* texture, const std::string& stencil,
                           const std::string&) {
    if (texture == nullptr)
        return;
    if (stencil.empty()) {
        showTexture(texture);
        return;
    }
    stage::Sprite* picture = spriteOf(texture);
    stage::ClippingNode* clip = stage::ClippingNode::create();
    if (picture == nullptr || clip == nullptr)
        return;
    picture->setAnchorPoint(stage::Vec2(0, 0));
    picture->setPosition(0, 0);
    // Without its mask picture the clip shows the picture whole.
    if (stage::Sprite* mask = spriteOf(loadPicture(stencil))) {
        const stage::Size& size = picture->getContentSize();
        mask->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        // The picture starts at the clip's origin, so half its size is its centre: for 200 by 100
        // the mask sits at (100, 50).
        mask->setPosition(size.width / 2, size.height / 2);
        clip->setStencil(mask);
    }
    clip->setInverted(false);
    clip->setAnchorPoint(stage::Vec2(0, 0));
    clip->setPosition(0, 0);
    clip->setAlphaThreshold(0.5f);
    addChild(clip);
    clip->addChild(picture);
}

void WebSprite::picDownload(stage::Ref*) {
    const std::string name = ImageEngine::shareInstance()->cachedFileName(digest);
    if (!name.empty()) {
        if (stage::Texture2D* texture = ImageEngine::shareInstance()->cachedTexture(name)) {
            if (!stencilImage.empty()) {
                clipSprite(texture, stencilImage, stencilExtra);
            } else if (resizeOnLoad) {
                // A showSize without a positive width counts as not set, and the sprite then takes
                // the texture's own size.
                const stage::Size size = showSize.width > 0 ? showSize : texture->getContentSize();
                setTexture(texture);
                setContentSize(size);
            } else {
                showTexture(texture);
            }
        } else {
            ImageEngine::shareInstance()->removeFile(name);
        }
    } else if (stage::Texture2D* fallback = loadPicture(failImage)) {
        showLoaded(fallback);
    }
    // The record is the picture cache's to clear once every observer has heard.
    waiting = false;
    stage::NotificationCenter::getInstance().removeObserver(this, digest);
}

void WebSprite::showTexture(stage::Texture2D* texture) {
    // Copied first because setTexture may change contentSize_. A sprite sized 100 by 100 keeps
    // that size when a 640 by 480 texture arrives; one with no size yet keeps what setTexture
    // leaves.
    const stage::Size size = contentSize_;
    setTexture(texture);
    if (size.width > 0 && size.height > 0)
        setContentSize(size);
}

// Serves both cached pictures and the failure picture, so a stencil clips either.
void WebSprite::showLoaded(stage::Texture2D* texture) {
    if (!stencilImage.empty()) {
        clipSprite(texture, stencilImage, stencilExtra);
    } else {
        showTexture(texture);
    }
}
