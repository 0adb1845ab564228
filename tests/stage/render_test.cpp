/*
 * Builds small scenes, renders them in memory and compares single frame pixels with values worked
 * out by hand. The fixture sets up the shared Director with a square frame and an empty scene,
 * tests hang nodes under that scene, and the draw helper renders it over opaque black, so a black
 * pixel means that nothing was drawn there. Design y runs up while frame rows run down: on a
 * 100-unit scene at scale 1, design y 45 is the upper edge of row 55. The Director is shared
 * state, so teardown ends it, drains the autorelease pool and puts the frame and design sizes
 * back. The last tests cover PNG snapshots, which depend on the scene the Director is running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/clipping_node.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/layer_color.h"
#include "stage/png_writer.h"
#include "stage/renderer.h"
#include "stage/scale9_sprite.h"
#include "stage/scene.h"
#include "stage/snapshot.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "tests/support/temp_dir.h"

namespace {

using stage::Color4B;

const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

// Fills the texture with one colour, four bytes (r, g, b, a) per texel, so that an expected pixel
// depends on placement and blending and not on which texel was sampled.
stage::Texture2D* solid(int w, int h, Color4B c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return stage::Texture2D::createWithPixels(w, h, px);
}

// A square scene of `side` design units on a frame `scale` times larger.
class Render : public ::testing::Test {
protected:
    void SetUp() override { useFrame(100, 1); }
    // Ends the Director before draining the pool, then restores 720 x 1280, because the singleton
    // outlives the test and would carry the small square frame into the next one.
    void TearDown() override {
        stage::Director::getInstance()->end();
        stage::AutoreleasePool::getInstance().drain();
        stage::Director::getInstance()->setFrameSize(720, 1280);
        stage::Director::getInstance()->setDesignResolutionSize(
            720, 1280, stage::ResolutionPolicy::FixedHeight);
    }
    // Replaces root with an empty scene, so it must run before nodes are added. Tests that loop
    // over cases call it once per case to keep earlier nodes out of the picture. Frame and design
    // are both square, so one design unit is exactly `scale` frame pixels: side 100 at scale 2
    // gives a 200 x 200 frame.
    void useFrame(int side, int scale) {
        auto* d = stage::Director::getInstance();
        d->setFrameSize(static_cast<float>(side * scale), static_cast<float>(side * scale));
        d->setDesignResolutionSize(static_cast<float>(side), static_cast<float>(side),
                                   stage::ResolutionPolicy::FixedHeight);
        root = stage::Scene::create();
    }
    // Uses a new renderer per call, so a test can change a node and draw again without traces of
    // the previous frame. The renderer is returned by value and holds the pixels that the test
    // reads.
    stage::Renderer draw() {
        stage::Renderer r = stage::Renderer::forDirector();
        r.clear(kBlack);
        r.render(root);
        return r;
    }
    // The position is in the parent's space, which starts at the parent's lower left corner: (5,
    // 5) in a 10 x 10 parent is its middle.
    stage::Sprite* add(stage::Node* parent, stage::Texture2D* t, float x, float y, int z = 0) {
        stage::Sprite* s = stage::Sprite::createWithTexture(t);
        s->setPosition(x, y);
        parent->addChild(s, z);
        return s;
    }
    stage::Scene* root = nullptr;
};

// Frame pixel (column, row from the top) of design point (x, y) on a 100-unit scene.
TEST_F(Render, AnchorAndPositionPlaceTheTextureOnTheFrame) {
    struct Case {
        float ax, ay;
        int scale;
        int left, top, right, bottom;  // covered frame pixels, inclusive
    };
    // A 4 x 2 sprite at (50, 50): centre anchor covers x 48..52, y 49..51.
    for (const Case& c : {Case{0.5f, 0.5f, 1, 48, 49, 51, 50}, Case{0, 0, 1, 50, 48, 53, 49},
                          Case{1, 1, 1, 46, 50, 49, 51}, Case{0.5f, 0.5f, 2, 96, 98, 103, 101}}) {
        SCOPED_TRACE(testing::Message()
                     << "anchor " << c.ax << "," << c.ay << " scale " << c.scale);
        useFrame(100, c.scale);
        // The anchor is the point of the sprite that lands on (50, 50). With (0, 0) the sprite
        // covers x 50..54 and y 50..52, hence columns 50..53 and rows 48..49; with (1, 1) it lies
        // on the other side, columns 46..49 and rows 50..51.
        add(root, solid(4, 2, kRed), 50, 50)->setAnchorPoint(stage::Vec2(c.ax, c.ay));
        stage::Renderer r = draw();
        EXPECT_EQ(r.pixelAt(c.left, c.top), kRed);
        EXPECT_EQ(r.pixelAt(c.right, c.bottom), kRed);
        // The four pixels just outside the corners catch a sprite that is one pixel too large or
        // shifted by one, which the two red checks alone could miss.
        EXPECT_EQ(r.pixelAt(c.left - 1, c.top), kBlack);
        EXPECT_EQ(r.pixelAt(c.right + 1, c.bottom), kBlack);
        EXPECT_EQ(r.pixelAt(c.left, c.top - 1), kBlack);
        EXPECT_EQ(r.pixelAt(c.right, c.bottom + 1), kBlack);
    }
}

TEST_F(Render, TintMultipliesAndOpacityBlends) {
    stage::Sprite* s = add(root, solid(10, 10, Color4B(200, 100, 50, 255)), 50, 50);
    s->setColor(stage::Color3B(128, 255, 0));
    // Each channel is texel * tint / 255: 200 * 128 / 255 = 100.4 gives 100, 100 * 255 / 255 stays
    // 100, and 50 * 0 is 0.
    EXPECT_EQ(draw().pixelAt(50, 50), Color4B(100, 100, 0, 255));
    s->setOpacity(128);
    // Opacity 128 over black keeps 128 / 255 of the tinted colour, so 100 becomes 50. Alpha stays
    // 255 because the ground is opaque.
    EXPECT_EQ(draw().pixelAt(50, 50), Color4B(50, 50, 0, 255));
    // A parent's opacity reaches its children only when it cascades.
    s->removeFromParent();
    stage::Node* group = stage::Node::create();
    root->addChild(group);
    stage::Sprite* white = add(group, solid(10, 10, Color4B(255, 255, 255, 255)), 50, 50);
    group->setOpacity(51);
    EXPECT_EQ(draw().pixelAt(50, 50), Color4B(255, 255, 255, 255));
    group->setCascadeOpacityEnabled(true);
    // The child's own opacity is full, so the darkening must come from the group: 255 * 51 / 255 =
    // 51.
    white->setOpacity(255);
    EXPECT_EQ(draw().pixelAt(50, 50), Color4B(51, 51, 51, 255));
}

TEST_F(Render, LaterZAndLaterArrivalDrawOnTop) {
    add(root, solid(10, 10, kRed), 20, 50, 1);
    add(root, solid(10, 10, kGreen), 20, 50, 0);  // lower z, though added later
    add(root, solid(10, 10, kRed), 60, 50, 0);
    add(root, solid(10, 10, kGreen), 60, 50, 0);  // same z, later arrival
    // The blue parent covers x 75..85 and y 15..25. The red child has the same size and place, so
    // it would hide the parent entirely if z -1 did not put it underneath.
    stage::Sprite* parent = add(root, solid(10, 10, kBlue), 80, 20, 0);
    add(parent, solid(10, 10, kRed), 5, 5, -1);  // below its parent
    add(parent, solid(4, 4, kGreen), 5, 5, 0);   // above its parent
    stage::Renderer r = draw();
    EXPECT_EQ(r.pixelAt(20, 50), kRed);
    EXPECT_EQ(r.pixelAt(60, 50), kGreen);
    // Column 77 is inside the parent but left of the green child, which covers columns 78..81.
    // Blue here shows that the red child was drawn first.
    EXPECT_EQ(r.pixelAt(77, 80), kBlue);
    EXPECT_EQ(r.pixelAt(80, 79), kGreen);
}

TEST_F(Render, HiddenNodeHidesItsWholeSubtree) {
    // Covers design 25..35 both ways, so the child at (20, 20) in its space lies outside it at
    // (45, 45). The child therefore has a pixel of its own to check.
    stage::Sprite* parent = add(root, solid(10, 10, kRed), 30, 30);
    add(parent, solid(4, 4, kGreen), 20, 20);  // at design (45, 45)
    add(root, solid(4, 4, kBlue), 70, 70);
    parent->setVisible(false);
    stage::Renderer r = draw();
    EXPECT_EQ(r.pixelAt(30, 70), kBlack);
    EXPECT_EQ(r.pixelAt(45, 55), kBlack);
    // The visible sibling shows that the frame was really drawn; without it an empty picture would
    // pass.
    EXPECT_EQ(r.pixelAt(70, 30), kBlue);
}

TEST_F(Render, NineSliceKeepsCornersAndStretchesTheRest) {
    // 6 x 6 picture, 2-texel caps: corners red, green, blue, white; edges gray; centre dark.
    std::vector<uint8_t> px;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Sorts each texel into one of nine 2 x 2 blocks. Row 0 is the top of the picture, so
            // red and green are the upper corners and blue and white the lower ones.
            int col = x < 2 ? 0 : x < 4 ? 1 : 2, row = y < 2 ? 0 : y < 4 ? 1 : 2;
            Color4B c(128, 128, 128, 255);
            if (col == 1 && row == 1)
                c = Color4B(40, 40, 40, 255);
            if (col == 0 && row == 0)
                c = kRed;
            if (col == 2 && row == 0)
                c = kGreen;
            if (col == 0 && row == 2)
                c = kBlue;
            if (col == 2 && row == 2)
                c = Color4B(255, 255, 255, 255);
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    // The rect marks the stretchable centre, texels 2..3 both ways, which leaves caps of 2 texels
    // on every side.
    auto* nine = stage::Scale9Sprite::createWithTexture(
        stage::Texture2D::createWithPixels(6, 6, px), stage::Rect(2, 2, 2, 2));
    ASSERT_NE(nine, nullptr);
    nine->setAnchorPoint(stage::Vec2(0, 0));
    nine->setPosition(10, 10);
    // With 2-unit caps, the middle column grows from 2 to 26 units (30 - 2 - 2) and the middle row
    // from 2 to 16.
    nine->setPreferredSize(stage::Size(30, 20));  // design x 10..40, y 10..30: rows 70..89
    root->addChild(nine);
    stage::Renderer r = draw();
    EXPECT_EQ(r.pixelAt(10, 70), kRed);
    EXPECT_EQ(r.pixelAt(11, 71), kRed);
    EXPECT_EQ(r.pixelAt(12, 71), Color4B(128, 128, 128, 255));  // the corner stays 2 wide
    EXPECT_EQ(r.pixelAt(11, 72), Color4B(128, 128, 128, 255));  // and 2 high
    // The right caps take columns 38 and 39, so column 38 is the first green one and column 37
    // still belongs to the stretched top edge.
    EXPECT_EQ(r.pixelAt(38, 70), kGreen);
    EXPECT_EQ(r.pixelAt(37, 70), Color4B(128, 128, 128, 255));
    EXPECT_EQ(r.pixelAt(10, 89), kBlue);
    EXPECT_EQ(r.pixelAt(39, 88), Color4B(255, 255, 255, 255));
    EXPECT_EQ(r.pixelAt(25, 80), Color4B(40, 40, 40, 255));
    EXPECT_EQ(r.pixelAt(40, 80), kBlack);
}

// A 30 x 30 picture with a line one texel wide, drawn at a third of its size
// from the frame's corner: the line falls in pixel 4 wherever it lies in that
// pixel's three texels, and must show there as a third of its ink. Drawn
// turned a quarter (the picture's x along the frame's rows), it must too.
TEST_F(Render, ALineThinnerThanAPixelKeepsItsShareOfInk) {
    struct Case {
        bool vertical;
        int at;  // the line's texel column (or row from the top)
        Color4B paper, ink;
        Color4B onLine, elsewhere;  // frame pixels
    };
    const Color4B white(255, 255, 255, 255), clear(0, 0, 0, 0);
    std::vector<Case> cases;
    for (int at : {12, 13, 14}) {
        for (bool vertical : {true, false}) {
            // One texel in three is ink, so black on white gives 255 * 2 / 3 = 170. Red on clear
            // texels covers a third of the pixel and, over the black ground, gives 255 / 3 = 85.
            cases.push_back({vertical, at, white, kBlack, Color4B(170, 170, 170, 255), white});
            // Transparent texels lend the mean no colour: the line stays red.
            cases.push_back({vertical, at, clear, kRed, Color4B(85, 0, 0, 255), kBlack});
        }
    }
    // The same line is drawn with the fast paths on, with them off, and turned with them off. All
    // three must agree with the expected ink, so a change to one path cannot drift from the
    // others.
    enum Way { kFastPaths, kPerPixel, kTurned };
    for (const Case& c : cases) {
        useFrame(10, 1);
        std::vector<uint8_t> px;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const Color4B& t = (c.vertical ? x : y) == c.at ? c.ink : c.paper;
                px.insert(px.end(), {t.r, t.g, t.b, t.a});
            }
        }
        stage::Texture2D* texture = stage::Texture2D::createWithPixels(30, 30, px);
        stage::Sprite* s = add(root, texture, 0, 0);
        s->setAnchorPoint(stage::Vec2(0, 0));
        // Takes 30 texels to 10 units, which fills the 10 x 10 frame exactly. Texels 12, 13 and 14
        // all fall in pixel 4.
        s->setScale(1.0f / 3);
        for (Way way : {kFastPaths, kPerPixel, kTurned}) {
            SCOPED_TRACE(testing::Message() << (c.vertical ? "column " : "row ") << c.at << ", "
                                            << (way == kFastPaths  ? "fast paths"
                                                : way == kPerPixel ? "per pixel"
                                                                   : "turned"));
            // Sets up the renderer by hand instead of calling draw(), since the fast paths have to
            // be switched before anything is rendered.
            stage::Renderer r = stage::Renderer::forDirector();
            r.setFastPaths(way == kFastPaths);
            r.clear(kBlack);
            bool acrossRows = c.vertical;  // the line is a frame column
            int onLine = 4;
            if (way == kTurned) {
                // Texel column k lands on frame row k / 3, texel row k on
                // frame column (30 - k) / 3.
                stage::AffineTransform turn;
                // With a and d zero, x and y change places: a point (x, y) goes to (y / 3, x / 3).
                // The scene is bypassed and the transform handed straight to the renderer.
                turn.a = 0, turn.b = 1.0f / 3, turn.c = 1.0f / 3, turn.d = 0;
                r.drawTexture(*texture, stage::Rect(0, 0, 30, 30), stage::Rect(0, 0, 30, 30), turn,
                              Color4B(255, 255, 255, 255));
                acrossRows = !c.vertical;
                // Texel row 12 spans 15..18 when measured from the bottom (30 - 12 = 18), a third
                // of which is 5..6, so the line lies in frame column 5. Rows 13 and 14 end up
                // there too.
                onLine = c.vertical ? 4 : 5;
            } else {
                r.render(root);
            }
            for (int i = 0; i < 10; ++i) {
                // Checks the neighbours along the whole line as well, so ink that leaks sideways
                // fails even if the line itself has the right shade. The tolerance of 1 allows for
                // rounding.
                for (int j : {onLine - 1, onLine, onLine + 1}) {
                    Color4B p = acrossRows ? r.pixelAt(j, i) : r.pixelAt(i, j);
                    Color4B want = j == onLine ? c.onLine : c.elsewhere;
                    ASSERT_NEAR(p.r, want.r, 1) << i << "," << j;
                    ASSERT_NEAR(p.g, want.g, 1) << i << "," << j;
                    ASSERT_NEAR(p.b, want.b, 1) << i << "," << j;
                    ASSERT_EQ(p.a, 255);
                }
            }
        }
    }
}

// A shrunk part of a picture averages only its own texels, so that pictures
// packed side by side do not bleed into each other.
TEST_F(Render, AShrunkPartOfAPictureTakesNothingFromBesideIt) {
    useFrame(10, 1);
    std::vector<uint8_t> px;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 18; ++x) {
            const Color4B& t = x < 9 ? kRed : kGreen;
            px.insert(px.end(), {t.r, t.g, t.b, t.a});
        }
    }
    auto* s = stage::Sprite::createWithTexture(stage::Texture2D::createWithPixels(18, 9, px),
                                               stage::Rect(0, 0, 9, 9));
    s->setAnchorPoint(stage::Vec2(0, 0));
    // Pixel 2's centre falls on texel 8.25: its box reaches a texel and a
    // half past the part's edge.
    s->setPosition(-0.25f, 0);
    // Pixel 2 has its centre at 2.5, which maps back to (2.5 + 0.25) * 3 = 8.25, close to the edge
    // at texel 9 where the green half begins.
    s->setScale(1.0f / 3);
    root->addChild(s);
    stage::Renderer r = draw();
    // The part is 3 units high and covers rows 7..9. Row 8 is the middle one, so the upper and
    // lower edges play no role.
    for (int x = 0; x <= 2; ++x) EXPECT_EQ(r.pixelAt(x, 8), kRed) << x;
}

TEST_F(Render, ClippingNodeKeepsPixelsWhereTheStencilPassesItsThreshold) {
    // Stencil 20 x 10: left half opaque, right half alpha 100 (below 0.5).
    std::vector<uint8_t> px;
    // Alpha 100 is about 0.39 of full, so the right half fails a threshold of 0.5 while the left
    // half passes.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x)
            px.insert(px.end(), {255, 255, 255, static_cast<uint8_t>(x < 10 ? 255 : 100)});
    }
    struct Case {
        float threshold;
        bool inverted;
        bool left, right, outside;  // green shown there
    };
    // Inverting at 0.5 shows green wherever the stencil does not pass, including the area beyond
    // it. At threshold 1.0 the faint half counts as well, so the whole stencil rectangle passes
    // whatever its alpha, and the area beyond still does not.
    for (const Case& c :
         {Case{0.5f, false, true, false, false}, Case{0.5f, true, false, true, true},
          Case{1.0f, false, true, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "threshold " << c.threshold << " inverted " << c.inverted);
        useFrame(100, 1);
        auto* stencil =
            stage::Sprite::createWithTexture(stage::Texture2D::createWithPixels(20, 10, px));
        // Puts the stencil at the clipping node's origin, so it covers design 40..60 x 40..50. The
        // green layer is larger, which leaves (70, 55) inside the layer but outside the stencil.
        stencil->setAnchorPoint(stage::Vec2(0, 0));
        auto* clip = stage::ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->setPosition(40, 40);
        clip->addChild(stage::LayerColor::create(kGreen, 40, 20));  // design 40..80 x 40..60
        root->addChild(clip);
        stage::Renderer r = draw();
        EXPECT_EQ(r.pixelAt(45, 55) == kGreen, c.left);     // design (45, 45)
        EXPECT_EQ(r.pixelAt(55, 55) == kGreen, c.right);    // design (55, 45)
        EXPECT_EQ(r.pixelAt(70, 45) == kGreen, c.outside);  // design (70, 55)
        // The depth must be the same after every case: a clip that stayed on the stack would go on
        // cutting whatever is drawn next.
        EXPECT_EQ(r.clipDepth(), 1u);
    }
}

TEST_F(Render, LabelInkStaysInsideItsBoundingBox) {
    struct Case {
        std::string text;
        stage::Size dimensions;
        stage::TextHAlignment align;
    };
    for (const Case& c : {Case{"Hg", stage::Size(), stage::TextHAlignment::Left},
                          Case{"中文\nAB", stage::Size(), stage::TextHAlignment::Center},
                          Case{"x", stage::Size(80, 30), stage::TextHAlignment::Right}}) {
        SCOPED_TRACE(c.text);
        // Two frame pixels per design unit, so pixels have to be converted back to design space
        // before they are compared with the box.
        useFrame(100, 2);
        auto* label =
            stage::Label::createWithSystemFont(c.text, "Arial", 16, c.dimensions, c.align);
        ASSERT_NE(label, nullptr);
        label->setPosition(50, 50);
        root->addChild(label);
        stage::Rect box = label->getBoundingBox();
        EXPECT_GT(box.size.width, 0);
        EXPECT_GT(box.size.height, 0);
        stage::Renderer r = draw();
        int inked = 0, minX = 1 << 30, maxX = -1;
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                if (r.pixelAt(x, y) == kBlack)
                    continue;
                ++inked;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                // Adding 0.5 takes the pixel's centre instead of its corner. The check then allows
                // one design unit, two frame pixels, around the box.
                stage::Vec2 design =
                    stage::Director::getInstance()->framePointToDesign(x + 0.5f, y + 0.5f);
                EXPECT_TRUE(design.x >= box.getMinX() - 1 && design.x <= box.getMaxX() + 1 &&
                            design.y >= box.getMinY() - 1 && design.y <= box.getMaxY() + 1)
                    << "ink at " << x << "," << y;
            }
        }
        // Guards against an empty label: with no ink the loop checks nothing, and minX would keep
        // its huge start value and pass the alignment check below.
        EXPECT_GT(inked, 20);
        if (c.align == stage::TextHAlignment::Right) {
            // The box's middle is in design units, so it is doubled to compare with a frame
            // column. Even the leftmost ink must lie right of it.
            EXPECT_GT(minX, static_cast<int>((box.getMidX()) * 2));  // the text hugs the right side
        }
    }
}

TEST_F(Render, SameSceneGivesIdenticalBytesAndSnapshotRoundTrips) {
    auto* layer = stage::LayerColor::create(Color4B(20, 40, 60, 255));
    root->addChild(layer);
    // Translucent sprites at fractional places and scales, spread over three z values, make the
    // bytes depend on draw order, sampling and blending. The largest red value is 11 * 20 = 220,
    // which fits a byte.
    for (int i = 0; i < 12; ++i) {
        stage::Sprite* s =
            add(root, solid(7, 5, Color4B(static_cast<uint8_t>(i * 20), 90, 200, 180)), i * 8.3f,
                i * 7.1f, i % 3);
        s->setScale(1.0f + i * 0.13f);
    }
    auto* label = stage::Label::createWithSystemFont("加载中 99%", "Arial", 13);
    label->setPosition(50, 80);
    root->addChild(label);
    // writeSnapshot and visibleLabelTexts take no scene, so the Director must be running this one
    // for them to find it. draw() renders root directly and does not need this.
    stage::Director::getInstance()->runWithScene(root);
    stage::Renderer first = draw();
    stage::Renderer second = draw();
    EXPECT_EQ(first.pixels(), second.pixels());
    std::vector<uint8_t> pngA, pngB;
    // Encoding both frames separately checks that the encoder, too, gives the same bytes for the
    // same input.
    ASSERT_TRUE(stage::encodePng(first.width(), first.height(), first.pixels(), pngA));
    ASSERT_TRUE(stage::encodePng(second.width(), second.height(), second.pixels(), pngB));
    EXPECT_EQ(pngA, pngB);

    pipa::test::TempDir dir;
    ASSERT_TRUE(stage::writeSnapshot(dir.file("shot.png")));
    std::string bytes = dir.read("shot.png");
    auto* decoded = stage::Texture2D::createWithImageData(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getPixelsWide(), 100);
    // The decoded file must match the frame drawn above byte for byte, which ties the snapshot to
    // the same size, scene and channel order as draw().
    EXPECT_EQ(decoded->getPixels(), first.pixels());
    EXPECT_EQ(stage::visibleLabelTexts(), std::vector<std::string>{"加载中 99%"});
    // The scene is still running, so the failure comes from the path: the folder is not created on
    // the way, and the error is reported through the return value.
    EXPECT_FALSE(stage::writeSnapshot(dir.file("missing-folder/shot.png")));
}

// The fixture has created a scene but not handed it to the Director, so there is nothing to
// capture: the snapshot reports false and the list of texts is empty.
TEST_F(Render, SnapshotWithoutRunningSceneFails) {
    pipa::test::TempDir dir;
    EXPECT_FALSE(stage::writeSnapshot(dir.file("shot.png")));
    EXPECT_TRUE(stage::visibleLabelTexts().empty());
}

}  // namespace
