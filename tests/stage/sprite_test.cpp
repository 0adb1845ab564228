/*
 * Creates sprites, nine-slice sprites and menu images from picture files written to a temporary
 * folder, and checks their sizes, insets and failure results. The fixture points the engine's
 * search paths at that folder and collects log lines, so a test can also check what a failed load
 * reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/menu_item.h"
#include "stage/png_writer.h"
#include "stage/scale9_sprite.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "tests/stage/stage_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

class Sprites : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this, so TearDown has to remove it before the fixture is destroyed; a
        // later log line would otherwise write into a dead object.
        stage::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { stage::setLogSink(nullptr); }
    void picture(const std::string& name, int w, int h) {
        // Four bytes per pixel, all 200. The cast makes the product a size_t before it can
        // overflow an int.
        ASSERT_TRUE(stage::writePng(dir.file(name), w, h,
                                    std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 200)));
    }
    bool logged(const std::string& text) const {
        for (const std::string& l : lines) {
            if (l.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // The order matters: paths reads dir.path() while being built, and is destroyed first,
    // restoring the old search paths before the folder's owner goes.
    pipa::test::TempDir dir;
    pipa::test::SearchPathsScope paths{dir.path(), {"Main"}};
    std::vector<std::string> lines;
};

TEST_F(Sprites, PictureThroughSearchPathsWithRectAndCentreAnchor) {
    ASSERT_EQ(::system(("mkdir -p '" + dir.file("Main") + "'").c_str()), 0);
    picture("Main/string.png", 23, 400);
    stage::Sprite* whole = stage::Sprite::create("string.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), stage::Size(23, 400));
    EXPECT_EQ(whole->getAnchorPoint(), stage::Vec2(0.5f, 0.5f));
    stage::Sprite* part = stage::Sprite::create("string.png", stage::Rect(0, 0, 23, 149));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), stage::Size(23, 149));
    // Fractional sizes are kept as given, not rounded to whole texels.
    part->setTextureRect(stage::Rect(0, 0, 23, 90.2f));
    EXPECT_EQ(part->getContentSize(), stage::Size(23, 90.2f));
    EXPECT_EQ(part->getTexture(), whole->getTexture());  // decoded once
    // Written to the root and not to Main, so this also shows that the root itself is searched.
    picture("other.png", 10, 20);
    // The new picture replaces the earlier rect with its full size, while the failed change below
    // leaves texture size and sprite as they were.
    EXPECT_TRUE(part->setTexture("other.png"));
    EXPECT_EQ(part->getContentSize(), stage::Size(10, 20));
    EXPECT_FALSE(part->setTexture("gone.png"));
    EXPECT_EQ(part->getContentSize(), stage::Size(10, 20));
}

TEST_F(Sprites, MissingOrBrokenPictureFailsCreationWithALogLine) {
    dir.write("broken.png", "not a picture");
    for (const std::string& name :
         {std::string("missing.png"), std::string("broken.png"), std::string()}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so a line logged for an earlier one cannot satisfy the check
        // below.
        lines.clear();
        EXPECT_EQ(stage::Sprite::create(name), nullptr);
        EXPECT_EQ(stage::Sprite::create(name, stage::Rect(0, 0, 4, 4)), nullptr);
        EXPECT_EQ(stage::Scale9Sprite::create(name), nullptr);
        EXPECT_EQ(stage::MenuItemImage::create(name, name, nullptr), nullptr);
        EXPECT_TRUE(logged("\"" + name + "\"")) << "no log line names the picture";
    }
    EXPECT_EQ(stage::Sprite::createWithTexture(nullptr), nullptr);
}

TEST_F(Sprites, NineSliceInsetsDefaultToThirdsAndStayInsideThePicture) {
    picture("panel.png", 90, 60);
    stage::Scale9Sprite* plain = stage::Scale9Sprite::create("panel.png");
    ASSERT_NE(plain, nullptr);
    // A third of 90 x 60 is 30 x 20, used for both the origin and the size of the centre.
    EXPECT_EQ(plain->getCapInsets().origin, stage::Vec2(30, 20));
    EXPECT_EQ(plain->getCapInsets().size, stage::Size(30, 20));
    EXPECT_EQ(plain->getPreferredSize(), stage::Size(90, 60));
    stage::Scale9Sprite* odd =
        stage::Scale9Sprite::create("panel.png", stage::Rect(48, 23, 200, -5));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getCapInsets().size, stage::Size(42, 0));
    odd->setPreferredSize(stage::Size(680, 48));
    EXPECT_EQ(odd->getContentSize(), stage::Size(680, 48));
}

}  // namespace
