#pragma once

#include <string>

#include "stage/sprite.h"
#include "stage/texture.h"

namespace pipa::test {

// The file name of the picture a sprite shows, without its folder; empty for none.
inline std::string pictureOf(const stage::Sprite* sprite) {
    if (sprite == nullptr || sprite->getTexture() == nullptr)
        return std::string();
    const std::string& path = sprite->getTexture()->getPath();
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace pipa::test
