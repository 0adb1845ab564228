#include "tools/assetgen/accidental_sign.h"

#include <vector>

namespace pipa::assets {

namespace {

// Strokes thicker than a hairline keep the sign as dark as the digits beside it.
constexpr float kStemWeight = 0.11f;  // of the height
constexpr float kBarWeight = 0.17f;

void sharp(Canvas& canvas, float cx, float cy, float h, Rgb c) {
    // Two stems, the right one a little higher, and two bars rising to the right.
    const float stem = h * kStemWeight, bar = h * kBarWeight;
    const float dx = h * 0.15f, half = h * 0.5f;
    canvas.stroke({{cx - dx, cy - half + h * 0.06f}, {cx - dx, cy + half}}, stem, c);
    canvas.stroke({{cx + dx, cy - half}, {cx + dx, cy + half - h * 0.06f}}, stem, c);
    const float reach = h * 0.3f, rise = h * 0.08f;
    for (float y : {cy - h * 0.16f, cy + h * 0.16f})
        canvas.stroke({{cx - reach, y + rise}, {cx + reach, y - rise}}, bar, c);
}

void flat(Canvas& canvas, float cx, float cy, float h, Rgb c) {
    // A stem, and a bowl from its middle round to its foot.
    const float stemX = cx - h * 0.14f, top = cy - h * 0.5f, foot = cy + h * 0.5f;
    canvas.stroke({{stemX, top}, {stemX, foot}}, h * kStemWeight, c);
    const Point p0{stemX, cy + h * 0.02f}, p1{stemX + h * 0.55f, cy - h * 0.25f},
        p2{stemX + h * 0.42f, cy + h * 0.28f}, p3{stemX, foot};
    std::vector<Point> bowl;
    for (int i = 0; i <= 16; ++i) {
        const float t = static_cast<float>(i) / 16, u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
        bowl.push_back(
            {a * p0.x + b * p1.x + d * p2.x + e * p3.x, a * p0.y + b * p1.y + d * p2.y + e * p3.y});
    }
    canvas.stroke(bowl, h * kBarWeight * 0.8f, c);
}

}  // namespace

void drawAccidental(Canvas& canvas, int accidental, float cx, float cy, float height, Rgb c) {
    if (accidental > 0)
        sharp(canvas, cx, cy, height, c);
    else if (accidental < 0)
        flat(canvas, cx, cy, height, c);
}

float accidentalWidth(int accidental, float height) {
    return accidental > 0 ? height * 0.72f : accidental < 0 ? height * 0.5f : 0;
}

}  // namespace pipa::assets
