#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pipa::test {

// A picture a tool wrote, as 8-bit RGB rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // The pixel at (x, y), the nearest edge pixel for a point beside the picture.
    const uint8_t* at(int x, int y) const;
};

// The PNG (or any picture stb reads) at `path`; empty when there is none.
RgbImage readRgbImage(const std::string& path);

}  // namespace pipa::test
