#pragma once

#include <string>

#include "stage/geometry.h"
#include "stage/sprite.h"

namespace stage {
class Texture2D;
}  // namespace stage

// A sprite that shows a picture from a URL: a local placeholder at once, the
// cached file when the device already has it, else the picture cache's download
// when its result message arrives. The downloaded picture may be clipped by a
// mask picture or size the sprite.
//
// Unless it resizes on load, the sprite keeps its content size and the whole new
// picture is stretched over it, so a picture of any size fills the placeholder's
// place.
class WebSprite : public stage::Sprite {
public:
    // Scene tag of every download record of a web sprite.
    static constexpr const char* kSceneTag = "spriteWebs";

    // A web sprite showing the local picture `file`; null when it does not load.
    // Ownership: the sprite is autoreleased AND retained once more on behalf of
    // the caller, who owns that reference and must release it.
    static WebSprite* spriteWithFile(const char* file);
    // As above; a non-empty `overlay` picture is added as a child at the centre.
    static WebSprite* spriteWithFile(const char* file, const char* overlay);

    ~WebSprite() override;
    bool init() override;
    // Withdraws a pending download's interest; the transfer itself goes on and
    // its file lands in the cache for next time.
    void onExit() override;

    void setImageWith(const std::string& url, const std::string& defaultImage,
                      const std::string& failImage);
    void setImageWith(const std::string& url, const std::string& defaultImage,
                      const std::string& failImage, bool resize);
    void setImageWith(const std::string& url, const std::string& defaultImage,
                      const std::string& failImage, const std::string& stencil,
                      const std::string& extra);
    // Scales the sprite so that its current content size shows as `size`; an
    // axis whose content size is 0 keeps its scale.
    void setShowSize(const stage::Size& size);
    // `texture` clipped by the mask picture `stencil` over the sprite's own
    // texture; with no stencil it becomes the sprite's texture. `extra` is unused.
    void clipSprite(stage::Texture2D* texture, const std::string& stencil,
                    const std::string& extra);
    // Observer of the picture's result message; the message itself is not read.
    void picDownload(stage::Ref* message);

    bool isResizeOnLoad() const { return resizeOnLoad; }
    const stage::Size& getShowSize() const { return showSize; }
    const std::string& getUrl() const { return url; }
    const std::string& getDefaultImage() const { return defaultImage; }
    const std::string& getFailImage() const { return failImage; }
    const std::string& getStencilImage() const { return stencilImage; }
    const std::string& getStencilExtra() const { return stencilExtra; }

private:
    WebSprite() = default;

    // Withdraws the record and the observation of a download still pending.
    void stopWaiting();
    // The picture as texture, keeping the content size (the picture's own when
    // there is none yet).
    void showTexture(stage::Texture2D* texture);
    // The picture stored, or the fail picture, through the stencil if any.
    void showLoaded(stage::Texture2D* texture);

    bool resizeOnLoad = false;
    stage::Size showSize;
    std::string url;
    std::string defaultImage;
    std::string failImage;
    std::string stencilImage;
    std::string stencilExtra;

    std::string digest;    // of `url`: the cache file tag and message name
    bool waiting = false;  // observing the digest message for a pending download
};
