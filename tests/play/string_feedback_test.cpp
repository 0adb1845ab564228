// What a press shows on a main string, and what the end of the string's shake
// puts back: tint, position and the glyph of the played pitch.
#include <gtest/gtest.h>

#include "stage/director.h"
#include "tests/play/play_scene_fixture.h"
#include "tests/play/sprite_picture.h"

namespace {

using pipa::test::pictureOf;
using pipa::test::PlaySceneTest;

const float kStringX[4] = {384, 470, 555, 643};

// Tuning 0. A press shows the glyph of the pressed pitch in its "_ipad" picture;
// after the shake the glyph follows the visibility rule again.
struct Press {
    bool novice;
    int string, code;
    int glyph;               // index in the glyph list
    const char* pressed;     // its picture while pressed and shaking
    const char* afterShake;  // its picture once the shake is over; empty: hidden
};
const Press kPresses[] = {
    {true, 0, 3, 4, "seven-_ipad.png", "seven-.png"},
    {true, 0, 0, 1, "five#-_ipad.png", ""},        // a sharp
    {true, 1, 12, 13, "one_ipad.png", "one.png"},  // the open string: the glyph by the cap
    {true, 3, 11, 51, "five+_ipad.png", "five+.png"},
    {false, 2, 6, 33, "six_ipad.png", ""},
    {false, 3, 12, 39, "five_ipad.png", ""},
};

class StringFeedback : public PlaySceneTest {
protected:
    // Runs `check` for each case on a scene started with that case's novice flag.
    template <typename Check>
    void forEachPress(Check check) {
        for (bool novice : {false, true}) {
            host->script("isNoviceNo", novice ? "true" : "false");
            start();
            for (const Press& c : kPresses) {
                if (c.novice != novice)
                    continue;
                SCOPED_TRACE(testing::Message() << c.string << "/" << c.code);
                check(c);
            }
            stage::Director::getInstance()->end();
        }
    }
    // The stopped part, from the top down to the pressed segment, is gray; the open
    // string stops nothing.
    void expectTint(const Press& c, bool stopped) {
        for (int p = 0; p < 13; ++p) {
            const bool gray = stopped && c.code != 12 && p <= c.code;
            EXPECT_EQ(mainSegment(13 * c.string + p)->getColor(),
                      gray ? stage::Color3B::gray() : stage::Color3B::white())
                << p;
        }
    }
};

TEST_F(StringFeedback, APressShowsItsSparkTintAndIpadGlyph) {
    forEachPress([this](const Press& c) {
        const int index = 13 * c.string + c.code;
        const stage::Vec2 at = segmentCentre(index);
        touchBegin(1, at.x, at.y);
        EXPECT_TRUE(
            scene->state().pressSparks()->at<stage::Node>(static_cast<size_t>(index))->isVisible());
        expectTint(c, true);
        EXPECT_TRUE(mainGlyph(c.glyph)->isVisible());
        EXPECT_EQ(pictureOf(mainGlyph(c.glyph)), c.pressed);

        touchEnd(1, at.x, at.y);  // the pluck: the tip goes, tint and glyph stay
        frames(30);
        EXPECT_FALSE(
            scene->state().pressSparks()->at<stage::Node>(static_cast<size_t>(index))->isVisible());
        EXPECT_EQ(scene->state().shakingSegment()[c.string], c.code);
        expectTint(c, true);
        EXPECT_TRUE(mainGlyph(c.glyph)->isVisible());
        EXPECT_EQ(pictureOf(mainGlyph(c.glyph)), c.pressed);
        frames(30);
    });
}

TEST_F(StringFeedback, TheShakesEndRestoresTintPositionAndGlyph) {
    forEachPress([this](const Press& c) {
        const stage::Vec2 at = segmentCentre(13 * c.string + c.code);
        touchBegin(1, at.x, at.y);
        touchEnd(1, at.x, at.y);
        frames(60);  // the ten swings take 0.96 s
        EXPECT_EQ(scene->state().shakingSegment()[c.string], -1);
        expectTint(c, false);
        for (int p = 0; p < 13; ++p) {
            stage::Sprite* segment = mainSegment(13 * c.string + p);
            EXPECT_EQ(segment->getNumberOfRunningActions(), 0u) << p;
            EXPECT_FLOAT_EQ(segment->getPositionX(), kStringX[c.string]) << p;
        }
        const std::string afterShake = c.afterShake;
        EXPECT_EQ(mainGlyph(c.glyph)->isVisible(), !afterShake.empty());
        if (!afterShake.empty()) {
            EXPECT_EQ(pictureOf(mainGlyph(c.glyph)), afterShake);
        }
    });
}

}  // namespace
