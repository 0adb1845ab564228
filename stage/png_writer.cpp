/*
 * Turns RGBA pixels into PNG bytes in memory with stb_image_write, and hands the finished bytes to
 * FileUtils as one write.
 */
#include "stage/png_writer.h"

#include <climits>

#include "stage/file_utils.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace stage {

namespace {
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0)
        out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool encodePng(int width, int height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& png) {
    png.clear();
    // The row stride passed below is width * 4 as an int, so a greater width would overflow it.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4)
        return false;
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    return stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba.data(), width * 4) !=
               0 &&
           !png.empty();
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> png;
    if (!encodePng(width, height, rgba, png))
        return false;
    // Reached only once the whole image is encoded, so a failed encode never touches the file.
    return FileUtils::getInstance().writeFileAtomically(path, png.data(), png.size());
}

}  // namespace stage
