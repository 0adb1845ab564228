// The placeholder pictures of the instrument where the play scene puts them,
// rendered as the screen shows them on tall, taller and wide frames and with an
// unsafe edge: frets at the segment boundaries, strings on the body, glyphs
// off the strings and on the screen, a practice cue that stands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/host/platform_utils.h"
#include "core/play/glyph_tables.h"
#include "stage/director.h"
#include "stage/renderer.h"
#include "stage/texture.h"
#include "tests/play/play_scene_fixture.h"

namespace {

using stage::Sprite;
using stage::Vec2;

// Width and height are frame pixels handed to the director; edge is the inset passed to setEdgeTB,
// 0 for none.
struct Screen {
    int width, height;
    float edge;
};

// Makes a test suffix such as 720x1280_edge80. The edge is part of it because two cases share the
// size 720 x 1280 and GoogleTest needs distinct names; the cast to int drops the decimal point,
// which such a name may not hold.
std::string screenName(const testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_edge" +
           std::to_string(static_cast<int>(info.param.edge));
}

// Relative luminance of a pixel, 0 (black) to 1 (white).
double luminance(const stage::Color4B& c) {
    // Undoes the sRGB curve of one 8-bit channel. Near black the curve is a straight line, above
    // that a power. A value of 188 gives s = 0.737 and comes out at about 0.50, so mid luminance
    // is far above mid byte value.
    auto linear = [](uint8_t v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives exactly the top of the range. Alpha plays no part: a
    // transparent black pixel reads as 0.
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The WCAG contrast ratio, from 1 for equal luminances to 1.05 / 0.05 = 21 for white on black. The
// order of the arguments makes no difference, so a caller who cares which one is lighter must
// check that separately.
double contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// One rendered frame, read in design coordinates.
class Frame {
public:
    // Draws at once and keeps the pixels, so later changes to the nodes leave this frame as it
    // was. The tests rely on that when they take one frame, change visibility, take another and
    // compare the two.
    explicit Frame(stage::Node* root, stage::Color4B background = {0, 0, 0, 255})
        : renderer_(stage::Renderer::forDirector()) {
        renderer_.clear(background);
        renderer_.render(root);
    }
    // The frame pixel under a design point, or -1 off the frame.
    long index(const Vec2& design) const {
        // The root transform leads from design units to frame pixels. Floor, not a plain cast,
        // matters left of or beyond the zero edge: -0.3 becomes -1 and is refused, where a cast
        // would give pixel 0.
        Vec2 p = renderer_.rootTransform().apply(design);
        int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= renderer_.width() || y >= renderer_.height())
            return -1;
        // Counts pixels row by row, not bytes; readers multiply by 4 for the RGBA bytes.
        return static_cast<long>(y) * renderer_.width() + x;
    }
    // The index is not checked, so a -1 from index() must be sorted out before the call.
    stage::Color4B at(long i) const {
        const uint8_t* p = &renderer_.pixels()[static_cast<size_t>(i) * 4];
        return stage::Color4B(p[0], p[1], p[2], p[3]);
    }
    stage::Color4B at(const Vec2& design) const {
        long i = index(design);
        // Off the frame the answer is transparent black, which no opaque pixel can equal because
        // its alpha is 0.
        return i < 0 ? stage::Color4B(0, 0, 0, 0) : at(i);
    }
    // Exact equality of all four channels. Both frames must have the same size, or one index would
    // name two different places.
    bool same(const Frame& other, long i) const {
        return std::equal(&renderer_.pixels()[i * 4], &renderer_.pixels()[i * 4 + 4],
                          &other.renderer_.pixels()[i * 4]);
    }
    // Shrunk pictures are averaged over the texels under a pixel, so a picture's
    // edge may tint the pixel beside it by a trace: that is not covering it.
    bool nearlySame(const Frame& other, long i, int tolerance = 8) const {
        // Each channel is judged alone: with the default tolerance a difference of 8 passes and 9
        // fails. The bytes are promoted to int before the subtraction, so a negative difference
        // doesn't wrap.
        for (int c = 0; c < 4; ++c) {
            if (std::abs(renderer_.pixels()[i * 4 + c] - other.renderer_.pixels()[i * 4 + c]) >
                tolerance)
                return false;
        }
        return true;
    }
    long size() const { return static_cast<long>(renderer_.width()) * renderer_.height(); }
    // Design units per frame pixel.
    float unit() const { return 1 / renderer_.rootTransform().a; }

private:
    stage::Renderer renderer_;
};

// The frame pixels where a sprite's picture has ink.
std::vector<long> inkPixels(const Frame& frame, Sprite* sprite) {
    std::vector<long> pixels;
    // A sprite without a texture has no ink and yields an empty list.
    const stage::Texture2D* t = sprite->getTexture();
    if (t == nullptr)
        return pixels;
    const int w = t->getPixelsWide(), h = t->getPixelsHigh();
    const stage::AffineTransform toWorld = sprite->getNodeToWorldTransform();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The fourth byte of a texel is its alpha; even the faintest non-zero alpha counts as
            // ink.
            if (t->getPixels()[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0)
                continue;
            // Texture rows run down from the top while node y runs up, so the row is flipped, and
            // the half steps aim at the texel's centre. In a picture 10 high, row 0 maps to y =
            // 9.5 and row 9 to 0.5. One texel is taken as one unit of the node.
            long i = frame.index(toWorld.apply(Vec2(x + 0.5f, h - y - 0.5f)));
            if (i >= 0)
                pixels.push_back(i);
        }
    }
    // Several texels of a shrunk picture can fall on one frame pixel. Sorting brings the repeats
    // together, since unique only drops neighbours.
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    return pixels;
}

// Builds its scene through startOnScreen instead of the base's start, because the novice answer
// and the screen come from the test and its parameter. Views are chosen by a bool: false for the
// main layer, true for the half layer. Segments and glyphs share one numbering, n * string +
// position, with n depending on the view.
class PlaceholderArt : public pipa::test::PlaySceneTest,
                       public testing::WithParamInterface<Screen> {
protected:
    // The scene on the parameter's frame, the way the app configures it.
    void startOnScreen(bool novice = false) {
        // Scripted before the scene is created, so the answer is already in place while the scene
        // is being built.
        host->script("isNoviceNo", novice ? "true" : "false");
        stage::Director* director = stage::Director::getInstance();
        director->setFrameSize(static_cast<float>(GetParam().width),
                               static_cast<float>(GetParam().height));
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
        PlatformUtils::getInstance()->setEdgeTB(GetParam().edge);
        scene = MainPlayScene::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        // One pass of the main loop with no time elapsed: the scene gets its first frame but timed
        // actions do not advance.
        frame(0);
    }
    stage::Node* layer(bool half) const {
        return scene->getChildByTag(half ? MainPlayScene::kTagHalfLayer
                                         : MainPlayScene::kTagMainLayer);
    }
    // Shows one view, the main strings (practice) or the extended view
    // (listening), without the home screen's ad, which neither mode shows.
    void showView(bool half) {
        layer(false)->setVisible(!half);
        layer(true)->setVisible(half);
        for (int tag : {MainPlayScene::kTagAdMenu, MainPlayScene::kTagAdFrame}) {
            // The ad nodes are optional; a missing one is simply passed over.
            if (stage::Node* node = scene->getChildByTag(tag))
                node->setVisible(false);
        }
    }
    int segments(bool half) const {
        return half ? PipaViewSpec::half().segments : PipaViewSpec::main().segments;
    }
    Sprite* segment(bool half, int i) { return half ? halfSegment(i) : mainSegment(i); }
    Sprite* glyph(bool half, int i) { return half ? halfGlyph(i) : mainGlyph(i); }
    // Design-space box of a node.
    static stage::Rect worldBox(stage::Node* node) {
        // Goes through the transforms of all parents, so layer scaling and shifts from an edge
        // inset are included.
        return node->getNodeToWorldTransform().applyToRect(
            stage::Rect(0, 0, node->getContentSize().width, node->getContentSize().height));
    }
    // A view's string caps (their tags can equal segment tags in the extended view).
    std::vector<stage::Node*> caps(bool half) const {
        std::vector<stage::Node*> found;
        for (stage::Node* child : layer(half)->getChildren()) {
            // Caps are told apart by their z-order of 200. They come back in child order, and the
            // tests index the result by string, so the caps must be added to the layer string by
            // string.
            if (child->getLocalZOrder() == 200)
                found.push_back(child);
        }
        return found;
    }
    float screenHeight() const { return stage::Director::getInstance()->getVisibleSize().height; }
};

// Samples the wood between neighbouring strings at two heights per segment: its top edge, which
// must be light, and its middle, which must be dark.
TEST_P(PlaceholderArt, FretBarsLieAtTheSegmentBoundariesOfBothViews) {
    startOnScreen();
    for (bool half : {false, true}) {
        SCOPED_TRACE(half ? "extended view" : "main view");
        showView(half);
        const Frame frame(scene);
        const int n = segments(half);
        // Between strings 1 and 2 and between 2 and 3, off the strings and glyphs.
        for (int s : {1, 2}) {
            // Segment n * s is the first one of string s, so this is halfway between the centres
            // of two neighbouring strings.
            const float x = (worldBox(segment(half, n * s)).getMidX() +
                             worldBox(segment(half, n * (s + 1))).getMidX()) /
                            2;
            for (int p = 0; p < n; ++p) {
                SCOPED_TRACE(testing::Message()
                             << "strings " << s << "-" << s + 1 << ", segment " << p);
                const stage::Rect box = worldBox(segment(half, n * s + p));
                // A segment reaching past the screen is left out, because its sample points could
                // lie off the frame, where there is no picture to judge.
                if (box.getMaxY() > screenHeight() || box.getMinY() < 0)
                    continue;
                // The first segment has no earlier one bordering it, so only its middle is tested.
                if (p > 0) {
                    // For a grey pixel, 0.5 means a byte value of at least 188, while the limit of
                    // 0.35 for wood allows up to 159. The gap keeps bar and wood clearly apart.
                    EXPECT_GT(luminance(frame.at(Vec2(x, box.getMaxY()))), 0.5)
                        << "a light fret bar at the top of the segment";
                }
                EXPECT_LT(luminance(frame.at(Vec2(x, box.getMidY()))), 0.35)
                    << "wood in the middle of the segment";
            }
        }
    }
}

TEST_P(PlaceholderArt, EveryStringLiesOnItsBody) {
    startOnScreen();
    for (bool half : {false, true}) {
        SCOPED_TRACE(half ? "extended view" : "main view");
        // The body alone, with the pictures above and below it, on nothing.
        stage::Node* view = layer(half);
        view->setVisible(true);
        std::vector<stage::Node*> hidden;
        for (stage::Node* child : view->getChildren()) {
            const int body = half ? MainPlayScene::kTagHalfBody : MainPlayScene::kTagBody;
            // Only children that are visible now are remembered, so the restoring loop doesn't
            // reveal nodes that were hidden before the test touched them.
            if (child->getTag() != body && child->isVisible()) {
                child->setVisible(false);
                hidden.push_back(child);
            }
        }
        // Renders the layer instead of the scene, over a transparent background. A pixel with full
        // alpha can then only come from the body picture, not from something behind it.
        const Frame frame(view, stage::Color4B(0, 0, 0, 0));
        for (stage::Node* child : hidden) child->setVisible(true);

        const int n = segments(half);
        for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
            const float x = worldBox(segment(half, n * s)).getMidX();
            // The string is followed from the top of its first segment to the foot of its cap,
            // both clipped to the screen.
            const float top = std::min(worldBox(segment(half, n * s)).getMaxY(), screenHeight());
            const float bottom = std::max(worldBox(caps(half)[s]).getMinY(), 0.0f);
            // The string line is 8 wide; its touch area and glyphs reach further.
            for (float y = bottom; y <= top; y += 2) {
                // Three columns span 16 units, twice the width of the line, so the body must reach
                // a little past the string on both sides.
                for (float dx : {-8.0f, 0.0f, 8.0f}) {
                    if (frame.index(Vec2(x + dx, y)) < 0)
                        continue;  // off a narrow screen
                    ASSERT_EQ(frame.at(Vec2(x + dx, y)).a, 255)
                        << "string " << s << " at " << x + dx << ", " << y;
                }
            }
        }
    }
}

// Compares a frame with the glyphs hidden to one with them shown: wherever the two differ, a glyph
// has left ink. No pixel may differ along the lines or around the caps, while every glyph must
// differ somewhere.
TEST_P(PlaceholderArt, GlyphInkKeepsOffTheStringLinesAndCapsAndStaysOnTheScreen) {
    startOnScreen(true);
    for (bool half : {false, true}) {
        showView(half);
        const int n = segments(half);
        const int* open = half ? scene->state().halfOpenNotes() : scene->state().openNotes();
        // Both tables: the names the novice setting shows and the tips' pictures.
        for (bool tips : {false, true}) {
            if (!tips && half)
                continue;  // the extended view shows tips only
            SCOPED_TRACE(half ? "extended view" : tips ? "main view, tips" : "main view, names");
            auto showGlyphs = [&](bool shown) {
                for (int i = 0; i < PipaViewSpec::kStrings * n; ++i) {
                    // The open note of the string plus the position along it. With n = 13, glyph
                    // 28 is on string 2 at position 2, so its note is open[2] + 2.
                    const int note = open[i / n] + i % n;
                    // Sharps take their picture from the second table even when names are shown;
                    // only naturals in the names pass use the first.
                    const bool plain = !tips && !isSharpGlyph(note);
                    glyph(half, i)->setTexture(plain ? noteNumberImages[note]
                                                     : noteNumberImagesIpad[note]);
                    glyph(half, i)->setVisible(shown);
                }
            };
            showGlyphs(false);
            const Frame without(scene);
            showGlyphs(true);
            const Frame with(scene);

            // Stepping by one frame pixel in design units visits the pixels without gaps. At half
            // a pixel per design unit the step would be 2.
            const float unit = with.unit();
            for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
                SCOPED_TRACE(testing::Message() << "string " << s);
                // The first segment gives the string's x, and the scan below then follows that
                // line over the whole screen height, beyond the segments too.
                const stage::Rect line = worldBox(segment(half, n * s));
                const stage::Rect cap = worldBox(caps(half)[s]);
                for (float y = 0; y < screenHeight(); y += unit) {
                    // The line is 8 wide, plus a pixel of smoothing either side.
                    for (float x = line.getMidX() - 4 - unit; x <= line.getMidX() + 4 + unit;
                         x += unit) {
                        long i = with.index(Vec2(x, y));
                        ASSERT_TRUE(i < 0 || with.same(without, i)) << "ink on the string at " << y;
                    }
                }
                // The cap's box is widened by one pixel on each side, so smoothed glyph edges
                // touching the cap are caught as well.
                for (float y = cap.getMinY() - unit; y <= cap.getMaxY() + unit; y += unit) {
                    for (float x = cap.getMinX() - unit; x <= cap.getMaxX() + unit; x += unit) {
                        long i = with.index(Vec2(x, y));
                        ASSERT_TRUE(i < 0 || with.same(without, i)) << "ink on the cap";
                    }
                }
            }
            for (int i = 0; i < PipaViewSpec::kStrings * n; ++i) {
                SCOPED_TRACE(testing::Message() << "glyph " << i);
                const std::vector<long> ink = inkPixels(with, glyph(half, i));
                // Guards against an empty success: a glyph that never got drawn would pass all the
                // checks for stray ink above.
                const bool drawn = std::any_of(ink.begin(), ink.end(),
                                               [&](long p) { return !with.same(without, p); });
                EXPECT_TRUE(drawn);
                // Every inked texel lands on the frame, inside the screen.
                const stage::Texture2D* t = glyph(half, i)->getTexture();
                const stage::AffineTransform toWorld = glyph(half, i)->getNodeToWorldTransform();
                const stage::Size visible = stage::Director::getInstance()->getVisibleSize();
                for (int y = 0; y < t->getPixelsHigh(); ++y) {
                    for (int x = 0; x < t->getPixelsWide(); ++x) {
                        if (t->getPixels()[(static_cast<size_t>(y) * t->getPixelsWide() + x) * 4 +
                                           3] == 0)
                            continue;
                        // The same flip as in inkPixels, but the point is tested directly, because
                        // inkPixels silently drops what lies off the frame and that is the very
                        // case looked for here.
                        Vec2 at = toWorld.apply(Vec2(x + 0.5f, t->getPixelsHigh() - y - 0.5f));
                        ASSERT_TRUE(at.x >= 0 && at.x <= visible.width && at.y >= 0 &&
                                    at.y <= visible.height)
                            << "ink off the screen at " << at.x << ", " << at.y;
                    }
                }
            }
        }
    }
}

TEST_P(PlaceholderArt, PracticeCueIsBrightCoversItsSegmentAndLeavesTheGlyphsReadable) {
    startOnScreen(true);
    showView(false);
    const int n = PipaViewSpec::main().segments;
    // Every glyph shown, sharps too, and then every cue over them.
    for (int i = 0; i < PipaViewSpec::kStrings * n; ++i) glyph(false, i)->setVisible(true);
    // Cues share the numbering of the main segments, so spark i belongs to segment i and glyph i.
    auto spark = [this](int i) {
        return scene->state().pressSparks()->at<Sprite>(static_cast<size_t>(i));
    };
    const Frame without(scene);
    for (int i = 0; i < PipaViewSpec::kStrings * n; ++i) spark(i)->setVisible(true);
    const Frame with(scene);

    for (int i = 0; i < PipaViewSpec::kStrings * n; ++i) {
        SCOPED_TRACE(testing::Message() << "glyph " << i);
        // Uses the tolerant comparison: smoothing may tint a glyph's edge slightly, but a cue
        // painted over the ink would change it by more than 8.
        for (long p : inkPixels(with, glyph(false, i)))
            ASSERT_TRUE(with.nearlySame(without, p)) << "a cue covers the glyph";
    }

    const float unit = with.unit();
    const float scale = layer(false)->getScale();  // with an edge inset
    const float screenWidth = stage::Director::getInstance()->getVisibleSize().width;
    for (int i = 0; i < PipaViewSpec::kStrings * n; ++i) {
        SCOPED_TRACE(testing::Message() << "segment " << i);
        const stage::Rect box = worldBox(segment(false, i));
        if (box.getMaxY() > screenHeight() || box.getMinY() < 0)
            continue;
        // Up the string line: the rows the cue changes.
        float lowest = 1e9f, highest = -1e9f;
        for (float y = box.getMinY(); y <= box.getMaxY(); y += unit) {
            long p = with.index(Vec2(box.getMidX(), y));
            if (p >= 0 && !with.same(without, p))
                lowest = std::min(lowest, y), highest = std::max(highest, y);
        }
        // Dividing by the scale brings the box back to layer units, where the expected height is
        // capped at 90.2 and 8 units of slack are granted. At scale 1, a box 150 high needs 82.2
        // and one 60 high needs 52. If no row changed, the start values make the difference hugely
        // negative and the check fails.
        EXPECT_GE(highest - lowest, (std::min(box.size.height / scale, 90.2f) - 8) * scale)
            << "the cue runs the height of a fret's segment";
        // Across the segment's middle: as wide as most of its touch area (60).
        float left = 1e9f, right = -1e9f;
        std::vector<double> lit, dark;
        // Scans 70 layer units, from 40 left of the string to 30 right of it; at least 50 must be
        // changed by the cue.
        for (float x = box.getMidX() - 40 * scale; x <= box.getMidX() + 30 * scale; x += unit) {
            long p = with.index(Vec2(x, box.getMidY()));
            if (p >= 0 && !with.same(without, p)) {
                left = std::min(left, x), right = std::max(right, x);
                lit.push_back(luminance(with.at(p)));
                dark.push_back(luminance(without.at(p)));
            }
        }
        // Where the scan's right end leaves a narrow screen, part of the cue is cut off and its
        // width can't be judged.
        if (box.getMidX() + 30 * scale < screenWidth) {
            EXPECT_GE(right - left, 50 * scale);
        }
        // The medians below index into these lists, so an empty one has to stop the test here.
        ASSERT_FALSE(lit.empty());
        std::sort(lit.begin(), lit.end());
        std::sort(dark.begin(), dark.end());
        // Medians keep a few smoothed edge pixels from deciding the result. Both lists cover the
        // same pixels, with and without the cue.
        const double cue = lit[lit.size() / 2], neck = dark[dark.size() / 2];
        // Contrast ignores direction, so a cue darker than the neck has to be ruled out on its
        // own.
        EXPECT_GT(cue, neck);
        // On a neck of luminance 0.05 the cue needs at least 0.25, as 0.30 / 0.10 = 3.
        EXPECT_GE(contrast(cue, neck), 3.0) << "the cue against the neck it lies on";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaceholderArt,
                         testing::Values(Screen{720, 1280, 0}, Screen{720, 1600, 0},
                                         Screen{1280, 720, 0}, Screen{720, 1280, 80}),
                         screenName);

}  // namespace
