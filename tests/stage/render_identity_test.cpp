// Frames of representative scenes at several screen sizes must keep their
// bytes: each is compared with the digest of what the renderer drew before it
// had fast paths (for frames with pictures drawn smaller than they are, since
// those are filtered), and with the same frame drawn through the per-pixel
// path alone. Scenes use the generated pictures as the app loads them, and a few
// made here for alpha values between 0 and 255.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/net/md5.h"
#include "stage/autorelease_pool.h"
#include "stage/clipping_node.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/layer_color.h"
#include "stage/renderer.h"
#include "stage/scale9_sprite.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "tests/stage/stage_fixtures.h"
#include "tools/assetgen/picture_catalog.h"

namespace {

using stage::Color3B;
using stage::Color4B;
using stage::Rect;
using stage::Size;
using stage::Sprite;
using stage::Vec2;

// Alpha rising from 0 to 255 along x, colours changing along y.
stage::Texture2D* ramp(int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The casts keep the low eight bits, so red jumps from 222 at row 6 to 3 at row 7 (259
            // - 256). Alpha divides by w - 1 to reach exactly 255 in the last column, so w must be
            // at least 2; at w = 52 it rises by 5 per column.
            px.insert(px.end(),
                      {static_cast<uint8_t>(y * 37), static_cast<uint8_t>(255 - y * 11),
                       static_cast<uint8_t>(x * 5 + y), static_cast<uint8_t>(x * 255 / (w - 1))});
        }
    }
    return stage::Texture2D::createWithPixels(w, h, std::move(px));
}

Sprite* picture(stage::Node* parent, const std::string& name, float x, float y, int z = 0) {
    Sprite* s = Sprite::create(name);
    EXPECT_NE(s, nullptr) << name;
    // A missing picture has already failed the test. An empty sprite that belongs to no parent is
    // returned so callers can still chain calls such as setScale.
    if (s == nullptr)
        return Sprite::create();
    s->setPosition(x, y);
    parent->addChild(s, z);
    return s;
}

// Pictures unscaled, scaled, flipped, tinted, faded, on half pixels and over
// every edge of the screen.
void pictures(stage::Scene* root, bool backdrop) {
    if (backdrop)
        picture(root, "bg.png", 360, 640);
    picture(root, "bg_opus_pipa.png", 360, 600);
    // Positions on halves and quarters, moved by another eighth per segment below, so edges fall
    // at many different fractions of a pixel.
    const float xs[4] = {228.5f, 313.5f, 399.5f, 484.25f};
    for (int s = 0; s < 4; ++s) {
        for (int p = 0; p < 6; ++p) {
            // The source height grows by 7.3 per step, from 28 to 64.5, so most segments end part
            // of the way through a row of the picture.
            Sprite* seg = Sprite::create(s % 2 ? "string_green.png" : "string_normal.png",
                                         Rect(0, 0, 23, 28.0f + p * 7.3f));
            seg->setAnchorPoint(Vec2(0.5f, 0));
            seg->setPosition(xs[s] + p * 0.125f, 1000.0f - p * 80);
            // Tints one segment in three, which is 8 of the 24, so tinted and plain draws of the
            // same picture stand side by side.
            if ((s + p) % 3 == 0)
                seg->setColor(Color3B::gray());
            root->addChild(seg, 2);
        }
    }
    struct Placed {
        const char* name;
        float x, y, sx, sy;
        uint8_t opacity;
        Color3B tint;
    };
    // A negative scale mirrors the picture. The rows mix mirroring, shrinking, tint and opacity,
    // and the edge cases make the renderer cut the drawn area on each side of the screen or skip
    // it altogether.
    const Placed placed[] = {
        {"two#_ipad.png", 194.3f, 800.6f, 1, 1, 255, Color3B::white()},
        {"five_ipad.png", 300, 820, 1.5f, 1.5f, 255, Color3B::white()},
        {"six#-_ipad.png", 420, 790, 0.37f, 0.37f, 200, Color3B::white()},
        {"one#+_ipad.png", 520, 780, -1, 1, 255, Color3B(255, 128, 0)},
        {"three_ipad.png", 610, 760, 2, -1.25f, 90, Color3B(20, 200, 255)},
        {"btn_skill_wheel.png", 10, 400, 1, 1, 255, Color3B::white()},      // over the left edge
        {"btn_skill_wheel.png", 715, 420, 1.3f, 1, 255, Color3B::white()},  // the right edge
        {"btn_play.png", 360, 1275, 1, 1, 160, Color3B::white()},           // the top edge
        {"btn_pause.png", 200, 3, 3.3f, 3.3f, 255, Color3B::gray()},        // the bottom edge
        {"btn_next.png", 900, 640, 1, 1, 255, Color3B::white()},            // off the design
        {"btn_pre.png", -300, -200, 1, 1, 255, Color3B::white()},           // far outside
        {"icon_note_loading.png", 360, 300, 0.75f, 2.5f, 255, Color3B::white()},
    };
    for (const Placed& p : placed) {
        Sprite* s = picture(root, p.name, p.x, p.y, 3);
        s->setScale(p.sx, p.sy);
        s->setOpacity(p.opacity);
        s->setColor(p.tint);
    }
    // A fading group: its opacity reaches the children.
    stage::Node* group = stage::Node::create();
    group->setOpacity(140);
    // Without this the group's 140 would stay on the group, which draws nothing itself, and both
    // buttons would come out fully opaque.
    group->setCascadeOpacityEnabled(true);
    group->setPosition(100.25f, 150.75f);
    root->addChild(group, 4);
    picture(group, "btn_repeat.png", 0, 0);
    picture(group, "btn_exit_songs.png", 90, 10)->setScale(0.5f);
    // Part of a picture, stretched unevenly.
    Sprite* part = Sprite::create("bg_opern.png", Rect(30, 30, 60, 60));
    part->setPosition(600, 200);
    // The 60 x 60 part becomes 102 x 36: enlarged along x and reduced along y in the same draw.
    part->setScale(1.7f, 0.6f);
    root->addChild(part, 4);
}

// Colour layers, nine-slices, and a made-up picture with translucent texels.
void panels(stage::Scene* root, bool backdrop) {
    if (backdrop)
        root->addChild(stage::LayerColor::create(Color4B(233, 225, 211, 255)));
    // Translucent, and 100 units of it lie left of the screen: it spans x from -100 to 400, so
    // blending and cutting at the edge meet in one fill.
    stage::LayerColor* veil = stage::LayerColor::create(Color4B(20, 60, 90, 120), 500, 300);
    veil->setPosition(-100, 900);
    root->addChild(veil, 1);
    // Runs from x = 700.4 to 733.7 and from below the bottom to above the top, so it has a
    // fractional left edge and is cut on the other sides at the design size.
    stage::LayerColor* edge = stage::LayerColor::create(Color4B(200, 0, 40, 255), 33.3f, 2000);
    edge->setPosition(700.4f, -100);
    root->addChild(edge, 1);
    auto* opern = stage::Scale9Sprite::create("bg_opern.png", Rect(40, 40, 40, 40));
    opern->setAnchorPoint(Vec2(0, 0));
    opern->setPreferredSize(Size(720, 480));
    opern->setPosition(0, 760);
    root->addChild(opern, 2);
    auto* frame = stage::Scale9Sprite::create("bg_opern_frame_top.png", Rect(40, 40, 40, 40));
    frame->setAnchorPoint(Vec2(0, 0));
    // The fractional size puts the far edges at x = 710.5 and y = 1200.25, so the stretched slices
    // do not end on whole units.
    frame->setPreferredSize(Size(700.5f, 410.25f));
    frame->setPosition(10, 790);
    frame->setOpacity(230);
    root->addChild(frame, 3);
    auto* bottom = stage::Scale9Sprite::create("bg_opern_frame_bottom.png", Rect(25, 20, 670, 40));
    bottom->setAnchorPoint(Vec2(0, 0));
    bottom->setPreferredSize(Size(720, 80));
    bottom->setPosition(0, 1200);
    root->addChild(bottom, 3);
    // One texture is shared by all six sprites below, so they differ only in placement, scale,
    // tint and opacity.
    stage::Texture2D* alpha = ramp(52, 24);
    struct Placed {
        float x, y, sx, sy;
        Color3B tint;
        uint8_t opacity;
    };
    // The first is the plain case; the next two add only a tint or only a fade. Then come
    // enlargement, mirroring with both, and a sprite 104 wide centred at 700, which reaches 752
    // and crosses the right edge.
    for (const Placed& p : {Placed{100, 600, 1, 1, Color3B::white(), 255},
                            Placed{260, 600, 1, 1, Color3B(90, 255, 180), 255},
                            Placed{420, 600, 1, 1, Color3B::white(), 77},
                            Placed{150.5f, 400.5f, 4.2f, 3, Color3B::white(), 255},
                            Placed{450, 380, -2.5f, 5.5f, Color3B(255, 40, 40), 200},
                            Placed{700, 40, 2, 2, Color3B::white(), 255}}) {
        Sprite* s = Sprite::createWithTexture(alpha);
        s->setPosition(p.x, p.y);
        s->setScale(p.sx, p.sy);
        s->setColor(p.tint);
        s->setOpacity(p.opacity);
        root->addChild(s, 4);
    }
}

// Text in both scripts at several sizes, colours and fades, clipped boxes and
// lines over the edges.
void labels(stage::Scene* root, bool backdrop) {
    if (backdrop)
        picture(root, "bg.png", 360, 640);
    struct Text {
        const char* text;
        float size, x, y;
        Color4B colour;
        uint8_t opacity;
    };
    // Sizes, positions and colours vary together. The fading text has a colour alpha of 200 as
    // well as an opacity of 150, so both have to be applied. The last two lines sit across the top
    // and bottom edges.
    for (const Text& t :
         {Text{"加载中 99%", 28, 360, 1200, Color4B(255, 255, 255, 255), 255},
          Text{"是否退出歌曲练习？", 40, 360, 1100, Color4B(40, 20, 10, 255), 255},
          Text{"Hg yinfu 0123456789", 13, 120.3f, 1000.7f, Color4B(0, 90, 200, 255), 255},
          Text{"半透明 fading", 33, 400, 900, Color4B(255, 255, 0, 200), 150},
          Text{"off the left edge 左", 30, 10, 800, Color4B(255, 255, 255, 255), 255},
          Text{"off the right edge 右", 30, 710, 700, Color4B(200, 255, 200, 255), 255},
          Text{"top", 60, 360, 1278, Color4B(255, 100, 100, 255), 255},
          Text{"bottom 底", 60, 360, 2, Color4B(100, 100, 255, 255), 255}}) {
        auto* label = stage::Label::createWithSystemFont(t.text, "Arial", t.size);
        label->setTextColor(t.colour);
        label->setOpacity(t.opacity);
        label->setPosition(t.x, t.y);
        root->addChild(label, 1);
    }
    auto* boxed = stage::Label::createWithSystemFont(
        "两行文字\nclipped to its box, right aligned", "Arial", 24, Size(300, 50),
        stage::TextHAlignment::Right, stage::TextVAlignment::Center);
    boxed->setPosition(400, 500);
    root->addChild(boxed, 1);
    auto* scaled = stage::Label::createWithSystemFont("放大 x1.75", "Arial", 20);
    scaled->setScale(1.75f);
    // This label is coloured through the node's tint, where the ones in the list use the text
    // colour, so both ways of colouring text are in the frame.
    scaled->setColor(Color3B(255, 180, 0));
    scaled->setPosition(250, 300);
    root->addChild(scaled, 1);
}

// Stencils: a glyph's ink keeps a picture and a text, inverted keeps the rest.
void clipping(stage::Scene* root, bool backdrop) {
    if (backdrop)
        root->addChild(stage::LayerColor::create(Color4B(30, 30, 30, 255)));
    // Three cases side by side at x = 160, 360 and 560: the first keeps what lies under the ink,
    // the second is inverted, and the third raises the alpha threshold from 0.5 to 1.
    for (int i = 0; i < 3; ++i) {
        Sprite* stencil = Sprite::create("two#_ipad.png");
        stencil->setScale(4);
        auto* clip = stage::ClippingNode::create(stencil);
        clip->setAlphaThreshold(i == 2 ? 1.0f : 0.5f);
        clip->setInverted(i == 1);
        clip->setPosition(160.0f + i * 200, 640);
        // Children are placed relative to the clipping node, so (0, 0) puts the picture over the
        // stencil. The text is added at a higher order and is cut by the same stencil.
        picture(clip, "bg_opus_pipa.png", 0, 0)->setScale(0.6f);
        auto* text = stage::Label::createWithSystemFont("剪 clip", "Arial", 36);
        clip->addChild(text, 1);
        root->addChild(clip, 1);
    }
}

// Draws straight onto the renderer with a turned and sheared transform, as no
// node does today: the per-pixel path for every primitive.
class TurnedDraws : public stage::Node {
public:
    // The pool takes over the reference from new, so the caller owns nothing and the scene keeps
    // the node alive once it is added.
    static TurnedDraws* create(stage::Texture2D* texture) {
        auto* node = new TurnedDraws(texture);
        node->autorelease();
        return node;
    }
    // Balances the retain in the constructor. Between the two, the node keeps its texture alive
    // whatever the pool does.
    ~TurnedDraws() override { texture_->release(); }
    void draw(stage::Renderer& renderer, const stage::AffineTransform& transform,
              uint8_t opacity) override {
        stage::AffineTransform turn;
        const float angle = 0.5f;
        // A rotation by 0.5 radians. Multiplied on the right, it acts before the node's own
        // transform, so the drawing turns about the node's origin.
        turn.a = std::cos(angle), turn.b = std::sin(angle);
        turn.c = -std::sin(angle), turn.d = std::cos(angle);
        stage::AffineTransform shear;
        // Moves x by 0.4 for each unit of y, and tx adds 100 more: the point (0, 100) goes to x =
        // 140 with y unchanged.
        shear.c = 0.4f;
        shear.tx = 100;
        renderer.drawTexture(*texture_, Rect(0, 0, 52, 24), Rect(0, 0, 150, 90), transform * turn,
                             Color4B(255, 255, 255, opacity));
        // The source rectangle runs from -4 to 56 across and 3 to 33 down, beyond the 52 x 24
        // texture, so reading outside the picture is covered under a shear too. Its alpha is
        // fixed; only the first draw follows the node's opacity.
        renderer.drawTexture(*texture_, Rect(-4, 3, 60, 30), Rect(10, 100, 120, 60),
                             transform * shear, Color4B(200, 100, 255, 180));
        renderer.fillRect(Rect(200, 0, 80, 80), transform * turn, Color4B(0, 200, 90, 140));
        std::vector<uint8_t> mask(17 * 9);
        // Multiplying by 29 and keeping eight bits scatters the coverage: entry 8 is 232 and entry
        // 9 is 5, so neighbouring cells differ strongly.
        for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 29);
        renderer.drawAlphaMask(mask.data(), 17, 9, Rect(-50, 150, 170, 90), transform * shear,
                               Color4B(255, 240, 0, 220));
        // The one draw here without a turn or shear: 51 x 27 is exactly three times the 17 x 9
        // mask, a contrast to the sheared one above.
        renderer.drawAlphaMask(mask.data(), 17, 9, Rect(300, 150, 51, 27), transform,
                               Color4B(255, 0, 240, 255));
    }

private:
    explicit TurnedDraws(stage::Texture2D* texture) : texture_(texture) { texture_->retain(); }
    stage::Texture2D* texture_;
};

void turned(stage::Scene* root, bool backdrop) {
    if (backdrop)
        root->addChild(stage::LayerColor::create(Color4B(10, 10, 60, 255)));
    // The size must stay 52 x 24, since draw names that as the full source rectangle.
    TurnedDraws* draws = TurnedDraws::create(ramp(52, 24));
    draws->setPosition(200, 500);
    draws->setOpacity(210);
    root->addChild(draws);
}

// A screen size in pixels; the design stays 720 x 1280 for each of them.
struct Screen {
    int width, height;
};
// The height sets the scale: 1 for the first screen, 1.5 for the second, about 0.78 for the third
// and 0.5625 for the last. This covers unscaled, enlarged and reduced frames, and one wider than
// it is high.
const Screen kScreens[] = {{720, 1280}, {1080, 1920}, {601, 997}, {1280, 720}};
// Sizes the digest list of every scene. A new screen needs a new digest in each scene: a list left
// shorter still compiles, but its last entry is a null pointer.
constexpr size_t kScreenCount = sizeof(kScreens) / sizeof(kScreens[0]);

// One parameter of the test: a builder that fills an empty scene, and the conditions under which
// it is drawn.
struct SceneCase {
    const char* name;
    void (*build)(stage::Scene*, bool backdrop);
    bool backdrop;  // a full-screen picture or layer first
    // Part of the expected bytes wherever nothing opaque covers it. An alpha below 255 makes the
    // draws blend onto a translucent frame.
    Color4B clear;
    const char* digests[kScreenCount];  // one per screen, in kScreens' order
};

// All builders but clipping appear twice, once over an opaque backdrop and once straight on a
// clear colour with alpha below 255. Changing a builder, a clear colour or a picture it loads
// changes the digests of its rows.
const SceneCase kScenes[] = {
    {"pictures",
     pictures,
     true,
     Color4B(0, 0, 0, 255),
     {"81f3989a965dc320f1751fa3bb98816d", "ccc2522202d05b8d1177d349bde5025a",
      "c7dbaafac8a38dfb1e3eb8dae48e10bc", "130747312752e7c533f85d93c932848d"}},
    {"pictures_on_clear",
     pictures,
     false,
     Color4B(0, 0, 0, 0),
     {"aab209056f81318e9ac99c0e7c2358de", "657cc5d2c4247b98ed4d424dab691855",
      "849b36f4adad849e3bfe08e07aa52332", "9fc8d9da700135ed95e58538655888f4"}},
    {"panels",
     panels,
     true,
     Color4B(0, 0, 0, 255),
     {"7424f916aaf8f4ef9dee553669a56860", "274aa4ea243d4545aa23f5e521d4afff",
      "4f2cb6032bd441284c207dffd7d6bab5", "4dfe3e503bf21333f6ac48afc500960b"}},
    {"panels_on_tinted_clear",
     panels,
     false,
     Color4B(40, 80, 120, 100),
     {"9eadba352f76475b35d7417d6080585b", "83446977572f150eed204369814fc576",
      "9b4fd9f0fef2aee9edf06530569cf899", "23efa33bfa6fc93946da9a9b24f6a0ef"}},
    {"labels",
     labels,
     true,
     Color4B(0, 0, 0, 255),
     {"0f76f29fa99b7dcc357a52f4de422464", "c3c4f17d3ecc8951687d261af5cbdc94",
      "9c94c2030cfe19f0859de8757437e82b", "8ccbc0bbc190e0b74683e073fc9c6fa7"}},
    {"labels_on_clear",
     labels,
     false,
     Color4B(0, 0, 0, 0),
     {"fecd073626bf45fc111afdd898426ac3", "c46288c97567698b38aaf1abf85ba5bc",
      "ecd0f5af342c8cc72cb31f0e807ea637", "bfe8cea14a360048a0d2a7bfef72d982"}},
    {"clipping",
     clipping,
     true,
     Color4B(0, 0, 0, 255),
     {"261a055fcae91c38bc8d0704f9aa6ddf", "11138635dc81ea17213a17dd0731ea93",
      "5b296b9c829180e2a2f3269d910f7080", "6dfcdd188f4384724f036199d48bbac1"}},
    {"turned",
     turned,
     true,
     Color4B(0, 0, 0, 255),
     {"96b0fa385841ecba109234dc4307dca3", "22651cc55e7e783cd91f91a5c05fcd85",
      "473e615c4762a30603588f874bc00d66", "0f6068986676e1736fb6802a3735a0f5"}},
    {"turned_on_clear",
     turned,
     false,
     Color4B(90, 0, 0, 60),
     {"9ec199b4c3c76e2d5cc6d6a8a785f0c7", "4fc55a89e01c04bb49f821b36c90d19e",
      "10ef6f37101ccf5f8a13845aec19e0ab", "6b6844de30656d6f057b200f615fadd9"}},
};

// Solid colours changing along x and y, alpha 255 everywhere.
stage::Texture2D* opaqueChecks(int w, int h) {
    // At the 14 x 10 used below no channel wraps: red ends at 247 and green at 207. Blue switches
    // between 255 and 40 from one texel to the next, so a sample taken one texel off shows up.
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 23),
                                 static_cast<uint8_t>((x + y) % 2 ? 255 : 40), 255});
    }
    return stage::Texture2D::createWithPixels(w, h, std::move(px));
}

// Hashes the raw bytes in order, so one channel of one pixel off by a single level gives another
// string. The result is hexadecimal text, to compare with the digests in the table.
std::string digest(const std::vector<uint8_t>& pixels) {
    MD5::MD5 md5;
    md5.update(pixels.data(), static_cast<unsigned>(pixels.size()));
    return md5.finalize().hexdigest();
}

// Makes the generated pictures loadable by name for each case and puts the shared director back
// afterwards.
class RenderIdentity : public testing::TestWithParam<SceneCase> {
protected:
    void TearDown() override {
        stage::AutoreleasePool::getInstance().drain();
        auto* director = stage::Director::getInstance();
        // The director is a singleton and the last screen leaves it at 1280 x 720. Without this,
        // later tests in the same process would run with that size.
        director->setFrameSize(720, 1280);
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
    }
    pipa::test::SearchPathsScope paths{std::string(PIPA_BINARY_DIR) + "/assets",
                                       pipa::assets::searchPathFolders()};
};

TEST_P(RenderIdentity, FramesKeepTheirBytesOnEveryScreen) {
    const SceneCase& c = GetParam();
    for (size_t i = 0; i < kScreenCount; ++i) {
        const Screen& screen = kScreens[i];
        SCOPED_TRACE(testing::Message()
                     << c.name << " on " << screen.width << "x" << screen.height);
        auto* director = stage::Director::getInstance();
        // The screen and design must be set before the scene is built and before forDirector makes
        // a renderer, since the renderer takes its setup from the director.
        director->setFrameSize(static_cast<float>(screen.width), static_cast<float>(screen.height));
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
        // Each screen gets its own scene, so nothing a node worked out for one size carries over
        // to the next.
        stage::Scene* root = stage::Scene::create();
        c.build(root, c.backdrop);
        // Draws the same scene into a new renderer on each call. Only the fast path switch differs
        // between two calls, so a difference in the digests comes from there, provided drawing
        // leaves the scene unchanged.
        auto draw = [&](bool fastPaths) {
            stage::Renderer frame = stage::Renderer::forDirector();
            frame.setFastPaths(fastPaths);
            frame.clear(c.clear);
            frame.render(root);
            return digest(frame.pixels());
        };
        const std::string fast = draw(true);
        // The two checks find different changes: the stored digest notices both paths changing
        // together, and the comparison after it notices one path leaving the other.
        EXPECT_EQ(fast, c.digests[i]);
        EXPECT_EQ(fast, draw(false)) << "the fast paths and the per-pixel path differ";
        // Lets go of this screen's scene and the textures made for it before the next is built, so
        // they do not pile up over the four screens.
        stage::AutoreleasePool::getInstance().drain();
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, RenderIdentity, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneCase>& info) {
                             // The name becomes part of the test's name, so each scene needs its
                             // own, made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// Straight onto a small frame: each placement, tint, part of the picture and
// clip, drawn row by row and pixel by pixel, must give the same bytes.
TEST(RenderFastPaths, MatchThePerPixelPathForEveryPlacement) {
    stage::Texture2D* opaque = opaqueChecks(14, 10);
    stage::Texture2D* blended = ramp(52, 24);
    // These two checks guard the loops below: if both textures counted as opaque, or neither did,
    // one kind of draw would go untested without any failure.
    ASSERT_TRUE(opaque->isOpaque());
    ASSERT_FALSE(blended->isOpaque());
    std::vector<uint8_t> coverage(7 * 5);
    // Wraps at 256 like the mask above: entry 4 is 212 and entry 5 is 9, giving patches on both
    // sides of the stencil's threshold.
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = static_cast<uint8_t>(i * 53);
    enum Clip { kNoClip, kClipRect, kStencil };
    // No tint, a grey that changes colour but not alpha, and a colour at about half alpha.
    const Color4B tints[] = {{255, 255, 255, 255}, {166, 166, 166, 255}, {255, 90, 20, 128}};
    for (stage::Texture2D* texture : {opaque, blended}) {
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        // All of it, a part, and more than all of it (the edges repeat).
        for (const Rect& source :
             {Rect(0, 0, w, h), Rect(2, 1, w - 5, h - 3), Rect(-3, -2, w + 6, h + 4)}) {
            for (const Color4B& tint : tints) {
                for (Clip clip : {kNoClip, kClipRect, kStencil}) {
                    // The factor 1.0001 is almost an exact copy: 14 texels become 14.0014 pixels.
                    // It checks that a shortcut for unscaled pictures gives the right bytes so
                    // close to its limit. -1 mirrors, and the others shrink or enlarge.
                    for (float sx : {1.0f, -1.0f, 0.5f, 1.5f, 2.25f, 1.0001f}) {
                        for (float sy : {1.0f, -1.0f, 0.7f}) {
                            for (float offset : {0.0f, 0.25f, 0.5f}) {
                                SCOPED_TRACE(testing::Message()
                                             << "texture " << w << "x" << h << " source "
                                             << source.origin.x << "," << source.origin.y
                                             << " tint " << int(tint.r) << "," << int(tint.a)
                                             << " clip " << clip << " scale " << sx << "," << sy
                                             << " offset " << offset);
                                // Scales first and then moves, so the offset is not scaled. With
                                // sx = -1 the 14 wide texture covers x from 6 to 20, while the 52
                                // wide one runs to -32 and is cut at the left edge.
                                const stage::AffineTransform t =
                                    stage::AffineTransform::translation(20 + offset, 14 + offset) *
                                    stage::AffineTransform::scaling(sx, sy);
                                auto draw = [&](bool fastPaths) {
                                    // A new renderer for each draw, so no clip or stencil from an
                                    // earlier combination remains. That is also why the clip
                                    // pushed below needs no pop.
                                    stage::Renderer r(64, 48, stage::Renderer::flipY(48));
                                    r.setFastPaths(fastPaths);
                                    r.clear(Color4B(30, 60, 90, 128));
                                    // Every colour and alpha below the draws.
                                    r.drawTexture(*blended, Rect(0, 0, 52, 24), Rect(0, 0, 64, 48),
                                                  stage::AffineTransform(), tints[0]);
                                    // The clip goes through the same transform as the draws, so it
                                    // is mirrored, scaled and shifted by fractions along with
                                    // them.
                                    if (clip == kClipRect)
                                        r.pushClipRect(Rect(8, 6, 40.5f, 30), t);
                                    if (clip == kStencil) {
                                        // Patches of allowed and kept pixels.
                                        r.beginStencil(0.5f);
                                        // Between beginStencil and endStencil the mask decides
                                        // which pixels later draws may touch. It is stretched over
                                        // the whole frame, so its patches cut through the shapes
                                        // in many places.
                                        r.drawAlphaMask(coverage.data(), 7, 5, Rect(0, 0, 64, 48),
                                                        stage::AffineTransform(), tints[0]);
                                        r.endStencil(false);
                                    }
                                    r.drawTexture(*texture, source, Rect(0, 0, w, h), t, tint);
                                    // Starts left of and below the transform's origin and ends on
                                    // fractions, at 8.5 and 6.25. Its alpha follows the tint, so
                                    // it is a solid fill for two tints and a blended one for the
                                    // third.
                                    r.fillRect(Rect(-4, -3, 12.5f, 9.25f), t,
                                               Color4B(200, 100, 0, tint.a));
                                    r.fillRect(Rect(6, 2, 9, 11), t, Color4B(90, 250, 30, 91));
                                    r.drawAlphaMask(coverage.data(), 7, 5, Rect(3, 3, 14.5f, 10), t,
                                                    Color4B(0, 250, 120, tint.a));
                                    // The lambda returns the bytes by value, so they stay valid
                                    // after its renderer is gone.
                                    return r.pixels();
                                };
                                // Compared inside EXPECT_TRUE so that a failure does not print two
                                // whole frames; the trace above names the combination. The loops
                                // make 2916 of them, which is why the frame is kept small.
                                EXPECT_TRUE(draw(true) == draw(false));
                            }
                        }
                    }
                }
            }
        }
    }
    // Both textures are used up to the last combination, so the pool is drained only here and not
    // inside the loops.
    stage::AutoreleasePool::getInstance().drain();
}

}  // namespace
