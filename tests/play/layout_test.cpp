/*
 * Builds the play scene and checks where its strings, glyphs, menus and tips bar stand on a 720 by
 * 1280 stage, and which picture each note glyph carries. Host answers and the edge inset are read
 * while the scene is built, so a test scripts the host before start(). Nodes are then found by tag
 * from the scene or its main layer.
 */
#include <gtest/gtest.h>

#include "core/play/glyph_tables.h"
#include "stage/director.h"
#include "stage/layer_color.h"
#include "tests/play/play_scene_fixture.h"
#include "tests/play/sprite_picture.h"

namespace {

using pipa::test::pictureOf;
using pipa::test::PlaySceneTest;
using LayoutTest = PlaySceneTest;

TEST_F(LayoutTest, MainStringsMatchTheWorkedExample) {
    start();
    // The gaps are uneven (86, 85 and 88), so the centres are listed and not computed from a
    // spacing.
    const float stringX[4] = {384, 470, 555, 643};
    // Segment spans of string 0 from the top; every string repeats them.
    const float bottoms[13] = {1214, 1115,   1016,   925.8f, 835.6f, 745.4f, 655.2f,
                               565,  474.8f, 384.6f, 294.4f, 204.2f, 55.2f};
    const float tops[13] = {1313,   1214, 1115,   1016,   925.8f, 835.6f, 745.4f,
                            655.2f, 565,  474.8f, 384.6f, 294.4f, 204.2f};
    for (int s = 0; s < 4; ++s) {
        for (int p = 0; p < 13; ++p) {
            // Nodes are numbered string by string, 13 to a string: string 2, position 5 is node 31
            // and carries tag 131. The bounding box includes scale and anchor, so the test holds
            // however the sprite is anchored.
            stage::Rect box = mainSegment(13 * s + p)->getBoundingBox();
            EXPECT_NEAR(box.getMidX(), stringX[s], 1e-3) << s << "/" << p;
            EXPECT_NEAR(box.getMinY(), bottoms[p], 2e-3) << s << "/" << p;
            EXPECT_NEAR(box.getMaxY(), tops[p], 2e-3) << s << "/" << p;
            EXPECT_EQ(mainSegment(13 * s + p)->getTag(), 100 + 13 * s + p);
        }
        EXPECT_NEAR(mainGlyph(13 * s)->getPositionY(), 44,
                    1e-3);  // the open-string glyph, by the cap
        EXPECT_NEAR(mainGlyph(13 * s)->getPositionX(), stringX[s] - 6, 1e-3);
        // A fretted glyph sits on the top edge of its segment: position 5 is at 835.6, the edge
        // shared with segment 4. Position 0 is the exception, placed at 44 and not at tops[0].
        EXPECT_NEAR(mainGlyph(13 * s + 5)->getPositionY(), tops[5], 2e-3);
        stage::Node* cap =
            scene->getChildByTag(MainPlayScene::kTagMainLayer)->getChildByTag(200 + s);
        ASSERT_NE(cap, nullptr);
        EXPECT_NEAR(cap->getPositionY(), 44, 1e-3);
        // The first three caps stand one unit left of their string, the last one three units left
        // (640 against 643).
        EXPECT_NEAR(cap->getPositionX(), s < 3 ? stringX[s] - 1 : 640, 1e-3);
    }
}

TEST_F(LayoutTest, MenusAndTipsBarSitWhereTheLayoutPutsThem) {
    start();
    stage::Node* home = scene->getChildByTag(MainPlayScene::kTagMainLayer)
                            ->getChildByTag(MainPlayScene::kTagHomeMenu);
    ASSERT_NE(home, nullptr);
    const auto& items = home->getChildren();
    ASSERT_EQ(items.size(), 4u);
    const stage::Vec2 expected[4] = {{68, 1060}, {68, 960}, {0, -60}, {68, 1150}};
    // Items are matched by child order, so adding the buttons in another order fails here even if
    // each keeps its place.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(items[i]->getPosition(), expected[i]) << i;

    stage::Node* play = scene->getChildByTag(MainPlayScene::kTagPlayMenu);
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->isVisible());
    // Six even steps of about 121.54, symmetric about the middle: the first and last add up to
    // 720.
    const float xs[6] = {56.16f, 177.7f, 299.23f, 420.77f, 542.3f, 663.84f};
    ASSERT_EQ(play->getChildren().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(play->getChildren()[i]->getPositionX(), xs[i], 0.01) << i;
        EXPECT_FLOAT_EQ(play->getChildren()[i]->getPositionY(), 36);
    }
    stage::Node* wheel = scene->getChildByTag(MainPlayScene::kTagSkillWheel);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->getBoundingBox().origin, stage::Vec2(200, 120));

    auto* bar = dynamic_cast<stage::LayerColor*>(scene->getChildByTag(MainPlayScene::kTagTipsBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FLOAT_EQ(bar->getBoundingBox().getMinY(), 1232);
    EXPECT_FLOAT_EQ(bar->getBoundingBox().getMaxY(), 1280);
    EXPECT_EQ(bar->getColor(), stage::Color3B(254, 103, 110));
    EXPECT_EQ(bar->getOpacity(), 255);
    EXPECT_EQ(scene->getChildByTag(MainPlayScene::kTagMainLayer)->getScale(), 1.0f);
}

TEST_F(LayoutTest, AnEdgeInsetShrinksTheLayersAndClearsTheTipsBar) {
    start(40);
    // The inset is taken off at both ends, so 40 gives 1200 / 1280 = 0.9375, applied to both axes.
    const float s = (1280.0f - 80) / 1280;
    EXPECT_FLOAT_EQ(scene->getChildByTag(MainPlayScene::kTagMainLayer)->getScaleX(), s);
    EXPECT_FLOAT_EQ(scene->getChildByTag(MainPlayScene::kTagHalfLayer)->getScaleY(), s);
    auto* bar = dynamic_cast<stage::LayerColor*>(scene->getChildByTag(MainPlayScene::kTagTipsBar));
    EXPECT_EQ(bar->getOpacity(), 0);
    // The usual height of 48 plus the inset of 40.
    EXPECT_FLOAT_EQ(bar->getContentSize().height, 88);
    stage::Node* menu = bar->getChildByTag(MainPlayScene::kTagTipsMenu);
    stage::Node* text = menu->getChildByTag(MainPlayScene::kTagTipsText);
    EXPECT_FLOAT_EQ(text->getPositionX(), 32 + 16);  // m = 32
    EXPECT_FLOAT_EQ(text->getContentSize().width, 720 - 64 - 64);
}

TEST_F(LayoutTest, GlyphsShowOnlyNaturalNotesAndOnlyForNovices) {
    // Tuning 0: the degrees under glyph nodes 0..12 of each string, from its open note.
    const std::string degrees[4][13] = {
        {"five-", "five#-", "six-", "six#-", "seven-", "one", "one#", "two", "two#", "three",
         "four", "four#", "five"},
        {"one", "one#", "two", "two#", "three", "four", "four#", "five", "five#", "six", "six#",
         "seven", "one+"},
        {"two", "two#", "three", "four", "four#", "five", "five#", "six", "six#", "seven", "one+",
         "one#+", "two+"},
        {"five", "five#", "six", "six#", "seven", "one+", "one#+", "two+", "two#+", "three+",
         "four+", "four#+", "five+"},
    };
    for (bool novice : {false, true}) {
        host->script("isNoviceNo", novice ? "true" : "false");
        start();
        for (int s = 0; s < 4; ++s) {
            for (int p = 0; p < 13; ++p) {
                const std::string& degree = degrees[s][p];
                // A sharp stays hidden in both runs; a natural such as "one" shows only in the
                // novice run.
                const bool shown = novice && degree.find('#') == std::string::npos;
                stage::Sprite* glyph = mainGlyph(13 * s + p);
                EXPECT_EQ(glyph->isVisible(), shown) << novice << " " << s << "/" << p;
                // The picture depends on visibility too: a hidden glyph holds the _ipad variant, a
                // shown one the plain name.
                EXPECT_EQ(pictureOf(glyph), degree + (shown ? ".png" : "_ipad.png"))
                    << novice << " " << s << "/" << p;
            }
        }
        // Ends this scene so that the next start() builds a new one, which reads the changed
        // novice answer.
        stage::Director::getInstance()->end();
    }
}

TEST_F(LayoutTest, ReviewModeHidesTheShopButton) {
    host->script("getIsInReview", "true");
    start();
    stage::Node* home = scene->getChildByTag(MainPlayScene::kTagMainLayer)
                            ->getChildByTag(MainPlayScene::kTagHomeMenu);
    // One fewer than the four items of the normal home menu.
    EXPECT_EQ(home->getChildren().size(), 3u);
}

// Twelve entries make an octave, with a minus or plus for each octave away from the middle one.
// "one" is at 32, so "one--" is 24 lower at 8, "one+++" is 36 higher at 68, and "five-" is five
// semitones below "one" at 27.
TEST_F(LayoutTest, GlyphTablesFollowTheDegreeCycle) {
    EXPECT_EQ(noteNumberImages[0], "three---.png");
    EXPECT_EQ(noteNumberImagesIpad[0], "three---_ipad.png");
    EXPECT_EQ(noteNumberImages[8], "one--.png");
    EXPECT_EQ(noteNumberImages[32], "one.png");
    EXPECT_EQ(noteNumberImages[68], "one+++.png");
    EXPECT_EQ(noteNumberImagesIpad[69], "one#+++_ipad.png");
    EXPECT_EQ(noteNumberImages[27], "five-.png");
}

}  // namespace
