#pragma once

#include "tools/assetgen/canvas.h"

namespace pipa::assets {

// The sharp (+1) or flat (-1) sign as numbered notation sets it before a digit
// or a key's letter, drawn with strokes of about a digit's weight rather than
// from a font, whose signs are hairlines with an em of room around them.
// `height` is the sign's height; (cx, cy) the centre of its box.
void drawAccidental(Canvas& canvas, int accidental, float cx, float cy, float height, Rgb c);
// The width of the sign's box.
float accidentalWidth(int accidental, float height);

}  // namespace pipa::assets
