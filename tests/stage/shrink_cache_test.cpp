// Filtered rows kept between frames must give the bytes the filter gives
// afresh: each draw is compared with the same draw through a renderer without
// a cache, the reference, over frames in which the rows are first seen, then
// kept, then reused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/renderer.h"
#include "stage/shrink_cache.h"
#include "stage/texture.h"

namespace {

using stage::AffineTransform;
using stage::Color4B;
using stage::Rect;

constexpr int kFrame = 64;

// Texels of a score-like picture: thin dark strokes over varied paper, the
// alpha varied too unless opaque.
stage::Texture2D* picture(int w, int h, bool opaque, int seed) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool stroke = (x + seed) % 7 == 0 || (y * 3 + seed) % 11 == 0;
            const auto v = static_cast<uint8_t>((x * 37 + y * 91 + seed * 13) % 256);
            const uint8_t a = opaque ? 255 : static_cast<uint8_t>((x * 5 + y * 17 + seed) % 256);
            if (stroke)
                px.insert(px.end(), {20, 10, static_cast<uint8_t>(v / 4), a});
            else
                px.insert(px.end(), {v, static_cast<uint8_t>(255 - v), 200, a});
        }
    }
    stage::Texture2D* t = stage::Texture2D::createWithPixels(w, h, std::move(px));
    t->retain();
    return t;
}

// A node space of kFrame units with y up onto the frame, then `scaleX`,
// `scaleY`, a turn of `degrees` and a move to (x, y).
AffineTransform placed(double x, double y, double scaleX, double scaleY, double degrees) {
    const double r = degrees * 3.14159265358979 / 180;
    AffineTransform t;
    t.a = static_cast<float>(std::cos(r) * scaleX);
    t.b = static_cast<float>(-std::sin(r) * scaleX);
    t.c = static_cast<float>(-std::sin(r) * scaleY);
    t.d = static_cast<float>(-std::cos(r) * scaleY);
    t.tx = static_cast<float>(x);
    t.ty = static_cast<float>(kFrame - y);
    return t;
}

struct Draw {
    Rect source;
    Rect destination;
    AffineTransform transform;
    Color4B tint;
};

enum class Clip { kNone, kRect, kStencil };

// The frame of `draws` over a patterned ground, through `cache` (null: the
// reference) with `clip` around them.
std::vector<uint8_t> frame(const stage::Texture2D& texture, const std::vector<Draw>& draws,
                           Clip clip, stage::ShrinkCache* cache) {
    stage::Renderer r(kFrame, kFrame, stage::Renderer::flipY(kFrame));
    r.setShrinkCache(cache);
    r.clear(Color4B(30, 60, 90, 200));
    r.fillRect(Rect(0, 0, 20, kFrame), stage::Renderer::flipY(kFrame), Color4B(200, 40, 40, 120));
    if (clip == Clip::kRect)
        r.pushClipRect(Rect(5.5f, 3, 50, 47.25f), stage::Renderer::flipY(kFrame));
    if (clip == Clip::kStencil) {
        r.beginStencil(1);
        r.fillRect(Rect(0, 0, 40, 40), placed(32, 0, 1, 1, 45), Color4B(255, 255, 255, 255));
        r.endStencil(false);
    }
    for (const Draw& d : draws)
        r.drawTexture(texture, d.source, d.destination, d.transform, d.tint);
    return r.pixels();
}

// The first byte where two frames differ, or -1.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return static_cast<long>(i);
    }
    return -1;
}

struct Case {
    std::string name;
    bool opaque;
    Rect source;  // texels of the 90 x 70 picture
    double x, y, scaleX, scaleY, degrees;
    Color4B tint;
    Clip clip;
};

const Color4B kPlain(255, 255, 255, 255);
const Color4B kTinted(128, 198, 206, 255);
const Color4B kHalf(255, 200, 100, 128);

const Case kCases[] = {
    {"half", true, Rect(0, 0, 90, 70), 2, 3, 0.5, 0.5, 0, kPlain, Clip::kNone},
    {"third_fractional", true, Rect(0, 0, 90, 70), 1.3, 2.77, 1.0 / 3, 1.0 / 3, 0, kPlain,
     Clip::kNone},
    {"page_like_tinted", true, Rect(0, 0, 90, 70), 0.25, 0.5, 0.6961, 0.6961, 0, kTinted,
     Clip::kNone},
    {"a_little_smaller", true, Rect(0, 0, 90, 70), 3.6, -1.2, 0.93, 0.93, 0, kPlain, Clip::kNone},
    {"much_smaller", true, Rect(0, 0, 90, 70), 10.1, 20.4, 0.07, 0.09, 0, kPlain, Clip::kNone},
    {"narrower_only", true, Rect(0, 0, 90, 70), 0, 0, 0.4, 1.3, 0, kPlain, Clip::kNone},
    {"shorter_only", false, Rect(0, 0, 90, 70), 0.5, 0, 1.6, 0.45, 0, kHalf, Clip::kNone},
    {"translucent", false, Rect(0, 0, 90, 70), 2.2, 1.1, 0.55, 0.61, 0, kPlain, Clip::kNone},
    {"translucent_tinted", false, Rect(0, 0, 90, 70), 0.9, 0.3, 0.72, 0.72, 0, kHalf, Clip::kNone},
    {"part", true, Rect(10.5f, 3, 60, 40.25f), 1.5, 2.5, 0.8, 0.8, 0, kPlain, Clip::kNone},
    {"part_at_the_edge", false, Rect(45, 35, 45, 35), -0.4, 0.6, 0.37, 0.41, 0, kTinted,
     Clip::kNone},
    {"mirrored", true, Rect(0, 0, 90, 70), 60.3, 1, -0.6, 0.6, 0, kPlain, Clip::kNone},
    {"upside_down", false, Rect(0, 0, 90, 70), 1, 50.6, 0.6, -0.6, 0, kPlain, Clip::kNone},
    {"clipped", true, Rect(0, 0, 90, 70), 0.5, 0.5, 0.77, 0.77, 0, kTinted, Clip::kRect},
    {"stencilled", false, Rect(0, 0, 90, 70), 0.5, 0.5, 0.66, 0.66, 0, kPlain, Clip::kStencil},
    {"turned_quarter", true, Rect(0, 0, 90, 70), 50, 5, 0.5, 0.5, 90, kPlain, Clip::kNone},
    {"turned", false, Rect(0, 0, 90, 70), 20, 5, 0.45, 0.5, 30, kHalf, Clip::kNone},
    {"not_smaller", true, Rect(0, 0, 30, 30), 1.5, 2.5, 1.5, 1.5, 0, kPlain, Clip::kNone},
};

TEST(ShrinkCache, KeptRowsGiveTheBytesOfTheFilterAfresh) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        stage::Texture2D* texture = picture(90, 70, c.opaque, 3);
        const Rect whole(0, 0, c.source.size.width, c.source.size.height);
        // The same picture again where its rows cannot be taken: moved down
        // by a fraction of a pixel (the same columns over other texel rows)
        // and across (other columns).
        auto at = [&](double dx, double dy) {
            return Draw{c.source, whole, placed(c.x + dx, c.y + dy, c.scaleX, c.scaleY, c.degrees),
                        c.tint};
        };
        const Draw draw = at(0, 0), down = at(0, 0.3), across = at(0.37, 0);
        stage::ShrinkCache cache;
        const std::vector<std::vector<Draw>> frames = {{draw},   {draw},         {draw}, {down},
                                                       {down},   {down},         {draw}, {across},
                                                       {across}, {draw, across}, {draw}, {draw}};
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(firstDifference(frame(*texture, frames[i], c.clip, &cache),
                                      frame(*texture, frames[i], c.clip, nullptr)),
                      -1)
                << "frame " << i;
        }
        const bool rowByRow = c.degrees == 0;
        const bool smaller = std::abs(c.scaleX) < 1 || std::abs(c.scaleY) < 1;
        // Rows were kept where the draw goes row by row; otherwise the test
        // would compare the reference with itself.
        EXPECT_EQ(cache.pictureCount() > 0, rowByRow && smaller);
        texture->release();
        stage::AutoreleasePool::getInstance().drain();
    }
}

TEST(ShrinkCache, AFreedTextureTakesItsRowsAndANewOneDrawsItsOwnPixels) {
    stage::ShrinkCache& cache = stage::ShrinkCache::shared();
    cache.clear();
    const Draw draw{Rect(0, 0, 90, 70), Rect(0, 0, 90, 70), placed(1.25, 0.5, 0.6, 0.6, 0), kPlain};
    for (int seed = 0; seed < 4; ++seed) {
        SCOPED_TRACE(seed);
        // The same size as the last one: it may well take its address.
        stage::Texture2D* texture = picture(90, 70, seed % 2 == 0, seed);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(firstDifference(frame(*texture, {draw}, Clip::kNone, &cache),
                                      frame(*texture, {draw}, Clip::kNone, nullptr)),
                      -1);
        }
        EXPECT_EQ(cache.pictureCount(), 1u);
        texture->release();
        stage::AutoreleasePool::getInstance().drain();
        EXPECT_EQ(cache.pictureCount(), 0u);
        EXPECT_EQ(cache.heldBytes(), 0u);
    }
}

TEST(ShrinkCache, HeldBytesStayUnderTheLimitAndTheLeastRecentlyDrawnGoFirst) {
    // Each picture keeps 39 rows of 50 pixels and their taps: 10 KB; three fit.
    stage::ShrinkCache cache(36 * 1024);
    std::vector<stage::Texture2D*> textures;
    for (int seed = 0; seed < 5; ++seed) textures.push_back(picture(90, 70, true, seed));
    const Draw draw{Rect(0, 0, 90, 70), Rect(0, 0, 90, 70), placed(0.5, 0.5, 0.55, 0.55, 0),
                    kPlain};
    auto drawTwice = [&](int k) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(firstDifference(frame(*textures[k], {draw}, Clip::kNone, &cache),
                                      frame(*textures[k], {draw}, Clip::kNone, nullptr)),
                      -1);
            ASSERT_LE(cache.heldBytes(), cache.byteLimit());
        }
    };
    drawTwice(0);
    const size_t one = cache.heldBytes();
    ASSERT_GT(one, 8000u);
    ASSERT_LT(one * 3, cache.byteLimit());
    ASSERT_GT(one * 4, cache.byteLimit());
    drawTwice(1);
    drawTwice(2);
    EXPECT_EQ(cache.pictureCount(), 3u);
    drawTwice(0);  // now the least recently drawn is 1
    drawTwice(3);
    auto kept = [&] {
        std::string s;
        for (int k = 0; k < 5; ++k) s += cache.keeps(textures[k]->serial()) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(kept(), "10110");
    EXPECT_EQ(cache.heldBytes(), 3 * one);
    // 1 went: drawn again, it is seen once more before it is kept, and 2 goes.
    drawTwice(1);
    EXPECT_EQ(kept(), "11010");
    drawTwice(0);
    drawTwice(4);
    EXPECT_EQ(kept(), "11001");
    EXPECT_LE(cache.heldBytes(), cache.byteLimit());
    // A lower limit drops pictures at once; one larger than the limit is drawn
    // but not kept.
    cache.setByteLimit(one + one / 2);
    EXPECT_EQ(kept(), "00001");
    cache.setByteLimit(one / 2);
    EXPECT_EQ(cache.pictureCount(), 0u);
    drawTwice(2);
    EXPECT_EQ(cache.pictureCount(), 0u);
    EXPECT_EQ(cache.heldBytes(), 0u);
    for (stage::Texture2D* t : textures) t->release();
    stage::AutoreleasePool::getInstance().drain();
}

}  // namespace
