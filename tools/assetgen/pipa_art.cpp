#include "tools/assetgen/pipa_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pipa::assets {

namespace {

// Screen placement, in design units. Offsets are from the screen's centre line;
// rows run down from the top of the screen, where both bodies hang.
constexpr float kMainBodyCentre = 60;  // the main body's centre line
constexpr float kMainBodyWidth = 760;  // as catalogued
const float kMainStrings[] = {24, 110, 195, 283};
const float kHalfStrings[] = {-120, -35, 51, 138};
// The main neck runs from under the menu panel (whose edge is at -20) to past
// the fourth string, and ends where the picture above the body does: that one
// is placed with its right edge 122 short of the body's.
constexpr float kMainNeckLeft = -40;
constexpr float kMainNeckRight = kMainBodyCentre + kMainBodyWidth / 2 - 122;
// The extended view's neck and the fingerboard strip on it.
constexpr float kHalfNeckHalfWidth = 180;
constexpr float kHalfStripHalfWidth = 170;
// Rows of the string caps: they stand on the bridge.
constexpr float kMainCapBottom = 1236;
constexpr float kHalfCapBottom = 786;
constexpr float kCapHeight = 24;

// A glyph sprite is centred 6 left of its string, on a fret bar (or level
// with the string cap for the open string). Its picture keeps all ink in a
// column left of the string line and of the cap: the string line is 8 wide and
// a cap 12 wide, one of them 2 further left.
constexpr float kGlyphToString = 6;
constexpr float kPlateClearOfString = 11;
constexpr float kPlateWidth = 28;
constexpr float kSharpPlateWidth = 34;
// The extended view's first fret bar lies 10.5 below the top of the screen,
// so no glyph reaches more than 9.5 above its centre unless it carries dots
// above, which the notes there never do.
constexpr float kPlateAbove = 9;
constexpr float kDigitTop = 7;      // below the plate's top
constexpr float kDigitHeight = 23;  // ink
constexpr float kDotRadius = 2.4f;
constexpr float kDotStep = 6.5f;

// The press spark is centred 9 left of its string, in the middle of its
// segment. It lights the string over the segment's height and leaves the glyph
// column alone, so the expected note stays readable under it.
constexpr float kSparkToString = 9;

struct Box {
    float x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

const Rgb kNeck{70, 44, 30};
const Rgb kNeckEdge{38, 23, 15};
const Rgb kSoundboard{176, 128, 82};
const Rgb kSoundboardEdge{108, 70, 42};
const Rgb kFret{236, 224, 194};
const Rgb kFretShadow{24, 14, 8};
const Rgb kBridge{122, 50, 34};
const Rgb kLight{255, 255, 255};
const Rgb kDark{30, 22, 16};

std::vector<float> rowsAfter(float first, const std::vector<std::pair<int, float>>& runs) {
    std::vector<float> rows{first};
    for (const auto& [count, height] : runs) {
        for (int i = 0; i < count; ++i) rows.push_back(rows.back() + height);
    }
    return rows;
}

float smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Paints the pixels of [x0, x1) x [y0, y1) by the share of 4 x 4 samples that
// `inside` accepts.
void fillShape(Canvas& canvas, int x0, int y0, int x1, int y1,
               const std::function<bool(float, float)>& inside, Rgb c) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width()), y1 = std::min(y1, canvas.height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
            }
            if (hits > 0)
                canvas.blend(x, y, c, hits / 16.0f);
        }
    }
}

// A neck of dark wood between two columns, with a fine grain and dark edges.
void drawNeckColumn(Canvas& canvas, float x0, float x1, float y0, float y1) {
    canvas.roundedRect(x0, y0, x1, y1, 0, kNeckEdge);
    canvas.roundedRect(x0 + 3, y0, x1 - 3, y1, 0, kNeck);
    // Grain: a few faint streaks at fixed places, so every run draws the same.
    for (int i = 0; i < 9; ++i) {
        float x = x0 + 14 + (x1 - x0 - 28) * ((i * 37) % 97) / 96.0f;
        canvas.roundedRect(x, y0, x + 1.5f, y1, 0, shade(kNeck, 1.25f), 0.35f);
    }
}

void drawFret(Canvas& canvas, float x0, float x1, float row, float thickness) {
    const float half = thickness / 2;
    canvas.roundedRect(x0, row + half, x1, row + half + 2, 0, kFretShadow, 0.6f);
    canvas.roundedRect(x0, row - half, x1, row + half, 1, kFret);
    canvas.roundedRect(x0, row - half, x1, row - half + 1, 0, kLight, 0.5f);
}

void drawBridge(Canvas& canvas, float x0, float x1, float top, float bottom) {
    canvas.roundedRect(x0, top, x1, bottom, 6, shade(kBridge, 0.6f));
    canvas.roundedRect(x0 + 2, top + 2, x1 - 2, bottom - 2, 4, kBridge);
    canvas.roundedRect(x0 + 4, top + 3, x1 - 4, top + 5, 1, shade(kBridge, 1.5f), 0.6f);
}

// "bg_body.png": the neck of the main view, which the menu panel overlaps on
// the left, with fret bars at the segment boundaries and the bridge under the
// string caps. Anchored at its top centre, 60 right of the screen's centre.
void drawMainBody(Canvas& canvas) {
    const float w = canvas.width(), h = canvas.height();
    const float toPicture = w / 2 - kMainBodyCentre;
    const float left = kMainNeckLeft + toPicture, right = kMainNeckRight + toPicture;
    drawNeckColumn(canvas, left, right, 0, h);
    for (float row : mainFretRows()) drawFret(canvas, left + 3, right - 3, row, 6);
    drawBridge(canvas, kMainStrings[0] - 26 + toPicture, kMainStrings[3] + 26 + toPicture,
               kMainCapBottom - kCapHeight - 8, kMainCapBottom + 2);
}

// "bg_pipa_extension1.png" above the body: the neck going on upwards. Its
// right edge is the neck's right edge.
void drawMainNeckTop(Canvas& canvas) {
    const float w = canvas.width();
    drawNeckColumn(canvas, w - (kMainNeckRight - kMainNeckLeft), w, 0, canvas.height());
}

// "bg_pipa_extension2.png" below the body, centred under it.
void drawMainNeckFoot(Canvas& canvas) {
    const float toPicture = canvas.width() / 2 - kMainBodyCentre;
    drawNeckColumn(canvas, kMainNeckLeft + toPicture, kMainNeckRight + toPicture, 0,
                   canvas.height());
}

// The outline of the extended view's instrument: a neck that widens into the
// pear-shaped body.
float halfBodyHalfWidth(float row, float height) {
    const float widest = 292;
    float halfWidth =
        kHalfNeckHalfWidth + (widest - kHalfNeckHalfWidth) * smoothstep(240, 600, row);
    const float roundFrom = height - 160;
    if (row > roundFrom) {
        float t = (row - roundFrom) / 175;
        halfWidth *= std::sqrt(std::max(0.0f, 1 - t * t));
    }
    return halfWidth;
}

void drawHalfNeck(Canvas& canvas, float stripBottom, bool withBody) {
    const float w = canvas.width(), h = canvas.height(), cx = w / 2;
    auto outline = [&](float grow) {
        return [=](float x, float y) {
            float half = withBody ? halfBodyHalfWidth(y, h) : kHalfNeckHalfWidth;
            return std::abs(x - cx) < half + grow;
        };
    };
    fillShape(canvas, 0, 0, canvas.width(), canvas.height(), outline(0), kSoundboardEdge);
    fillShape(canvas, 0, 0, canvas.width(), canvas.height(), outline(-3), kSoundboard);
    auto strip = [=](float x, float y) {
        float dx = std::abs(x - cx);
        if (y > stripBottom || dx > kHalfStripHalfWidth)
            return false;
        float corner = stripBottom - 20;  // rounded lower corners
        if (y < corner || dx < kHalfStripHalfWidth - 20)
            return true;
        return std::hypot(dx - (kHalfStripHalfWidth - 20), y - corner) < 20;
    };
    fillShape(canvas, 0, 0, canvas.width(), canvas.height(), strip, kNeck);
}

// "bg_opus_pipa.png": the whole instrument of the extended view, anchored at
// its top centre on the screen's centre line.
void drawHalfBody(Canvas& canvas) {
    const float cx = canvas.width() / 2.0f;
    const std::vector<float> rows = halfFretRows();
    drawHalfNeck(canvas, rows.back() + 24, true);
    for (float row : rows)
        drawFret(canvas, cx - kHalfStripHalfWidth + 4, cx + kHalfStripHalfWidth - 4, row, 4);
    drawBridge(canvas, cx + kHalfStrings[0] - 30, cx + kHalfStrings[3] + 30,
               kHalfCapBottom - kCapHeight - 6, kHalfCapBottom + 6);
}

// "bg_play_extension.png" above it: the neck going on upwards.
void drawHalfNeckTop(Canvas& canvas) {
    drawHalfNeck(canvas, static_cast<float>(canvas.height()) + 40, false);
}

// "string_hat.png": the knot where a string meets the bridge.
void drawCap(Canvas& canvas, Rgb brass) {
    const float w = canvas.width(), h = canvas.height();
    canvas.roundedRect(0, 0, w, h, 4, shade(brass, 0.45f));
    canvas.roundedRect(1.5f, 1.5f, w - 1.5f, h - 1.5f, 3, brass);
    canvas.roundedRect(3, 3, w * 0.5f, h - 3, 2, shade(brass, 1.18f), 0.7f);
}

// Where text drawn at (x, cy) with `size` leaves ink, on a scratch canvas.
Box measureInk(int w, int h, const std::string& s, float x, float cy, float size) {
    Canvas scratch(w, h);
    scratch.text(s, x, cy, size, 1e6f, kDark);
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    const std::vector<uint8_t>& px = scratch.pixels();
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w; ++i) {
            if (px[(static_cast<size_t>(y) * w + i) * 4 + 3] > 40) {
                box.x0 = std::min(box.x0, float(i)), box.x1 = std::max(box.x1, i + 1.0f);
                box.y0 = std::min(box.y0, float(y)), box.y1 = std::max(box.y1, y + 1.0f);
            }
        }
    }
    return box;
}

// Text whose ink fills `box` as far as its shape allows, centred in it: labels
// place their line box, not their ink, so the ink is measured first.
void inkText(Canvas& canvas, const std::string& s, Box box, Rgb c) {
    const int w = canvas.width(), h = canvas.height();
    const float probe = 40;
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    Box ink = measureInk(w * 2, h * 2, s, w, h, probe);
    if (ink.empty())
        return;
    float size = probe * std::min((box.x1 - box.x0) / (ink.x1 - ink.x0),
                                  (box.y1 - box.y0) / (ink.y1 - ink.y0));
    ink = measureInk(w * 2, h * 2, s, w, h, size);
    if (ink.empty())
        return;
    canvas.text(s, w + cx - (ink.x0 + ink.x1) / 2, h + cy - (ink.y0 + ink.y1) / 2, size, 1e6f, c);
}

// A numbered-notation glyph: the degree on a small plate left of the string,
// a sharp before it, octave dots above (high) or below (low).
void drawGlyph(Canvas& canvas, const Picture& p) {
    const GlyphText g = glyphText(p.caption);
    const bool tip = p.name.find("_ipad") != std::string::npos;
    const Rgb ink = rgb(p.colour);
    const Rgb plate = tip ? Rgb{255, 209, 102} : Rgb{250, 243, 226};
    const float cx = canvas.width() / 2.0f, cy = canvas.height() / 2.0f;
    const float right = cx + kGlyphToString - kPlateClearOfString;
    const float left = right - (g.sharp ? kSharpPlateWidth : kPlateWidth);
    const float top = cy - kPlateAbove;
    const Box digit{g.sharp ? left + 15 : left + 3, top + kDigitTop, right - 3,
                    top + kDigitTop + kDigitHeight};
    const int dots = std::abs(g.octave);
    const float dotsReach = dots * kDotStep + 1;
    const float plateTop = g.octave > 0 ? digit.y0 - dotsReach - 2 : top;
    const float plateBottom = digit.y1 + (g.octave < 0 ? dotsReach + 2 : 3);
    canvas.roundedRect(left, plateTop, right, plateBottom, 5, shade(ink, 0.9f));
    canvas.roundedRect(left + 1.5f, plateTop + 1.5f, right - 1.5f, plateBottom - 1.5f, 3.5f, plate);
    inkText(canvas, std::string(1, g.degree), digit, ink);
    if (g.sharp)
        inkText(canvas, "#", {left + 3, digit.y0, left + 14, digit.y0 + 13}, ink);
    const float dotX = (digit.x0 + digit.x1) / 2;
    for (int i = 0; i < dots; ++i) {
        float y = g.octave > 0 ? digit.y0 - 3.5f - i * kDotStep : digit.y1 + 3.5f + i * kDotStep;
        canvas.disc(dotX, y, kDotRadius, ink);
    }
}

// Signed distance to a rounded rectangle's edge, negative inside.
float roundedRectDistance(float px, float py, Box r, float radius) {
    float qx = std::max(r.x0 + radius - px, px - (r.x1 - radius));
    float qy = std::max(r.y0 + radius - py, py - (r.y1 - radius));
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           radius;
}

// "spark_ipad1.png", tinted gray (166) by the scene: a lit cross on the
// string, as high as a fret's segment and as wide as its touch area. A tint
// can only darken, so the light is cyan in a white rim, which nothing on the
// dark neck shows. The cross keeps the glyph column left of the string clear
// near the fret bars, where the expected note's plate (at the bar below) and
// the plate of the note above (at the bar above) sit.
void drawPressSpark(Canvas& canvas, Rgb cyan) {
    const float w = canvas.width(), h = canvas.height(), cy = h / 2;
    const float x = w / 2 + kSparkToString;
    // Two units clear of the plates, which end 11 left of the string and, with
    // a dot below the digit, 30.5 below the bar above.
    const float stemHalf = kPlateClearOfString - 2;
    const float armHalf = w - x - 1, armHeight = 12;
    const Box stem{x - stemHalf, cy - 43, x + stemHalf, cy + 43};
    const Box arms{x - armHalf, cy - armHeight, x + armHalf, cy + armHeight};
    auto distance = [=](float px, float py) {
        float a = roundedRectDistance(px, py, stem, stemHalf);
        float b = roundedRectDistance(px, py, arms, armHeight);
        // A smooth union rounds the inner corners.
        const float k = 5;
        float t = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
        return b + (a - b) * t - k * t * (1 - t);
    };
    for (int y = 0; y < canvas.height(); ++y) {
        for (int px = 0; px < canvas.width(); ++px) {
            float d = distance(px + 0.5f, y + 0.5f);
            // Layers by their depth below the edge.
            auto inside = [d](float depth) { return std::clamp(0.5f - d - depth, 0.0f, 1.0f); };
            canvas.blend(px, y, kDark, inside(0));
            canvas.blend(px, y, kLight, inside(1.5f));
            canvas.blend(px, y, cyan, inside(4));
        }
    }
    canvas.roundedRect(x - 2.5f, stem.y0 + 7, x + 2.5f, stem.y1 - 7, 2.5f, kLight);
    canvas.roundedRect(arms.x0 + 7, cy - 2.5f, arms.x1 - 7, cy + 2.5f, 2.5f, kLight);
}

// "spark_ipad.png": the ring that lights the wheel-finger badge; its middle
// stays clear so the badge's caption shows through.
void drawHalo(Canvas& canvas, Rgb c) {
    const float w = canvas.width(), h = canvas.height();
    const float cx = w / 2, cy = h / 2, outer = std::min(w, h) / 2;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float ring = 1 - std::abs(d - outer * 0.85f) / (outer * 0.15f);
            if (ring > 0)
                canvas.blend(x, y, c, std::min(1.0f, ring * 1.6f));
        }
    }
}

// "btn_skill_wheel.png": a round badge with the technique's name and a ring
// of ticks, read as the wheel-finger mark; the player holds it while playing,
// the demonstration lights it.
void drawWheel(Canvas& canvas, const Picture& p) {
    const Rgb c = rgb(p.colour);
    const float w = canvas.width(), h = canvas.height();
    const float cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    canvas.disc(cx, cy, r, shade(c, 0.6f));
    canvas.disc(cx, cy, r - 2, c);
    canvas.disc(cx, cy, r * 0.68f, shade(c, 0.78f));
    for (int i = 0; i < 16; ++i) {
        float a = i * 3.14159265f / 8;
        Point from{cx + std::cos(a) * r * 0.76f, cy + std::sin(a) * r * 0.76f};
        Point to{cx + std::cos(a) * r * 0.9f, cy + std::sin(a) * r * 0.9f};
        canvas.stroke({from, to}, 3, Rgb{250, 246, 238});
    }
    inkText(canvas, p.caption, {cx - r * 0.5f, cy - r * 0.2f, cx + r * 0.5f, cy + r * 0.2f},
            Rgb{250, 246, 238});
}

}  // namespace

std::vector<float> mainFretRows() {
    // Segment 1 begins 66 below the top; segments 1, 2 are 99 high, 3 to 11 90.2.
    return rowsAfter(66, {{2, 99}, {9, 90.2f}});
}

std::vector<float> halfFretRows() {
    // Segment 1 begins 10.5 below the top; then 5 of 24, one of 36, 5 of 28 and
    // 17 of 22 up to the last fret.
    return rowsAfter(10.5f, {{5, 24}, {1, 36}, {5, 28}, {17, 22}});
}

bool drawPipaArt(Canvas& canvas, const Picture& p) {
    switch (p.art) {
        case Art::MainBody:
            drawMainBody(canvas);
            return true;
        case Art::MainNeckTop:
            drawMainNeckTop(canvas);
            return true;
        case Art::MainNeckFoot:
            drawMainNeckFoot(canvas);
            return true;
        case Art::HalfBody:
            drawHalfBody(canvas);
            return true;
        case Art::HalfNeckTop:
            drawHalfNeckTop(canvas);
            return true;
        case Art::Cap:
            drawCap(canvas, rgb(p.colour));
            return true;
        case Art::Glyph:
            drawGlyph(canvas, p);
            return true;
        case Art::PressSpark:
            drawPressSpark(canvas, rgb(p.colour));
            return true;
        case Art::Halo:
            drawHalo(canvas, rgb(p.colour));
            return true;
        case Art::Wheel:
            drawWheel(canvas, p);
            return true;
        default:
            return false;
    }
}

}  // namespace pipa::assets
