// Draws the placeholder pictures of picture_catalog.h into an asset folder:
//   pipa_assetgen OUTPUT_DIR
// Each picture goes into its search-path subfolder; the output is the same on
// every run.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/label.h"
#include "stage/png_writer.h"
#include "stage/renderer.h"
#include "tools/assetgen/picture_catalog.h"

namespace {

using pipa::assets::Art;
using pipa::assets::Picture;

struct Rgb {
    float r, g, b;
};

Rgb rgb(uint32_t c) {
    return {float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)};
}
Rgb shade(Rgb c, float k) {
    return {std::clamp(c.r * k, 0.f, 255.f), std::clamp(c.g * k, 0.f, 255.f),
            std::clamp(c.b * k, 0.f, 255.f)};
}

// An RGBA picture drawn with anti-aliased shapes; y runs down from the top.
class Canvas {
public:
    Canvas(int w, int h) : renderer_(w, h, stage::Renderer::flipY(h)) {}
    int width() const { return renderer_.width(); }
    int height() const { return renderer_.height(); }

    // Coverage-weighted paint of one pixel.
    void blend(int x, int y, Rgb c, float alpha) {
        if (x < 0 || y < 0 || x >= width() || y >= height() || alpha <= 0)
            return;
        alpha = std::min(alpha, 1.0f);
        uint8_t* p = &renderer_.pixels()[(static_cast<size_t>(y) * width() + x) * 4];
        float da = p[3] / 255.0f;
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
    // A rounded rectangle given by its edges in pixels.
    void roundedRect(float x0, float y0, float x1, float y1, float radius, Rgb c, float alpha = 1) {
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // Signed distance to the edge (negative inside), so that a
                // square corner is as solid as a round one.
                float qx = std::max(x0 + radius - px, px - (x1 - radius));
                float qy = std::max(y0 + radius - py, py - (y1 - radius));
                float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
                float d = outside + std::min(std::max(qx, qy), 0.0f) - radius;
                if (px < x0 - 1 || px > x1 + 1 || py < y0 - 1 || py > y1 + 1)
                    continue;
                blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f) * alpha);
            }
        }
    }
    void disc(float cx, float cy, float radius, Rgb c, float alpha = 1) {
        roundedRect(cx - radius, cy - radius, cx + radius, cy + radius, radius, c, alpha);
    }
    void glow(float cx, float cy, float radius, Rgb c) {
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
                if (d < 1)
                    blend(x, y, c, (1 - d) * (1 - d));
            }
        }
    }
    // Text centred on (cx, cy), shrunk to fit `maxWidth`.
    void text(const std::string& s, float cx, float cy, float size, float maxWidth, Rgb c) {
        stage::Label* label = stage::Label::createWithSystemFont(s, "Sans", size);
        if (label == nullptr)
            return;
        if (label->getContentSize().width > maxWidth && label->getContentSize().width > 0) {
            label->setSystemFontSize(size * maxWidth / label->getContentSize().width);
        }
        label->setTextColor(stage::Color4B(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                           static_cast<uint8_t>(c.b), 255));
        label->setPosition(cx, height() - cy);
        renderer_.render(label);
        stage::AutoreleasePool::getInstance().drain();
    }
    const std::vector<uint8_t>& pixels() const { return renderer_.pixels(); }

private:
    stage::Renderer renderer_;
};

Rgb textColourOn(Rgb c) {
    float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return luma > 150 ? Rgb{40, 34, 30} : Rgb{250, 246, 238};
}

void drawGlyph(Canvas& canvas, const Picture& p) {
    pipa::assets::GlyphText g = pipa::assets::glyphText(p.caption);
    Rgb ink = rgb(p.colour);
    float w = canvas.width(), h = canvas.height();
    // Three octave dots and their gaps fit between the digit and the edge.
    float dotRadius = std::min(w * 0.057f, h * 0.033f);
    int dots = std::abs(g.octave);
    float digitSize = h * 0.55f;
    canvas.text(std::string(1, g.degree), w * 0.5f, h * 0.5f, digitSize, w * 0.9f, ink);
    if (g.sharp)
        canvas.text("#", w * 0.2f, h * 0.3f, h * 0.28f, w * 0.4f, ink);
    // Dots stack away from the digit: above for high octaves, below for low ones.
    for (int i = 0; i < dots; ++i) {
        float y = g.octave > 0 ? h * 0.2f - i * dotRadius * 2.3f : h * 0.8f + i * dotRadius * 2.3f;
        canvas.disc(w * 0.5f, y, dotRadius, ink);
    }
}

void drawPicture(Canvas& canvas, const Picture& p) {
    Rgb c = rgb(p.colour);
    float w = canvas.width(), h = canvas.height();
    float m = std::min(w, h);
    switch (p.art) {
        case Art::Background:
            canvas.roundedRect(0, 0, w, h, 0, c);
            canvas.roundedRect(0, 0, w, std::max(2.0f, m * 0.02f), 0, shade(c, 0.9f));
            break;
        case Art::Panel:
            canvas.roundedRect(0, 0, w, h, m * 0.12f, shade(c, 0.75f));
            canvas.roundedRect(3, 3, w - 3, h - 3, m * 0.12f - 3, c);
            if (!p.caption.empty())
                canvas.text(p.caption, w * 0.5f, h * 0.5f, m * 0.28f, w * 0.85f, textColourOn(c));
            break;
        case Art::Button:
            canvas.roundedRect(0, 0, w, h, m * 0.3f, shade(c, 0.7f));
            canvas.roundedRect(2, 2, w - 2, h - 3, m * 0.3f - 2, c);
            if (!p.caption.empty())
                canvas.text(p.caption, w * 0.5f, h * 0.5f, m * 0.42f, w * 0.82f, textColourOn(c));
            break;
        case Art::Icon:
            canvas.disc(w * 0.5f, h * 0.5f, m * 0.5f, shade(c, 0.7f));
            canvas.disc(w * 0.5f, h * 0.5f, m * 0.5f - 2, c);
            canvas.text(p.caption, w * 0.5f, h * 0.5f, m * 0.5f, m * 0.8f, textColourOn(c));
            break;
        case Art::String:
            canvas.roundedRect(w * 0.5f - 4, 0, w * 0.5f + 4, h, 0, shade(c, 0.6f));
            canvas.roundedRect(w * 0.5f - 2.5f, 0, w * 0.5f + 2.5f, h, 0, c);
            break;
        case Art::Cap:
            canvas.roundedRect(0, 0, w, h, h * 0.3f, c);
            break;
        case Art::Spark:
            canvas.glow(w * 0.5f, h * 0.5f, m * 0.5f, c);
            break;
        case Art::Glyph:
            drawGlyph(canvas, p);
            break;
        case Art::Frame:
            // The middle is cleared afterwards: a frame shows only its border.
            canvas.roundedRect(0, 0, w, h, std::max(6.0f, m * 0.2f), c);
            break;
    }
}

void clearMiddle(Canvas& canvas, std::vector<uint8_t>& pixels, float t) {
    int w = canvas.width(), h = canvas.height();
    int inset = static_cast<int>(t);
    for (int y = inset; y < h - inset; ++y) {
        for (int x = inset; x < w - inset; ++x)
            pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] = 0;
    }
}

bool makeDir(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0) {
                struct stat st;
                if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                    return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pipa_assetgen OUTPUT_DIR\n");
        return 2;
    }
    std::string root = argv[1];
    if (root.empty() || root.back() != '/')
        root += '/';
    for (const std::string& folder : pipa::assets::searchPathFolders()) {
        if (!makeDir(root + folder)) {
            std::fprintf(stderr, "pipa_assetgen: cannot make %s%s\n", root.c_str(), folder.c_str());
            return 1;
        }
    }
    int written = 0;
    for (const Picture& p : pipa::assets::pictureCatalog()) {
        Canvas canvas(p.width, p.height);
        drawPicture(canvas, p);
        std::vector<uint8_t> pixels = canvas.pixels();
        if (p.art == Art::Frame)
            clearMiddle(canvas, pixels, std::max(6.0f, std::min(p.width, p.height) * 0.2f));
        std::string path = root + p.folder + "/" + p.name;
        if (!stage::writePng(path, p.width, p.height, pixels)) {
            std::fprintf(stderr, "pipa_assetgen: cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("pipa_assetgen: %d pictures in %s\n", written, root.c_str());
    return 0;
}
