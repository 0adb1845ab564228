#pragma once

#include <cstdint>
#include <vector>

#include "tools/assetgen/jianpu_score.h"

namespace pipa::assets {

struct PagePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
};

// Numbered-notation pages of 720 x 1000 pixels, dark ink on white: the title
// and key ("1=♭E") on the first, then rows of measures with bar lines, each
// note as its degree with octave dots and, when altered, a small raised sharp
// or flat before it, underlines for short notes, dashes for long ones, small
// digits for graces, stacked digits for chords, tie arcs, and "轮" over
// wheel-finger notes.
std::vector<PagePicture> drawJianpuPages(const JianpuScore& score);

}  // namespace pipa::assets
