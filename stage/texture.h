#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/geometry.h"
#include "stage/ref.h"

namespace stage {

// Decoded RGBA pixels (8 bits per channel, rows from the top) of one picture.
class Texture2D : public Ref {
public:
    static constexpr int kMaxSide = 8192;  // larger pictures are refused before decoding

    // A PNG or JPEG in memory; nullptr when it does not decode or is too large.
    static Texture2D* createWithImageData(const uint8_t* bytes, size_t length);
    static Texture2D* createWithPixels(int width, int height, std::vector<uint8_t> rgba);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return Size(static_cast<float>(width_), static_cast<float>(height_));
    }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Every texel has alpha 255, found once here: the renderer copies such
    // pictures without blending.
    bool isOpaque() const { return opaque_; }
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    // Unique among every texture of the process, never reused: what the
    // renderer's kept rows are keyed by, since a freed texture's address may
    // come back with other pixels.
    uint64_t serial() const { return serial_; }

    ~Texture2D() override;

private:
    Texture2D(int width, int height, std::vector<uint8_t> rgba);
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    bool opaque_;
    uint64_t serial_;
    std::string path_;
};

// Textures by full path, decoded once.
class TextureCache {
public:
    static TextureCache& getInstance();
    // A picture file name resolved through the search paths, or a full path.
    // nullptr when missing or undecodable.
    Texture2D* addImage(const std::string& fileName);
    Texture2D* getTextureForKey(const std::string& fullPath) const;
    void removeTextureForKey(const std::string& fullPath);
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

    ~TextureCache() { removeAllTextures(); }

private:
    TextureCache() = default;
    std::unordered_map<std::string, Texture2D*> textures_;
};

}  // namespace stage
