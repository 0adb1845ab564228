/*
 * Paints anti-aliased shapes and text into the pixels of one stage::Renderer. Rounded rectangles
 * and strokes work out a distance from each nearby pixel centre to the shape, turn it into
 * coverage and hand that to blend(), which mixes the colour into the RGBA bytes; a disc is a
 * rounded rectangle. Text goes another way: a temporary label is rendered straight into the same
 * pixels. Later calls paint over earlier ones, so the order of calls decides what lies on top.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>

#include "stage/autorelease_pool.h"
#include "stage/label.h"

namespace pipa::assets {

namespace {

// The pixel columns (or rows) whose centres lie within [lo, hi], limited to [0, size).
void pixelSpan(float lo, float hi, int size, int& first, int& last) {
    // Both ends round outward, so a pixel just outside can be included: lo = 2.2 gives first = 1.
    // A span wholly off the canvas gives last < first, and the callers' loops do not run.
    first = std::max(0, static_cast<int>(std::floor(lo - 0.5f)));
    last = std::min(size - 1, static_cast<int>(std::ceil(hi - 0.5f)));
}

float distanceToSegment(Point p, Point a, Point b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float lengthSquared = dx * dx + dy * dy;
    // t is the place of p's projection along the segment, 0 at a and 1 at b. A segment of no
    // length takes t = 0, which makes the result the distance to a.
    float t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    // Clamping measures from the nearer end beyond the segment, which gives strokes their round
    // ends.
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

Rgb rgb(uint32_t c) {
    return {float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)};
}

Rgb shade(Rgb c, float k) {
    return {std::clamp(c.r * k, 0.f, 255.f), std::clamp(c.g * k, 0.f, 255.f),
            std::clamp(c.b * k, 0.f, 255.f)};
}

Canvas::Canvas(int w, int h) : renderer_(w, h, stage::Renderer::flipY(h)) {}

void Canvas::clear(Rgb c) {
    // The casts drop fractions and do not clamp, so channels must already lie within 0 to 255.
    renderer_.clear(stage::Color4B(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                   static_cast<uint8_t>(c.b), 255));
}

void Canvas::blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= width() || y >= height() || alpha <= 0)
        return;
    alpha = std::min(alpha, 1.0f);
    uint8_t* p = &renderer_.pixels()[(static_cast<size_t>(y) * width() + x) * 4];
    float da = p[3] / 255.0f;
    // Source-over with colours not premultiplied, hence the division by oa in mix. Black at alpha
    // 0.5 over opaque white gives oa = 1 and 127.5, rounded to 128; over an empty pixel the paint
    // keeps its full colour.
    float oa = alpha + da * (1 - alpha);
    auto mix = [&](float s, uint8_t d) {
        return static_cast<uint8_t>(
            std::lround((s * alpha + d * da * (1 - alpha)) / (oa > 0 ? oa : 1)));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

void Canvas::roundedRect(float x0, float y0, float x1, float y1, float radius, Rgb c, float alpha) {
    int xFirst, xLast, yFirst, yLast;
    pixelSpan(x0 - 1, x1 + 1, width(), xFirst, xLast);
    pixelSpan(y0 - 1, y1 + 1, height(), yFirst, yLast);
    for (int y = yFirst; y <= yLast; ++y) {
        for (int x = xFirst; x <= xLast; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            if (px < x0 - 1 || px > x1 + 1 || py < y0 - 1 || py > y1 + 1)
                continue;
            // Signed distance to the edge (negative inside), so that a square
            // corner is as solid as a round one.
            float qx = std::max(x0 + radius - px, px - (x1 - radius));
            // qx and qy measure how far the pixel lies beyond the rectangle shrunk by `radius`;
            // both are positive only in a corner.
            float qy = std::max(y0 + radius - py, py - (y1 - radius));
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            float d = outside + std::min(std::max(qx, qy), 0.0f) - radius;
            // Coverage falls from 1 at half a pixel inside the edge to 0 at half a pixel outside;
            // a centre right on the edge gets 0.5.
            blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f) * alpha);
        }
    }
}

void Canvas::disc(float cx, float cy, float radius, Rgb c, float alpha) {
    roundedRect(cx - radius, cy - radius, cx + radius, cy + radius, radius, c, alpha);
}

void Canvas::stroke(const std::vector<Point>& points, float thickness, Rgb c) {
    if (points.empty())
        return;
    float reach = thickness * 0.5f + 1;
    float left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    int xFirst, xLast, yFirst, yLast;
    pixelSpan(left - reach, right + reach, width(), xFirst, xLast);
    pixelSpan(top - reach, bottom + reach, height(), yFirst, yLast);
    for (int y = yFirst; y <= yLast; ++y) {
        for (int x = xFirst; x <= xLast; ++x) {
            Point p{x + 0.5f, y + 0.5f};
            // Starting from the first point as a segment of no length lets a single point draw a
            // round dot.
            float d = distanceToSegment(p, points[0], points[0]);
            for (size_t i = 1; i < points.size(); ++i)
                d = std::min(d, distanceToSegment(p, points[i - 1], points[i]));
            // One paint per pixel, so that segments meeting do not darken.
            blend(x, y, c, std::clamp(thickness * 0.5f + 0.5f - d, 0.0f, 1.0f));
        }
    }
}

float Canvas::textWidth(const std::string& s, float size) {
    stage::Label* label = stage::Label::createWithSystemFont(s, "Sans", size);
    float width = label != nullptr ? label->getContentSize().width : 0;
    // Draining releases the temporary label, so its width is read first. Other objects waiting in
    // the pool are released too, so callers must not rely on one across this call.
    stage::AutoreleasePool::getInstance().drain();
    return width;
}

void Canvas::text(const std::string& s, float x, float cy, float size, float maxWidth, Rgb c,
                  float anchorX) {
    stage::Label* label = stage::Label::createWithSystemFont(s, "Sans", size);
    if (label == nullptr)
        return;
    if (label->getContentSize().width > maxWidth && label->getContentSize().width > 0) {
        // Width grows about in step with font size, so one scaling is enough: size 40 at width 800
        // with maxWidth 624 becomes 31.2.
        label->setSystemFontSize(size * maxWidth / label->getContentSize().width);
    }
    label->setTextColor(stage::Color4B(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                       static_cast<uint8_t>(c.b), 255));
    label->setAnchorPoint(stage::Vec2(anchorX, 0.5f));
    // Labels count y up from the bottom: on a canvas 1000 high, cy = 70 becomes 930.
    label->setPosition(x, height() - cy);
    renderer_.render(label);
    stage::AutoreleasePool::getInstance().drain();
}

}  // namespace pipa::assets
