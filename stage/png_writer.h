#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// PNG encoding of 8-bit RGBA pixels, rows from the top. False for sizes that
// do not match the pixels.
[[nodiscard]] bool encodePng(int width, int height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& png);
// Encodes and writes atomically: a failed write leaves any earlier file whole.
[[nodiscard]] bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace stage
