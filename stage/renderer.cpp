#include "stage/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stage/director.h"
#include "stage/node.h"
#include "stage/texture.h"

namespace stage {

namespace {
constexpr int kMaxFrameSide = 8192;

int clampToInt(double v, int lo, int hi) {
    if (!(v >= lo))
        return lo;  // also NaN
    if (v > hi)
        return hi;
    return static_cast<int>(v);
}

bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

bool finite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

inline uint8_t mul255(unsigned x, unsigned y) {
    return static_cast<uint8_t>((x * y + 127) / 255);
}
}  // namespace

Renderer::Renderer(int width, int height, const AffineTransform& toPixels)
    : width_(std::clamp(width, 1, kMaxFrameSide)),
      height_(std::clamp(height, 1, kMaxFrameSide)),
      root_(toPixels),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {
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
        std::memcpy(pixels_.data() + filled, pixels_.data(),
                    std::min(filled, pixels_.size() - filled));
    }
}

void Renderer::render(Node* root) {
    if (root != nullptr)
        root->visit(*this, root_, 255);
}

bool Renderer::pixelBounds(const Rect& destination, const AffineTransform& transform, int& x0,
                           int& y0, int& x1, int& y1) const {
    if (!finite(transform) || !finite(destination))
        return false;
    if (destination.size.width <= 0 || destination.size.height <= 0)
        return false;
    Rect box = transform.applyToRect(destination);
    const Clip& clip = currentClip();
    x0 = clampToInt(std::floor(static_cast<double>(box.getMinX())), clip.x0, clip.x1);
    y0 = clampToInt(std::floor(static_cast<double>(box.getMinY())), clip.y0, clip.y1);
    x1 = clampToInt(std::ceil(static_cast<double>(box.getMaxX())), clip.x0, clip.x1);
    y1 = clampToInt(std::ceil(static_cast<double>(box.getMaxY())), clip.y0, clip.y1);
    return x0 < x1 && y0 < y1;
}

inline void Renderer::plot(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    size_t index = static_cast<size_t>(y) * width_ + x;
    if (stencilDepth_ > 0) {
        if (stencilThreshold_ >= 1.0f || a > stencilThreshold_ * 255.0f)
            stencil_[index] = 1;
        return;
    }
    if (a == 0)
        return;
    uint8_t* p = &pixels_[index * 4];
    if (a == 255) {
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        return;
    }
    unsigned keep = 255u - a;
    p[0] = static_cast<uint8_t>((r * a + p[0] * keep + 127) / 255);
    p[1] = static_cast<uint8_t>((g * a + p[1] * keep + 127) / 255);
    p[2] = static_cast<uint8_t>((b * a + p[2] * keep + 127) / 255);
    p[3] = static_cast<uint8_t>(a + (p[3] * keep + 127) / 255);
}

// Calls shade(u, v) for every allowed pixel whose centre lies in `destination`;
// u runs 0..1 from the left edge, v 0..1 from the top edge.
template <class Shade>
void Renderer::rasterise(const Rect& destination, const AffineTransform& transform, Shade&& shade) {
    int x0, y0, x1, y1;
    if (!pixelBounds(destination, transform, x0, y0, x1, y1))
        return;
    AffineTransform inv = transform.inverted();
    if (!finite(inv))
        return;
    const double left = destination.getMinX(), right = destination.getMaxX();
    const double bottom = destination.getMinY(), top = destination.getMaxY();
    const double invW = 1.0 / destination.size.width, invH = 1.0 / destination.size.height;
    const std::vector<uint8_t>* mask = stencilDepth_ > 0 ? nullptr : currentClip().mask.get();
    auto inside = [&](double lx, double ly) {
        return lx >= left && lx < right && ly > bottom && ly <= top;
    };
    const bool axisAligned = inv.b == 0 && inv.c == 0;
    for (int y = y0; y < y1; ++y) {
        double py = y + 0.5;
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
        for (int x = x0; x < x1; ++x, lx += inv.a, ly += inv.b) {
            if (!inside(lx, ly))
                continue;
            if (maskRow != nullptr && maskRow[x] == 0)
                continue;
            shade(x, y, (lx - left) * invW, (top - ly) * invH);
        }
    }
}

void Renderer::drawTexture(const Texture2D& texture, const Rect& source, const Rect& destination,
                           const AffineTransform& transform, const Color4B& tint) {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (tw <= 0 || th <= 0 || !finite(source))
        return;
    if (source.size.width <= 0 || source.size.height <= 0)
        return;
    const uint8_t* texels = texture.getPixels().data();
    const double sx = source.origin.x, sy = source.origin.y;
    const double sw = source.size.width, sh = source.size.height;
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    const double maxX = tw - 1, maxY = th - 1;
    double lastV = -1;
    const uint8_t* row = texels;
    rasterise(destination, transform, [&](int x, int y, double u, double v) {
        // Texels outside the picture repeat its edge.
        if (v != lastV) {
            lastV = v;
            row = texels +
                  static_cast<size_t>(std::clamp(std::floor(sy + v * sh), 0.0, maxY)) * tw * 4;
        }
        const uint8_t* t =
            row + static_cast<size_t>(std::clamp(std::floor(sx + u * sw), 0.0, maxX)) * 4;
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
    if (color.a == 0 && stencilDepth_ == 0)
        return;
    rasterise(destination, transform, [&](int x, int y, double, double) {
        plot(x, y, color.r, color.g, color.b, color.a);
    });
}

void Renderer::drawAlphaMask(const uint8_t* mask, int maskWidth, int maskHeight,
                             const Rect& destination, const AffineTransform& transform,
                             const Color4B& color) {
    if (mask == nullptr || maskWidth <= 0 || maskHeight <= 0)
        return;
    if (color.a == 0 && stencilDepth_ == 0)
        return;
    rasterise(destination, transform, [&](int x, int y, double u, double v) {
        int mx = clampToInt(std::floor(u * maskWidth), 0, maskWidth - 1);
        int my = clampToInt(std::floor(v * maskHeight), 0, maskHeight - 1);
        uint8_t coverage = mask[static_cast<size_t>(my) * maskWidth + mx];
        if (coverage != 0)
            plot(x, y, color.r, color.g, color.b, mul255(coverage, color.a));
    });
}

void Renderer::pushClipRect(const Rect& rect, const AffineTransform& transform) {
    Clip clip = currentClip();
    int x0, y0, x1, y1;
    if (pixelBounds(rect, transform, x0, y0, x1, y1)) {
        // Pixels whose centres lie inside the rectangle's bounds.
        Rect box = transform.applyToRect(rect);
        clip.x0 = std::max(clip.x0, clampToInt(std::ceil(box.getMinX() - 0.5), 0, width_));
        clip.y0 = std::max(clip.y0, clampToInt(std::ceil(box.getMinY() - 0.5), 0, height_));
        clip.x1 = std::min(clip.x1, clampToInt(std::ceil(box.getMaxX() - 0.5), 0, width_));
        clip.y1 = std::min(clip.y1, clampToInt(std::ceil(box.getMaxY() - 0.5), 0, height_));
    } else {
        clip.x1 = clip.x0;
        clip.y1 = clip.y0;
    }
    clips_.push_back(clip);
}

void Renderer::beginStencil(float alphaThreshold) {
    if (stencilDepth_++ > 0)
        return;  // a stencil inside a stencil only adds to its marks
    stencilThreshold_ = std::isfinite(alphaThreshold) ? alphaThreshold : 1.0f;
    stencil_.assign(static_cast<size_t>(width_) * height_, 0);
}

void Renderer::endStencil(bool inverted) {
    if (stencilDepth_ == 0)
        return;
    if (--stencilDepth_ > 0) {
        clips_.push_back(currentClip());  // keeps push and pop balanced
        return;
    }
    const Clip& parent = currentClip();
    auto mask = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width_) * height_, 0);
    for (int y = parent.y0; y < parent.y1; ++y) {
        size_t row = static_cast<size_t>(y) * width_;
        for (int x = parent.x0; x < parent.x1; ++x) {
            bool allowed = parent.mask == nullptr || (*parent.mask)[row + x] != 0;
            bool marked = stencil_[row + x] != 0;
            (*mask)[row + x] = allowed && (marked != inverted) ? 1 : 0;
        }
    }
    Clip clip{parent.x0, parent.y0, parent.x1, parent.y1, std::move(mask)};
    clips_.push_back(std::move(clip));
    std::vector<uint8_t>().swap(stencil_);
}

void Renderer::popClip() {
    if (clips_.size() > 1)
        clips_.pop_back();
}

}  // namespace stage
