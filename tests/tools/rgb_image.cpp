/*
 * Decodes a picture file through stb_image into packed 8-bit RGB, then finds pixels in it by
 * row-major offset, three bytes to a pixel.
 */
#include "tests/tools/rgb_image.h"

#include <stb_image.h>

#include <algorithm>

#include "tests/support/temp_dir.h"

namespace pipa::test {

const uint8_t* RgbImage::at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return &rgb[3 * (static_cast<size_t>(y) * width + x)];
}

RgbImage readRgbImage(const std::string& path) {
    const std::string bytes = readFile(path);
    RgbImage image;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &image.width,
                                            &image.height, &channels, 3);
    if (pixels == nullptr)
        return RgbImage{};
    // The decoder's buffer is copied before it is freed; widening the width first keeps the
    // product out of int arithmetic.
    image.rgb.assign(pixels, pixels + 3 * static_cast<size_t>(image.width) * image.height);
    stbi_image_free(pixels);
    return image;
}

}  // namespace pipa::test
