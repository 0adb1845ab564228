/*
 * Turns PNG or JPEG bytes, or ready RGBA pixels, into reference-counted textures and keeps the
 * ones loaded from files in a map by resolved path. A file load goes from path lookup to reading,
 * decoding and the size checks of createWithPixels, and only a texture that passes them all enters
 * the map. The cache holds one reference to each entry until it is removed. Each texture's serial
 * ties it to the rows in ShrinkCache, which are dropped when the texture dies.
 */
#include "stage/texture.h"

#include <climits>

#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/shrink_cache.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace stage {

namespace {
// Alpha is the fourth byte of each texel, so the scan reads bytes 3, 7, 11 and so on, and stops at
// the first that is not 255.
bool everyAlphaIs255(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255)
            return false;
    }
    return true;
}

uint64_t nextSerial() {
    // Incremented before use, so the first texture gets 1 and 0 is never handed out.
    static uint64_t last = 0;  // textures are made on the main thread
    return ++last;
}
}  // namespace

// Members initialize in declaration order: pixels_ must stay declared before opaque_, which scans
// it after the move.
Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : width_(width),
      height_(height),
      pixels_(std::move(rgba)),
      opaque_(everyAlphaIs255(pixels_)),
      serial_(nextSerial()) {}

Texture2D::~Texture2D() {
    ShrinkCache::shared().forgetTexture(serial_);
}

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The byte count must match exactly: a 2 x 3 picture needs 24.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return nullptr;
    }
    return finishCreate(new (std::nothrow) Texture2D(width, height, std::move(rgba)),
                        [](Texture2D*) { return true; });
}

Texture2D* Texture2D::createWithImageData(const uint8_t* bytes, size_t length) {
    // stb_image takes the length as an int.
    if (bytes == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX))
        return nullptr;
    int width = 0, height = 0, channels = 0;
    int len = static_cast<int>(length);
    // Reads only the header, so an oversized picture is refused before memory for its pixels is
    // allocated.
    if (!stbi_info_from_memory(bytes, len, &width, &height, &channels))
        return nullptr;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log("Texture2D: refusing a %d x %d picture", width, height);
        return nullptr;
    }
    // The final 4 forces RGBA output whatever the file holds; channels still reports the file's
    // own count.
    unsigned char* decoded = stbi_load_from_memory(bytes, len, &width, &height, &channels, 4);
    if (decoded == nullptr)
        return nullptr;
    std::vector<uint8_t> pixels(
        decoded, decoded + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(decoded);
    return createWithPixels(width, height, std::move(pixels));
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::getTextureForKey(const std::string& fullPath) const {
    auto it = textures_.find(fullPath);
    return it == textures_.end() ? nullptr : it->second;
}

Texture2D* TextureCache::addImage(const std::string& fileName) {
    std::string path = FileUtils::getInstance().fullPathForFilename(fileName);
    if (path.empty())
        return nullptr;
    // Looked up by resolved path, so different names for one file share a texture.
    if (Texture2D* cached = getTextureForKey(path))
        return cached;
    std::vector<uint8_t> data;
    if (!FileUtils::getInstance().getDataFromFile(path, data))
        return nullptr;
    Texture2D* texture = Texture2D::createWithImageData(data.data(), data.size());
    if (texture == nullptr) {
        log("TextureCache: cannot decode %s", path.c_str());
        return nullptr;
    }
    texture->setPath(path);
    // The cache's own reference, given back on removal.
    texture->retain();
    textures_.emplace(path, texture);
    return texture;
}

void TextureCache::removeTextureForKey(const std::string& fullPath) {
    auto it = textures_.find(fullPath);
    if (it == textures_.end())
        return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeAllTextures() {
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
}

}  // namespace stage
