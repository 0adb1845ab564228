#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/area_filter.h"
#include "stage/geometry.h"
#include "stage/shrink_cache.h"

namespace stage {

class Node;
class Texture2D;

// A software renderer: draws a node tree into an RGBA frame (8 bits per channel,
// rows from the top) without any GPU. Every primitive takes a node-space
// rectangle and the transform from that node's space to frame pixels, so the
// same drawing code serves every scale and anchor. Pixels are covered when
// their centre lies inside the transformed rectangle. A texture drawn at its
// size or larger gives each pixel its nearest texel; one drawn smaller gives
// each pixel the mean of the texels under it (stage/area_filter.h). Both keep
// the output identical on every run; the filtered rows of a picture drawn at
// the same place and size as before are taken from stage/shrink_cache.h.
class Renderer {
public:
    // A frame of width x height pixels; `toPixels` maps the root's coordinates
    // (origin bottom left, y up) to frame pixels (origin top left, y down).
    Renderer(int width, int height, const AffineTransform& toPixels);
    // A frame of the director's frame size seen through its design resolution.
    static Renderer forDirector();
    // Maps a y-up space of the frame's own size onto the frame (1 unit = 1 pixel).
    static AffineTransform flipY(int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    Color4B pixelAt(int x, int y) const;  // from the top left; transparent outside
    const AffineTransform& rootTransform() const { return root_; }
    // Off, every draw goes pixel by pixel through the general path: the
    // reference that the row-by-row fast paths match byte for byte, kept for
    // tests and for the benchmark's anchor.
    void setFastPaths(bool enabled) { fastPaths_ = enabled; }
    // Off, textures drawn smaller take their nearest texel too, as they did
    // before they were filtered: the benchmark's anchor for the filter's cost.
    void setShrinkFiltering(bool enabled) { shrinkFiltering_ = enabled; }
    // Where filtered rows are kept between frames (ShrinkCache::shared() by
    // default). Null filters every row afresh: the reference that kept rows
    // match byte for byte.
    void setShrinkCache(ShrinkCache* cache) { shrinkCache_ = cache; }

    void clear(const Color4B& color);
    // Visits `root` and everything under it.
    void render(Node* root);

    // The part `source` (texels from the top left) of `texture`, stretched over
    // `destination` (node space), colour multiplied by `tint`.
    void drawTexture(const Texture2D& texture, const Rect& source, const Rect& destination,
                     const AffineTransform& transform, const Color4B& tint);
    void fillRect(const Rect& destination, const AffineTransform& transform, const Color4B& color);
    // A coverage mask (one byte per pixel, rows from the top) painted in `color`.
    void drawAlphaMask(const uint8_t* mask, int maskWidth, int maskHeight, const Rect& destination,
                       const AffineTransform& transform, const Color4B& color);

    // Clipping: drawing is limited to the intersection of every pushed clip.
    // A rectangle clips to its transformed bounds.
    void pushClipRect(const Rect& rect, const AffineTransform& transform);
    // Stencils: what is drawn between begin and end is not shown; it marks
    // where its pixels' alpha exceeds the threshold (a threshold of 1 or more
    // marks everything the stencil covers). endStencil pushes a clip that keeps
    // the marked pixels, or the unmarked ones when inverted.
    void beginStencil(float alphaThreshold);
    void endStencil(bool inverted);
    void popClip();
    size_t clipDepth() const { return clips_.size(); }

private:
    struct Clip {
        int x0, y0, x1, y1;                          // pixels allowed, half-open
        std::shared_ptr<std::vector<uint8_t>> mask;  // frame-sized, 1 = allowed; null = all
    };
    // Where a draw lands: its pixel box and the way back from pixels to the
    // node-space rectangle.
    struct Cover {
        int x0, y0, x1, y1;
        AffineTransform inv;
        double left, right, bottom, top;
        double invW, invH;
    };
    // The pixel box covering `destination`, limited by the current clip. Both
    // are false when nothing is left to draw.
    bool pixelBounds(const Rect& destination, const AffineTransform& transform, int& x0, int& y0,
                     int& x1, int& y1) const;
    bool cover(const Rect& destination, const AffineTransform& transform, Cover& c) const;
    const Clip& currentClip() const { return clips_.back(); }
    // Source-over of a straight-alpha colour into one pixel, or a stencil mark.
    void plot(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // The general path: shade(x, y, u, v) for every allowed pixel.
    template <class Shade>
    void rasterise(const Cover& c, Shade&& shade);

    // An unturned rectangle covers the same run of columns on every row it
    // covers, so outside a stencil pass it is drawn row by row.
    bool byRows(const Cover& c) const {
        return fastPaths_ && stencilDepth_ == 0 && c.inv.b == 0 && c.inv.c == 0;
    }
    // That run [xs, xe) and the node-space x of the centre of pixel c.x0.
    bool columnRun(const Cover& c, int& xs, int& xe, double& lx0) const;
    // Whether row y is covered, and its v (0 at the top edge, 1 at the bottom).
    bool rowV(const Cover& c, int y, double& v) const;
    static double columnU(const Cover& c, double lx0, int x) {
        return (lx0 + c.inv.a * (x - c.x0) - c.left) * c.invW;
    }
    // drawTexture for a picture drawn smaller along u or v (texels per pixel
    // `footU`, `footV`).
    void drawShrunkTexture(const Texture2D& texture, const Rect& source, const Cover& c,
                           double footU, double footV, const Color4B& tint);
    uint8_t* frameAt(int x, int y) { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 4]; }
    const uint8_t* allowedAt(int x, int y) const {
        const std::vector<uint8_t>* mask = currentClip().mask.get();
        return mask != nullptr ? mask->data() + static_cast<size_t>(y) * width_ + x : nullptr;
    }

    int width_;
    int height_;
    AffineTransform root_;
    std::vector<uint8_t> pixels_;
    std::vector<Clip> clips_;
    // Stencil pass in progress: marks instead of colour.
    int stencilDepth_ = 0;
    float stencilThreshold_ = 1.0f;
    std::vector<uint8_t> stencil_;
    bool fastPaths_ = true;
    bool shrinkFiltering_ = true;
    ShrinkCache* shrinkCache_ = &ShrinkCache::shared();
    std::vector<uint32_t> columns_;  // per pixel of a run: its texel or mask column
    // The filter's taps: of the current row, and of every pixel of a run (pixel
    // i's from columnTapStart_[i] to columnTapStart_[i + 1]).
    std::vector<area_filter::Tap> rowTaps_;
    std::vector<area_filter::Tap> columnTaps_;
    std::vector<uint32_t> columnTapStart_;
    // Column sums of picture rows for a run, four a pixel.
    struct SummedRow {
        uint32_t texel = UINT32_MAX;
        std::vector<uint32_t> sums;
    };
    std::vector<SummedRow> summedRows_;
    std::vector<uint8_t> means_;  // a run's filtered texels
};

}  // namespace stage
