/*
 * Draws textures, solid rectangles and coverage masks by working back from frame pixels to node
 * space. Each draw asks cover() for a pixel box inside the current clip and for the inverse
 * transform. Unturned rectangles then go row by row through columnRun(), rowV() and the
 * render_rows helpers; turned ones, and draws in a stencil pass, go pixel by pixel through
 * rasterise() and plot(). Shrinking textures are averaged in drawShrunkTexture() first.
 * pushClipRect() and each matched endStencil() add one clip for popClip() to remove. Scratch
 * vectors are members reused by every draw, so draws on one renderer must not overlap.
 */
#include "stage/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stage/director.h"
#include "stage/node.h"
#include "stage/render_rows.h"
#include "stage/texture.h"

namespace stage {

namespace {
// Caps the frame at 8192 * 8192 * 4 = 268,435,456 bytes, however large a size is asked for.
constexpr int kMaxFrameSide = 8192;

// Compares before it converts, because casting a double outside int's range is undefined. Expects
// lo <= hi.
int clampToInt(double v, int lo, int hi) {
    if (!(v >= lo))
        return lo;  // also NaN
    if (v > hi)
        return hi;
    return static_cast<int>(v);
}

// A single NaN or infinity would spread through every product of a draw, so all six numbers have
// to pass.
bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

bool finite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

using render_rows::mul255;
}  // namespace

// The frame's byte count is computed from the clamped width_ and height_, not from the arguments,
// so both must stay declared before pixels_ in the class. A width of 0 becomes 1, which means the
// frame is created with at least one pixel.
Renderer::Renderer(int width, int height, const AffineTransform& toPixels)
    : width_(std::clamp(width, 1, kMaxFrameSide)),
      height_(std::clamp(height, 1, kMaxFrameSide)),
      root_(toPixels),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {
    // The bottom clip is the whole frame. Later clips only narrow it, and this is what keeps pixel
    // indices in range, since plot() does no bounds check.
    clips_.push_back(Clip{0, 0, width_, height_, nullptr});
}

Renderer Renderer::forDirector() {
    Director* director = Director::getInstance();
    const Size& frame = director->getFrameSize();
    int w = clampToInt(std::round(frame.width), 1, kMaxFrameSide);
    int h = clampToInt(std::round(frame.height), 1, kMaxFrameSide);
    float s = director->getScale();
    const Vec2& origin = director->getVisibleOrigin();
    AffineTransform t;
    // Node y runs up and frame y runs down, hence the minus. With h = 600, s = 2 and origin.y =
    // 10, ty is 620: y = 10 lands at 620 - 20 = 600, the bottom edge, and y = 310 lands at 620 -
    // 620 = 0, the top edge.
    t.a = s;
    t.d = -s;
    t.tx = -origin.x * s;
    t.ty = static_cast<float>(h) + origin.y * s;
    return Renderer(w, h, t);
}

AffineTransform Renderer::flipY(int height) {
    AffineTransform t;
    t.d = -1;
    t.ty = static_cast<float>(height);
    return t;
}

Color4B Renderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color4B(0, 0, 0, 0);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

void Renderer::clear(const Color4B& color) {
    const uint8_t first[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(pixels_.data(), first, 4);
    // Doubling copies fill the frame in a few large moves.
    for (size_t filled = 4; filled < pixels_.size(); filled *= 2) {
        // A copy is never longer than the part already filled, so source and target do not
        // overlap. For a frame of 12 bytes the copies are 4 bytes, then min(8, 4) = 4.
        std::memcpy(pixels_.data() + filled, pixels_.data(),
                    std::min(filled, pixels_.size() - filled));
    }
}

// Draws over whatever the frame already holds; clear() is a separate call. A null root draws
// nothing.
void Renderer::render(Node* root) {
    if (root != nullptr)
        root->visit(*this, root_, 255);
}

// Gives a generous box: an edge pixel touched only in part is included, and the centre test made
// later decides about it. A box from 2.3 to 4.6 gives x0 = 2 and x1 = 5. The outputs are left
// unset when the early checks fail, so callers must look at the result first.
bool Renderer::pixelBounds(const Rect& destination, const AffineTransform& transform, int& x0,
                           int& y0, int& x1, int& y1) const {
    if (!finite(transform) || !finite(destination))
        return false;
    if (destination.size.width <= 0 || destination.size.height <= 0)
        return false;
    Rect box = transform.applyToRect(destination);
    const Clip& clip = currentClip();
    // Clamping to the clip, not to the frame, makes x0 equal x1 when the box misses the clip or
    // the clip is empty, and the final comparison then reports nothing to draw.
    x0 = clampToInt(std::floor(static_cast<double>(box.getMinX())), clip.x0, clip.x1);
    y0 = clampToInt(std::floor(static_cast<double>(box.getMinY())), clip.y0, clip.y1);
    x1 = clampToInt(std::ceil(static_cast<double>(box.getMaxX())), clip.x0, clip.x1);
    y1 = clampToInt(std::ceil(static_cast<double>(box.getMaxY())), clip.y0, clip.y1);
    return x0 < x1 && y0 < y1;
}

inline void Renderer::plot(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    size_t index = static_cast<size_t>(y) * width_ + x;
    if (stencilDepth_ > 0) {
        // The comparison is strict: with a threshold of 0.5 the limit is 127.5, so alpha 128 marks
        // and 127 does not. At a threshold of 0 a fully transparent pixel leaves no mark.
        if (stencilThreshold_ >= 1.0f || a > stencilThreshold_ * 255.0f)
            stencil_[index] = 1;
        return;
    }
    render_rows::blend(&pixels_[index * 4], r, g, b, a);
}

// Fills c only as far as it gets, so c is usable only after a true result. The divisions for invW
// and invH rely on pixelBounds() having turned away sizes of zero or less.
inline bool Renderer::cover(const Rect& destination, const AffineTransform& transform,
                            Cover& c) const {
    if (!pixelBounds(destination, transform, c.x0, c.y0, c.x1, c.y1))
        return false;
    c.inv = transform.inverted();
    // The pixel loops step through node space with these numbers, so a transform without a finite
    // inverse draws nothing.
    if (!finite(c.inv))
        return false;
    c.left = destination.getMinX(), c.right = destination.getMaxX();
    c.bottom = destination.getMinY(), c.top = destination.getMaxY();
    c.invW = 1.0 / destination.size.width, c.invH = 1.0 / destination.size.height;
    return true;
}

// Calls shade(x, y, u, v) for every allowed pixel whose centre lies in the
// destination; u runs 0..1 from the left edge, v 0..1 from the top edge.
template <class Shade>
void Renderer::rasterise(const Cover& c, Shade&& shade) {
    const AffineTransform& inv = c.inv;
    const int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    const double left = c.left, right = c.right, bottom = c.bottom, top = c.top;
    const double invW = c.invW, invH = c.invH;
    // A stencil pass ignores the clip's mask here, because endStencil() combines that mask with
    // the marks afterwards.
    const std::vector<uint8_t>* mask = stencilDepth_ > 0 ? nullptr : currentClip().mask.get();
    // Left and top edges count as inside, right and bottom do not, so two rectangles sharing an
    // edge never both claim a pixel centre lying on it. The top is the included end because v is
    // measured down from it.
    auto inside = [&](double lx, double ly) {
        return lx >= left && lx < right && ly > bottom && ly <= top;
    };
    const bool axisAligned = inv.b == 0 && inv.c == 0;
    for (int y = y0; y < y1; ++y) {
        double py = y + 0.5;
        // The node-space position of the centre of the row's first pixel; the 0.5 moves from a
        // pixel's corner to its centre. It is worked out anew for each row, so rounding from the
        // additions in the turned case does not build up down the frame.
        double lx0 = inv.a * (x0 + 0.5) + inv.c * py + inv.tx;
        double ly0 = inv.b * (x0 + 0.5) + inv.d * py + inv.ty;
        const uint8_t* maskRow =
            mask != nullptr ? mask->data() + static_cast<size_t>(y) * width_ : nullptr;
        int xs = x0, xe = x1;
        if (axisAligned) {
            // One row of an unrotated rectangle is one run of pixels: find its
            // ends once instead of testing every pixel.
            if (!(ly0 > bottom && ly0 <= top))
                continue;
            while (xs < xe && !inside(lx0 + inv.a * (xs - x0), ly0)) ++xs;
            while (xe > xs && !inside(lx0 + inv.a * (xe - 1 - x0), ly0)) --xe;
            double v = (top - ly0) * invH;
            for (int x = xs; x < xe; ++x) {
                if (maskRow != nullptr && maskRow[x] == 0)
                    continue;
                shade(x, y, (lx0 + inv.a * (x - x0) - left) * invW, v);
            }
            continue;
        }
        double lx = lx0, ly = ly0;
        // One pixel to the right moves the node-space point by (inv.a, inv.b), so the inverse need
        // not be applied in full at each pixel.
        for (int x = x0; x < x1; ++x, lx += inv.a, ly += inv.b) {
            if (!inside(lx, ly))
                continue;
            if (maskRow != nullptr && maskRow[x] == 0)
                continue;
            shade(x, y, (lx - left) * invW, (top - ly) * invH);
        }
    }
}

// The same arithmetic as the general path's, done once per draw instead of
// once per row: inv.c is zero, so a row's start does not depend on the row.
inline bool Renderer::columnRun(const Cover& c, int& xs, int& xe, double& lx0) const {
    // Trims from both ends with the centre test used by rasterise(), which also works for a
    // mirrored draw, where inv.a is negative and lx falls as x grows. The order and grouping of
    // the terms must stay as they are there: another rounding could move an end by one pixel and
    // break the byte-for-byte match.
    const AffineTransform& inv = c.inv;
    lx0 = inv.a * (c.x0 + 0.5) + inv.c * (c.y0 + 0.5) + inv.tx;
    auto inside = [&](double lx) { return lx >= c.left && lx < c.right; };
    xs = c.x0, xe = c.x1;
    while (xs < xe && !inside(lx0 + inv.a * (xs - c.x0))) ++xs;
    while (xe > xs && !inside(lx0 + inv.a * (xe - 1 - c.x0))) --xe;
    return xs < xe;
}

// Mirrors the row test and the v of the axis-aligned branch in rasterise(), so a change to either
// belongs in both. v is left unset when the row is not covered.
inline bool Renderer::rowV(const Cover& c, int y, double& v) const {
    const AffineTransform& inv = c.inv;
    double py = y + 0.5;
    double ly0 = inv.b * (c.x0 + 0.5) + inv.d * py + inv.ty;
    if (!(ly0 > c.bottom && ly0 <= c.top))
        return false;
    v = (c.top - ly0) * c.invH;
    return true;
}

void Renderer::drawTexture(const Texture2D& texture, const Rect& source, const Rect& destination,
                           const AffineTransform& transform, const Color4B& tint) {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (tw <= 0 || th <= 0 || !finite(source))
        return;
    if (source.size.width <= 0 || source.size.height <= 0)
        return;
    Cover c;
    if (!cover(destination, transform, c))
        return;
    const double sx = source.origin.x, sy = source.origin.y;
    const double sw = source.size.width, sh = source.size.height;
    // Texels per frame pixel along the picture's x and y: how fast u and v
    // change from pixel to pixel, the same for every pixel of an affine draw.
    const double footU = sw * c.invW * std::hypot(c.inv.a, c.inv.c);
    const double footV = sh * c.invH * std::hypot(c.inv.b, c.inv.d);
    // A source 200 texels wide over a destination 50 units wide, at one pixel per unit, gives
    // footU = 200 / 50 * 1 = 4 texels per pixel. If either direction shrinks, both go through the
    // filter.
    if (shrinkFiltering_ && (area_filter::shrinks(footU) || area_filter::shrinks(footV))) {
        drawShrunkTexture(texture, source, c, footU, footV, tint);
        return;
    }
    const uint8_t* texels = texture.getPixels().data();
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const double maxX = tw - 1, maxY = th - 1;
    // Texels outside the picture repeat its edge.
    auto textureRow = [&](double v) {
        return texels +
               static_cast<size_t>(std::clamp(std::floor(sy + v * sh), 0.0, maxY)) * tw * 4;
    };
    auto textureColumn = [&](double u) {
        // The limit is the picture's last column and not the end of `source`, so a source reaching
        // past the picture is allowed.
        return static_cast<size_t>(std::clamp(std::floor(sx + u * sw), 0.0, maxX));
    };
    if (byRows(c)) {
        int xs, xe;
        double lx0;
        if (!columnRun(c, xs, xe, lx0))
            return;
        // Every row takes the same texel columns; an unscaled picture's are
        // consecutive, so its rows are stretches of texels.
        const int count = xe - xs;
        // columns_ is scratch space shared with drawAlphaMask(). It holds whatever the last draw
        // left, so it is refilled before use.
        columns_.resize(static_cast<size_t>(count));
        bool consecutive = true;
        for (int i = 0; i < count; ++i) {
            columns_[i] = static_cast<uint32_t>(textureColumn(columnU(c, lx0, xs + i)));
            // Columns 5, 6, 7 are consecutive and can be read as one stretch. An enlarged
            // picture's 5, 5, 6, a mirrored one's 7, 6, 5, or a run held at the picture's edge
            // such as 8, 9, 9 must be gathered through the list.
            consecutive = consecutive && columns_[i] == columns_[0] + static_cast<uint32_t>(i);
        }
        for (int y = c.y0; y < c.y1; ++y) {
            double v;
            if (!rowV(c, y, v))
                continue;
            const uint8_t* row = textureRow(v);
            uint8_t* p = frameAt(xs, y);
            // Null when the current clip has no mask, in which case the whole run may be painted.
            const uint8_t* allowed = allowedAt(xs, y);
            const render_rows::Stretch stretch{row + static_cast<size_t>(columns_[0]) * 4};
            const render_rows::Gather gather{row, columns_.data()};
            if (plain && consecutive)
                render_rows::copyTexels(p, count, allowed, stretch, texture.isOpaque());
            else if (plain)
                render_rows::copyTexels(p, count, allowed, gather, texture.isOpaque());
            else if (consecutive)
                render_rows::tintTexels(p, count, allowed, stretch, tint.r, tint.g, tint.b, tint.a);
            else
                render_rows::tintTexels(p, count, allowed, gather, tint.r, tint.g, tint.b, tint.a);
        }
        return;
    }
    // A covered pixel's v is never below 0, so -1 makes the first pixel look up its row. In an
    // unturned draw v stays the same along a row, and the lookup then happens once per row.
    double lastV = -1;
    const uint8_t* row = texels;
    rasterise(c, [&](int x, int y, double u, double v) {
        if (v != lastV) {
            lastV = v;
            row = textureRow(v);
        }
        const uint8_t* t = row + textureColumn(u) * 4;
        if (plain) {
            plot(x, y, t[0], t[1], t[2], t[3]);
        } else {
            plot(x, y, mul255(t[0], tint.r), mul255(t[1], tint.g), mul255(t[2], tint.b),
                 mul255(t[3], tint.a));
        }
    });
}

// Splits the average in two: texels are first summed across the columns under each pixel, then
// those sums are weighted over the rows. Frame rows whose boxes overlap can therefore share the
// column sums. Relies on drawTexture() having checked the sizes and filled c.
void Renderer::drawShrunkTexture(const Texture2D& texture, const Rect& source, const Cover& c,
                                 double footU, double footV, const Color4B& tint) {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    const uint8_t* texels = texture.getPixels().data();
    const size_t rowBytes = static_cast<size_t>(tw) * 4;
    const bool opaque = texture.isOpaque();
    const double sx = source.origin.x, sy = source.origin.y;
    const double sw = source.size.width, sh = source.size.height;
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    // Appends without clearing, unlike rowTaps below: the row-by-row path gathers the taps of a
    // whole run in one list, while the general path clears the list itself before each pixel.
    auto columnTaps = [&](double u) {
        area_filter::appendTaps(sx + u * sw, footU, sx, sx + sw, tw, columnTaps_);
    };
    auto rowTaps = [&](double v) {
        rowTaps_.clear();
        area_filter::appendTaps(sy + v * sh, footV, sy, sy + sh, th, rowTaps_);
    };
    if (byRows(c)) {
        int xs, xe;
        double lx0;
        if (!columnRun(c, xs, xe, lx0))
            return;
        // Every row takes the same columns' taps: found once per draw.
        const int count = xe - xs;
        const size_t values = static_cast<size_t>(count) * 4;
        columnTaps_.clear();
        columnTapStart_.resize(static_cast<size_t>(count) + 1);
        for (int i = 0; i < count; ++i) {
            columnTapStart_[i] = static_cast<uint32_t>(columnTaps_.size());
            columnTaps(columnU(c, lx0, xs + i));
        }
        // The extra last entry closes the last pixel's range. Pixels with 3, 4 and 3 taps give
        // starts of 0, 3, 7 and 10.
        columnTapStart_[count] = static_cast<uint32_t>(columnTaps_.size());
        // The means are a row of texels, drawn as an unscaled one.
        auto drawRow = [&](int y, const uint8_t* means) {
            uint8_t* p = frameAt(xs, y);
            const uint8_t* allowed = allowedAt(xs, y);
            const render_rows::Stretch row{means};
            if (plain)
                render_rows::copyTexels(p, count, allowed, row, opaque);
            else
                render_rows::tintTexels(p, count, allowed, row, tint.r, tint.g, tint.b, tint.a);
        };
        // A picture row's column sums serve every frame row whose box covers
        // it: kept by row number modulo the slots, enough for one box's rows.
        constexpr size_t kMaxSlots = 16;
        // With footV = 3.2 there are 4 + 2 = 6 slots, and a box covers at most 5 rows. Rows 10 to
        // 14 then fall into slots 4, 5, 0, 1 and 2, so no row overwrites another that the same
        // mean still needs.
        const size_t slots = std::min(static_cast<size_t>(std::ceil(footV)) + 2, kMaxSlots);
        if (summedRows_.size() < slots)
            summedRows_.resize(slots);
        for (size_t k = 0; k < slots; ++k) {
            // Sums left by an earlier draw may belong to another texture or another run, so every
            // slot in use is marked as holding no row.
            summedRows_[k].texel = UINT32_MAX;
            summedRows_[k].sums.resize(values);
        }
        const area_filter::Tap* taps = columnTaps_.data();
        const uint32_t* starts = columnTapStart_.data();
        means_.resize(values);
        // A box of footV texels covers at most ceil(footV) + 1 rows.
        const size_t maxRowTaps = static_cast<size_t>(std::ceil(std::max(footV, 1.0))) + 1;
        // The tint is not part of what is looked up, because the kept means are untinted and
        // drawRow applies the tint afterwards.
        ShrinkCache::Picture* kept =
            shrinkCache_ == nullptr
                ? nullptr
                : shrinkCache_->picture(texture.serial(), columnTaps_, columnTapStart_, c.y0, c.y1,
                                        maxRowTaps);
        for (int y = c.y0; y < c.y1; ++y) {
            double v;
            if (!rowV(c, y, v))
                continue;
            rowTaps(v);
            const size_t rowCount = rowTaps_.size();
            // A kept row skips the summing altogether. The slots stay valid across such gaps,
            // since each one records which picture row it holds.
            const uint8_t* ready =
                kept != nullptr ? kept->find(y, rowTaps_.data(), rowCount) : nullptr;
            if (ready != nullptr) {
                drawRow(y, ready);
                continue;
            }
            // When the cache offers a buffer, the means are written straight into it and drawn
            // from there; otherwise means_ serves as the buffer for this row only.
            uint8_t* means = kept != nullptr ? kept->keep(y, rowTaps_.data(), rowCount) : nullptr;
            if (means == nullptr)
                means = means_.data();
            // Being below slots, which is at most kMaxSlots, also keeps the two fixed arrays
            // within bounds.
            if (rowCount < slots) {
                const uint32_t* sums[kMaxSlots];
                uint64_t weights[kMaxSlots];
                for (size_t k = 0; k < rowCount; ++k) {
                    const area_filter::Tap& row = rowTaps_[k];
                    SummedRow& summed = summedRows_[row.texel % slots];
                    // Summed only if the slot holds another row. If one box covers rows 10 to 12
                    // and the next 12 to 14, row 12 is reused.
                    if (summed.texel != row.texel) {
                        summed.texel = row.texel;
                        area_filter::sumRow(texels + row.texel * rowBytes, taps, starts,
                                            static_cast<size_t>(count), opaque, summed.sums.data());
                    }
                    sums[k] = summed.sums.data();
                    weights[k] = row.weight;
                }
                if (opaque)
                    area_filter::meanOfRows<true>(sums, weights, rowCount, count, means);
                else
                    area_filter::meanOfRows<false>(sums, weights, rowCount, count, means);
            } else {
                // A box taller than the slots hold: pixel by pixel.
                for (int i = 0; i < count; ++i) {
                    // starts[i] and starts[i + 1] pick pixel i's own taps out of the shared list.
                    area_filter::average(texels, rowBytes, rowTaps_.data(), rowCount,
                                         taps + starts[i], starts[i + 1] - starts[i], opaque,
                                         means + static_cast<size_t>(i) * 4);
                }
            }
            drawRow(y, means);
        }
        return;
    }
    double lastV = -1;
    rasterise(c, [&](int x, int y, double u, double v) {
        if (v != lastV) {
            lastV = v;
            rowTaps(v);
        }
        // Here the list holds a single pixel's taps, so it has to be emptied each time or the
        // average would take in the previous pixels' columns.
        columnTaps_.clear();
        columnTaps(u);
        uint8_t t[4];
        area_filter::average(texels, rowBytes, rowTaps_.data(), rowTaps_.size(), columnTaps_.data(),
                             columnTaps_.size(), opaque, t);
        if (plain) {
            plot(x, y, t[0], t[1], t[2], t[3]);
        } else {
            plot(x, y, mul255(t[0], tint.r), mul255(t[1], tint.g), mul255(t[2], tint.b),
                 mul255(t[3], tint.a));
        }
    });
}

void Renderer::fillRect(const Rect& destination, const AffineTransform& transform,
                        const Color4B& color) {
    // Full transparency changes nothing in the frame, but in a stencil pass with a threshold of 1
    // it still leaves marks, so it may be skipped only outside one.
    if (color.a == 0 && stencilDepth_ == 0)
        return;
    Cover c;
    if (!cover(destination, transform, c))
        return;
    if (byRows(c)) {
        int xs, xe;
        double lx0;
        if (!columnRun(c, xs, xe, lx0))
            return;
        for (int y = c.y0; y < c.y1; ++y) {
            double v;
            if (rowV(c, y, v)) {
                render_rows::fill(frameAt(xs, y), xe - xs, allowedAt(xs, y), color.r, color.g,
                                  color.b, color.a);
            }
        }
        return;
    }
    rasterise(
        c, [&](int x, int y, double, double) { plot(x, y, color.r, color.g, color.b, color.a); });
}

void Renderer::drawAlphaMask(const uint8_t* mask, int maskWidth, int maskHeight,
                             const Rect& destination, const AffineTransform& transform,
                             const Color4B& color) {
    if (mask == nullptr || maskWidth <= 0 || maskHeight <= 0)
        return;
    if (color.a == 0 && stencilDepth_ == 0)
        return;
    Cover c;
    if (!cover(destination, transform, c))
        return;
    // Takes the nearest mask column without filtering, even when the mask is drawn smaller. With
    // maskWidth = 10, u = 0.37 gives column 3. The clamp guards against u rounding up to 1.
    auto maskColumn = [&](double u) {
        return clampToInt(std::floor(u * maskWidth), 0, maskWidth - 1);
    };
    auto maskRow = [&](double v) {
        return mask +
               static_cast<size_t>(clampToInt(std::floor(v * maskHeight), 0, maskHeight - 1)) *
                   maskWidth;
    };
    if (byRows(c)) {
        int xs, xe;
        double lx0;
        if (!columnRun(c, xs, xe, lx0))
            return;
        const int count = xe - xs;
        columns_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            columns_[i] = static_cast<uint32_t>(maskColumn(columnU(c, lx0, xs + i)));
        for (int y = c.y0; y < c.y1; ++y) {
            double v;
            if (rowV(c, y, v)) {
                render_rows::paintCoverage(frameAt(xs, y), count, allowedAt(xs, y), maskRow(v),
                                           columns_.data(), color.r, color.g, color.b, color.a);
            }
        }
        return;
    }
    rasterise(c, [&](int x, int y, double u, double v) {
        // Pixels without coverage never reach plot(), so even a stencil threshold of 1, which
        // accepts every alpha, marks only the painted shape and not its whole rectangle.
        uint8_t coverage = maskRow(v)[maskColumn(u)];
        if (coverage != 0)
            plot(x, y, color.r, color.g, color.b, mul255(coverage, color.a));
    });
}

void Renderer::pushClipRect(const Rect& rect, const AffineTransform& transform) {
    // Starts from a copy of the current clip, which carries over the parent's mask by sharing it,
    // so a rectangle pushed inside a stencil clip keeps that stencil's limits.
    Clip clip = currentClip();
    int x0, y0, x1, y1;
    if (pixelBounds(rect, transform, x0, y0, x1, y1)) {
        // Pixels whose centres lie inside the rectangle's bounds.
        Rect box = transform.applyToRect(rect);
        // ceil(edge - 0.5) is the first pixel whose centre is at or past the edge. A left edge of
        // 2.3 gives 2, as the centre 2.5 is inside; 2.6 gives 3. The same formula for the right
        // edge gives a half-open end: 4.5 gives 4, leaving out pixel 4.
        clip.x0 = std::max(clip.x0, clampToInt(std::ceil(box.getMinX() - 0.5), 0, width_));
        clip.y0 = std::max(clip.y0, clampToInt(std::ceil(box.getMinY() - 0.5), 0, height_));
        clip.x1 = std::min(clip.x1, clampToInt(std::ceil(box.getMaxX() - 0.5), 0, width_));
        clip.y1 = std::min(clip.y1, clampToInt(std::ceil(box.getMaxY() - 0.5), 0, height_));
    } else {
        // An empty clip is still pushed, so that the caller's popClip() removes this entry and not
        // its parent, and everything drawn until then is rejected by pixelBounds().
        clip.x1 = clip.x0;
        clip.y1 = clip.y0;
    }
    clips_.push_back(clip);
}

// Only the outermost call sets the threshold and clears the marks; a nested call's threshold is
// ignored. A threshold that is not finite counts as 1.
void Renderer::beginStencil(float alphaThreshold) {
    if (stencilDepth_++ > 0)
        return;  // a stencil inside a stencil only adds to its marks
    stencilThreshold_ = std::isfinite(alphaThreshold) ? alphaThreshold : 1.0f;
    stencil_.assign(static_cast<size_t>(width_) * height_, 0);
}

// A call without a matching beginStencil() pushes nothing, so it must not be followed by a
// popClip(). Clips pushed during the pass should be popped before this call, because the new mask
// is built from whichever clip is current.
void Renderer::endStencil(bool inverted) {
    if (stencilDepth_ == 0)
        return;
    if (--stencilDepth_ > 0) {
        clips_.push_back(currentClip());  // keeps push and pop balanced
        return;
    }
    const Clip& parent = currentClip();
    // Starts with every pixel forbidden, so those outside the parent's box stay so without being
    // visited, even when the stencil is inverted.
    auto mask = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width_) * height_, 0);
    for (int y = parent.y0; y < parent.y1; ++y) {
        size_t row = static_cast<size_t>(y) * width_;
        for (int x = parent.x0; x < parent.x1; ++x) {
            bool allowed = parent.mask == nullptr || (*parent.mask)[row + x] != 0;
            // Comparing marked with inverted picks the side to keep: with inverted true, an
            // unmarked pixel passes and a marked one does not. The parent's mask has to allow it
            // in both cases, so nested stencils intersect.
            bool marked = stencil_[row + x] != 0;
            (*mask)[row + x] = allowed && (marked != inverted) ? 1 : 0;
        }
    }
    // `parent` refers into clips_, and push_back may move that storage, so everything needed from
    // it is copied into the new clip first.
    Clip clip{parent.x0, parent.y0, parent.x1, parent.y1, std::move(mask)};
    clips_.push_back(std::move(clip));
    // Swapping with an empty vector gives the memory back, which clear() would not do; the next
    // beginStencil() allocates it again.
    std::vector<uint8_t>().swap(stencil_);
}

void Renderer::popClip() {
    // The frame-wide clip at the bottom is never removed, since currentClip() needs an entry to
    // return. Surplus calls therefore do nothing.
    if (clips_.size() > 1)
        clips_.pop_back();
}

}  // namespace stage
