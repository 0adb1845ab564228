#pragma once

#include <vector>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/picture_catalog.h"

// The pictures of the instrument itself: the two necks with their frets, the
// string caps, the numbered-notation glyphs, the practice cue and the
// wheel-finger badge. They are drawn to fit where the play scene places them:
// every number below that is not a colour comes from that placement.
namespace pipa::assets {

// Rows, from the top of "bg_body.png", of the boundaries between the main
// strings' segments: fret bars 1 to 12.
std::vector<float> mainFretRows();
// The same for "bg_opus_pipa.png" and the 30 segments of the extended view:
// fret bars 1 to 29.
std::vector<float> halfFretRows();

// Draws the pictures of the kinds above; false for any other kind.
bool drawPipaArt(Canvas& canvas, const Picture& picture);

}  // namespace pipa::assets
