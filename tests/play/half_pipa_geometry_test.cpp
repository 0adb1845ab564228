// Where the extended view puts its strings, glyphs, caps and wheel, on a
// 720 x 1280 screen with and without an unsafe edge.
#include <gtest/gtest.h>

#include "stage/director.h"
#include "tests/play/play_scene_fixture.h"
#include "tests/play/sprite_picture.h"

namespace {

using pipa::test::pictureOf;
using pipa::test::PlaySceneTest;
using HalfPipaGeometry = PlaySceneTest;

// The centre of each string, from string 0 to string 3, in the layer's own coordinates. They hold
// with and without an edge, because the scale applies to the layer as a whole.
const float kStringX[4] = {240, 325, 411, 498};
// Segment p spans kBounds[p + 1] to kBounds[p]; the top of segment 0 is taken
// from each case, since it grows with the edge.
const float kBounds[31] = {0,      1269.5, 1245.5, 1221.5, 1197.5, 1173.5, 1149.5, 1113.5,
                           1085.5, 1057.5, 1029.5, 1001.5, 973.5,  951.5,  929.5,  907.5,
                           885.5,  863.5,  841.5,  819.5,  797.5,  775.5,  753.5,  731.5,
                           709.5,  687.5,  665.5,  643.5,  621.5,  599.5,  496.5};

// Segment tags run up to 219, so a cap (tag 200 + s) is told apart by its draw order.
stage::Node* capOf(stage::Node* layer, int string) {
    for (stage::Node* child : layer->getChildren()) {
        // Segment i has the tag 100 + i, so tag 200 also belongs to segment 100, which is position
        // 10 of string 3. Only the draw order of 200 sets the cap apart.
        if (child->getTag() == 200 + string && child->getLocalZOrder() == 200)
            return child;
    }
    return nullptr;
}

TEST_F(HalfPipaGeometry, SegmentsGlyphsAndCapsSitOnTheFourStrings) {
    struct Case {
        float edge;
        float top;    // of segment 0
        float scale;  // of the whole layer
    };
    // An edge of 40 raises the top of segment 0 by the same 40, from 1305.5 to 1345.5, and shrinks
    // the layer to 0.9375, which is 1200 / 1280, the screen's height less twice the edge.
    for (const Case& c : {Case{0, 1305.5f, 1.0f}, Case{40, 1345.5f, 0.9375f}}) {
        SCOPED_TRACE(c.edge);
        start(c.edge);
        stage::Node* layer = scene->getChildByTag(MainPlayScene::kTagHalfLayer);
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(layer->isVisible());
        EXPECT_FLOAT_EQ(layer->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(layer->getScaleY(), c.scale);
        for (int s = 0; s < 4; ++s) {
            for (int p = 0; p < 30; ++p) {
                SCOPED_TRACE(testing::Message() << s << "/" << p);
                // Thirty positions to a string: position 5 of string 2 is index 65, with segment
                // tag 165 and glyph tag 465.
                const int i = 30 * s + p;
                stage::Sprite* segment = halfSegment(i);
                EXPECT_EQ(segment->getParent(), layer);
                EXPECT_EQ(segment->getTag(), 100 + i);
                EXPECT_EQ(pictureOf(segment), s < 3 ? "string_normal.png" : "string_green.png");
                const stage::Rect box = segment->getBoundingBox();
                EXPECT_FLOAT_EQ(box.getMidX(), kStringX[s]);
                EXPECT_FLOAT_EQ(box.size.width, 23);
                EXPECT_FLOAT_EQ(box.getMaxY(), p == 0 ? c.top : kBounds[p]);
                // The lower end of each segment is the upper end of the next, so a string has no
                // gaps. The last segment is much the longest, from 599.5 down to 496.5.
                EXPECT_FLOAT_EQ(box.getMinY(), kBounds[p + 1]);

                stage::Sprite* glyph = halfGlyph(i);
                EXPECT_EQ(glyph->getTag(), 400 + i);
                EXPECT_FALSE(glyph->isVisible());
                EXPECT_FLOAT_EQ(glyph->getPositionX(), kStringX[s] - 6);
                // The open string's glyph sits below the string, by its cap.
                EXPECT_FLOAT_EQ(glyph->getPositionY(), p == 0 ? 533.5f : kBounds[p]);
            }
            // The cap stands on its bottom edge at 494, which is 2.5 below the string's lower end
            // at 496.5, and so covers it.
            stage::Node* cap = capOf(layer, s);
            ASSERT_NE(cap, nullptr);
            EXPECT_EQ(cap->getPosition(), stage::Vec2(kStringX[s] - 1, 494));
            EXPECT_EQ(cap->getAnchorPoint(), stage::Vec2(0.5f, 0));
            EXPECT_EQ(pictureOf(dynamic_cast<stage::Sprite*>(cap)), "string_hat.png");
        }
        stage::Node* body = layer->getChildByTag(MainPlayScene::kTagHalfBody);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->getPosition(), stage::Vec2(360, 1280));
        EXPECT_EQ(body->getAnchorPoint(), stage::Vec2(0.5f, 1));
        stage::Node* wheel = layer->getChildByTag(MainPlayScene::kTagSkillWheel);
        stage::Node* spark = layer->getChildByTag(MainPlayScene::kTagWheelSpark);
        ASSERT_NE(wheel, nullptr);
        ASSERT_NE(spark, nullptr);
        EXPECT_EQ(wheel->getPosition(), stage::Vec2(120, 622.5f));
        // The spark lies exactly on the wheel but starts hidden, so only the wheel is seen at
        // first.
        EXPECT_EQ(spark->getPosition(), stage::Vec2(120, 622.5f));
        EXPECT_TRUE(wheel->isVisible());
        EXPECT_FALSE(spark->isVisible());
        // Ends this run, so the next case builds its scene anew with another edge.
        stage::Director::getInstance()->end();
    }
}

// Position p is p semitones above the open string. In the picture names each minus is an octave
// down and each plus an octave up. From "five--", 24 semitones lead to "five" and 5 more to
// "one+", which is glyph 29. In the same way glyph 95, position 5 of string 3, rises from "five-"
// to "one".
TEST_F(HalfPipaGeometry, GlyphsNameTheNotesFromEachOpenStringUpward) {
    start();  // tuning 0
    struct Case {
        int glyph;
        const char* picture;
    };
    const Case cases[] = {
        {0, "five--_ipad.png"},  {29, "one+_ipad.png"},   {30, "one-_ipad.png"},
        {59, "four+_ipad.png"},  {60, "two-_ipad.png"},   {89, "five+_ipad.png"},
        {90, "five-_ipad.png"},  {119, "one++_ipad.png"}, {95, "one_ipad.png"},
        {1, "five#--_ipad.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(pictureOf(halfGlyph(c.glyph)), c.picture) << c.glyph;
}

}  // namespace
