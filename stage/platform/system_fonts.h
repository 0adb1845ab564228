#pragma once

#include <string>
#include <vector>

namespace stage::platform {

struct FontFile {
    std::string path;
    int index = 0;  // face within a font collection
};

// Font files for a family name, best first: the first has Chinese glyphs when
// the system has such a font, the others are fallbacks. Empty when the system
// has no font at all.
std::vector<FontFile> systemFontFiles(const std::string& family);

}  // namespace stage::platform
