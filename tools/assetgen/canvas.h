#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/renderer.h"

namespace pipa::assets {

struct Rgb {
    float r, g, b;
};

Rgb rgb(uint32_t c);  // from 0xRRGGBB
Rgb shade(Rgb c, float k);

struct Point {
    float x, y;
};

// An RGBA picture drawn with anti-aliased shapes; y runs down from the top.
// Every shape touches only the pixels near it, and the same calls give the
// same bytes on every run.
class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return renderer_.width(); }
    int height() const { return renderer_.height(); }

    void clear(Rgb c);
    // Coverage-weighted paint of one pixel.
    void blend(int x, int y, Rgb c, float alpha);
    // A rounded rectangle given by its edges in pixels.
    void roundedRect(float x0, float y0, float x1, float y1, float radius, Rgb c, float alpha = 1);
    void disc(float cx, float cy, float radius, Rgb c, float alpha = 1);
    // A line of `thickness` along the points, with round ends.
    void stroke(const std::vector<Point>& points, float thickness, Rgb c);
    // Text on the horizontal position x (its left edge, centre or right edge for
    // an anchor of 0, 0.5 or 1) centred on cy, shrunk to fit `maxWidth`.
    void text(const std::string& s, float x, float cy, float size, float maxWidth, Rgb c,
              float anchorX = 0.5f);
    // The width text takes at that size.
    static float textWidth(const std::string& s, float size);
    const std::vector<uint8_t>& pixels() const { return renderer_.pixels(); }

private:
    stage::Renderer renderer_;
};

}  // namespace pipa::assets
