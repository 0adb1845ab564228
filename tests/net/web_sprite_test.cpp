// Web sprites on a running scene, against the real content server and renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/net/image_engine.h"
#include "core/net/md5.h"
#include "core/net/web_sprite.h"
#include "hostsim/server/launcher/content_server_process.h"
#include "stage/autorelease_pool.h"
#include "stage/clipping_node.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/notification_center.h"
#include "stage/png_writer.h"
#include "stage/renderer.h"
#include "stage/string_object.h"
#include "stage/texture.h"
#include "tests/stage/stage_fixtures.h"
#include "tests/support/net_test_env.h"
#include "tests/support/temp_dir.h"
#include "tools/assetgen/picture_catalog.h"

namespace {

using pipa::test::contentServer;
using pipa::test::fileExists;
using pipa::test::pumpFrames;
using pipa::test::pumpUntil;
using pipa::test::readFile;
using stage::Color4B;
using stage::Size;
using stage::Vec2;

const Color4B kBackground(0, 0, 0, 255);
const Color4B kPlaceholder(0x9C, 0x89, 0xB8, 255);  // "ad_default.png" away from its edges
const Color4B kPaper(255, 255, 255, 255);           // the score pages' margins
// One is wide and the other tall, so a sprite's size tells whether it kept the placeholder's or
// took the page's.
const Size kPlaceholderSize(240, 120);
const Size kPageSize(360, 480);

// Web sprites made from the placeholder, anchored bottom left on a running
// scene, with the writable directory in a fresh folder.
class WebSpriteTest : public pipa::test::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        ASSERT_TRUE(pipa::test::startPictureCache(cache.path()));
    }
    void TearDown() override {
        // The creator's references are given back first, while the picture cache and the scene
        // still exist.
        for (WebSprite* sprite : made) sprite->release();
        pipa::test::endPictureCache();
        RunningSceneTest::TearDown();
    }

    // Adds a sprite whose lower left corner lies at the given point. The factory's reference is
    // kept in `made` and the scene takes its own, so a sprite can leave the scene and still be
    // examined.
    WebSprite* addSprite(float x = 100, float y = 100) {
        WebSprite* sprite = WebSprite::spriteWithFile("ad_default.png");
        // ASSERT cannot be used in a function that returns a value, hence the separate null check.
        EXPECT_NE(sprite, nullptr);
        if (sprite == nullptr)
            return nullptr;
        made.push_back(sprite);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(x, y);
        scene->addChild(sprite);
        return sprite;
    }
    std::string url(const std::string& picture) const {
        return contentServer().baseUrl() + "/pictures/" + picture;
    }
    // The bytes of the picture file as the test tree holds them, for filling the cache by hand or
    // comparing with what a download wrote.
    std::string fixture(const std::string& picture) const {
        return readFile(pipa::hostsim::ContentServerProcess::fixturesDir() + "/pictures/" +
                        picture);
    }
    // The texture cache gives the same texture for the same name, so comparing pointers tells
    // which picture a sprite shows.
    static stage::Texture2D* picture(const std::string& name) {
        return stage::TextureCache::getInstance().addImage(name);
    }
    // Until the sprite has heard its picture's result.
    static bool settle(WebSprite* sprite) {
        return pumpUntil([&] {
            return !stage::NotificationCenter::getInstance().hasObserver(
                sprite, MD5::md5(sprite->getUrl()));
        });
    }
    // The frame's pixel under a point of the sprite's own space.
    Color4B colourAt(stage::Node* node, const Vec2& local) const {
        stage::Renderer renderer = stage::Renderer::forDirector();
        renderer.clear(kBackground);
        renderer.render(scene);
        // The root transform takes world units to frame pixels; rounding down then picks the pixel
        // that contains the point.
        Vec2 frame = renderer.rootTransform().apply(node->convertToWorldSpace(local));
        return renderer.pixelAt(static_cast<int>(std::floor(frame.x)),
                                static_cast<int>(std::floor(frame.y)));
    }
    // Lossy compression shifts colours a little, so each colour channel may be off by up to 11,
    // while alpha must match exactly.
    static bool nearly(const Color4B& a, const Color4B& b) {  // for JPEG pictures
        return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12 &&
               a.a == b.a;
    }

    // Set up with the fixture object, before SetUp runs, so the asset folders can already be
    // searched when the first sprite is made.
    pipa::test::SearchPathsScope paths{std::string(PIPA_BINARY_DIR) + "/assets",
                                       pipa::assets::searchPathFolders()};
    pipa::test::TempDir cache;
    std::vector<WebSprite*> made;  // the creator's references
};

TEST_F(WebSpriteTest, FactoryHandsTheCreatorAReferenceAndCentresTheOverlay) {
    EXPECT_EQ(WebSprite::spriteWithFile("missing.png"), nullptr);
    EXPECT_EQ(WebSprite::spriteWithFile(nullptr), nullptr);
    // An existing overlay does not make up for a missing main picture.
    EXPECT_EQ(WebSprite::spriteWithFile("missing.png", "bg_ad.png"), nullptr);

    WebSprite* sprite = WebSprite::spriteWithFile("ad_default.png", "bg_ad.png");
    ASSERT_NE(sprite, nullptr);
    made.push_back(sprite);
    // After the pool is drained the only reference left is the creator's. Had the factory handed
    // out an autoreleased sprite, it would be gone by now.
    stage::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(sprite->getReferenceCount(), 1u);
    EXPECT_FALSE(sprite->isResizeOnLoad());
    EXPECT_EQ(sprite->getShowSize(), Size(0, 0));
    EXPECT_EQ(sprite->getContentSize(), kPlaceholderSize);
    ASSERT_EQ(sprite->getChildrenCount(), 1u);
    stage::Node* overlay = sprite->getChildren()[0];
    EXPECT_EQ(overlay->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The middle of the 240 by 120 placeholder. The overlay keeps its own 256 by 136 and so stands
    // out by 8 on every side.
    EXPECT_EQ(overlay->getPosition(), Vec2(120, 60));
    EXPECT_EQ(overlay->getContentSize(), Size(256, 136));
}

TEST_F(WebSpriteTest, SetShowSizeScalesFromTheContentSizeAndKeepsAZeroAxis) {
    WebSprite* sprite = addSprite();
    sprite->setShowSize(Size(480, 60));
    EXPECT_EQ(sprite->getShowSize(), Size(480, 60));
    // The scale is the wanted size over the content size: 480 / 240 = 2 across and 60 / 120 = 0.5
    // up.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    // With a width of 0 there is nothing to divide by, so the horizontal scale stays at the
    // earlier 2, while the vertical one becomes 90 / 30 = 3.
    sprite->setContentSize(Size(0, 30));
    sprite->setShowSize(Size(100, 90));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 3.0f);
}

TEST_F(WebSpriteTest, PictureCachedAsJpgShowsAtOnceWithoutARequest) {
    const std::string pictureUrl = url("page1.jpg");
    const std::string digest = MD5::md5(pictureUrl);
    // Cached pictures are named by the MD5 of their URL plus an extension, so writing this file is
    // enough to make the picture count as downloaded.
    cache.write(digest + ".jpg", fixture("page1.jpg"));
    WebSprite* sprite = addSprite();
    sprite->setImageWith(pictureUrl, "ad_default.png", "ad_default.png");

    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPath(), cache.file(digest + ".jpg"));
    EXPECT_EQ(sprite->getContentSize(), kPlaceholderSize);
    // The picture is stretched over the placeholder's area: 5 of 240 units across is about column
    // 7 of the page's 360, still within its white margin.
    EXPECT_TRUE(nearly(colourAt(sprite, Vec2(5, 60)), kPaper));
    EXPECT_FALSE(stage::NotificationCenter::getInstance().hasObserver(sprite, digest));
    EXPECT_EQ(ImageEngine::shareInstance()->getInfos()->count(), 0u);
    // Gives a request started by mistake the time to reach the server before the count is read.
    pumpFrames(5);
    EXPECT_EQ(contentServer().requestCount("/pictures/"), 0);
}

TEST_F(WebSpriteTest, TwoSpritesOfOneUrlShareOneDownloadAndBothShowIt) {
    const std::string pictureUrl = url("page1.png");
    WebSprite* first = addSprite(20, 100);
    // The first sprite spans 20 to 260 and this one starts at 400, so neither covers the pixel
    // sampled on the other.
    WebSprite* second = addSprite(400, 100);
    first->setImageWith(pictureUrl, "ad_default.png", "ad_default.png");
    second->setImageWith(pictureUrl, "ad_default.png", "ad_default.png");
    EXPECT_EQ(colourAt(first, Vec2(5, 60)), kPlaceholder);
    // The second sprite joins the download already under way: one entry stands for both, and the
    // server later counts one request.
    EXPECT_EQ(ImageEngine::shareInstance()->getInfos()->count(), 1u);

    ASSERT_TRUE(settle(first));
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(contentServer().requestCount("/pictures/page1.png"), 1);
    EXPECT_EQ(ImageEngine::shareInstance()->getInfos()->count(), 0u);
    for (WebSprite* sprite : {first, second}) {
        ASSERT_NE(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getTexture()->getContentSize(), kPageSize);
        EXPECT_EQ(colourAt(sprite, Vec2(5, 60)), kPaper);
    }
}

TEST_F(WebSpriteTest, AnAdPictureAskedWithItsWidthIsServedAndShown) {
    // The home ad appends its width to the picture's address without a query.
    const std::string pictureUrl = url("page1.png") + "&size=400x";
    WebSprite* sprite = addSprite();
    sprite->setImageWith(pictureUrl, "ad_default.png", "ad_default.png");
    ASSERT_TRUE(settle(sprite));
    // Without a "?" the size is part of the path, so the server counts the request under the full
    // text.
    EXPECT_EQ(contentServer().requestCount("/pictures/page1.png&size=400x"), 1);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getContentSize(), kPageSize);
    EXPECT_EQ(colourAt(sprite, Vec2(5, 60)), kPaper);
}

TEST_F(WebSpriteTest, SpriteLeavingTheStageIsNotCalledBackButTheFileStillLands) {
    const std::string pictureUrl = url("page1.png");
    const std::string digest = MD5::md5(pictureUrl);
    // The delay keeps the reply away until the sprite has left the scene.
    ASSERT_TRUE(contentServer().armFault("/pictures/page1.png", "delay:500"));
    WebSprite* sprite = addSprite();
    sprite->setImageWith(pictureUrl, "ad_default.png", "ad_default.png");
    EXPECT_TRUE(stage::NotificationCenter::getInstance().hasObserver(sprite, digest));
    // Leaving the scene ends both the observation and the engine's entry, but not the transfer,
    // whose file is still written. The reference in `made` keeps the sprite alive for the checks
    // below.
    sprite->removeFromParent();
    EXPECT_FALSE(stage::NotificationCenter::getInstance().hasObserver(sprite, digest));
    EXPECT_EQ(ImageEngine::shareInstance()->getInfos()->count(), 0u);

    ASSERT_TRUE(pumpUntil([&] { return fileExists(cache.file(digest + ".png")); }));
    // A few frames more, in which a late result could still change the sprite's texture.
    pumpFrames(3);
    EXPECT_EQ(readFile(cache.file(digest + ".png")), fixture("page1.png"));
    EXPECT_EQ(sprite->getTexture(), picture("ad_default.png"));
}

TEST_F(WebSpriteTest, SecondSetImageWithDropsTheFirstWait) {
    const std::string firstUrl = url("page1.png");
    WebSprite* sprite = addSprite();
    sprite->setImageWith(firstUrl, "ad_default.png", "ad_default.png");
    sprite->setImageWith(url("page2.png"), "ad_default.png", "ad_default.png");
    EXPECT_FALSE(stage::NotificationCenter::getInstance().hasObserver(sprite, MD5::md5(firstUrl)));
    // The entry of the first URL is gone although its download goes on; the one left carries the
    // digest of the second.
    ASSERT_EQ(ImageEngine::shareInstance()->getInfos()->count(), 1u);
    EXPECT_EQ(ImageEngine::shareInstance()->getInfos()->at<stage::StringDictionary>(0)->valueForKey(
                  "file_tag"),
              MD5::md5(sprite->getUrl()));
    ASSERT_TRUE(settle(sprite));
    // The first file has to land as well before the texture is checked, or its result would have
    // had no chance to replace the second picture.
    ASSERT_TRUE(pumpUntil([&] { return fileExists(cache.file(MD5::md5(firstUrl) + ".png")); }));
    pumpFrames(3);
    EXPECT_EQ(sprite->getTexture()->getPath(), cache.file(MD5::md5(url("page2.png")) + ".png"));
}

TEST_F(WebSpriteTest, FailedDownloadShowsTheFailurePictureOrKeepsThePlaceholder) {
    struct Case {
        std::string failImage;
        std::string shown;
    };
    // An empty failure picture falls back to the placeholder, and getFailImage() then reports the
    // placeholder's name rather than an empty string.
    for (const Case& c : {Case{"bg_ad.png", "bg_ad.png"}, Case{"", "ad_default.png"}}) {
        SCOPED_TRACE(c.failImage);
        ASSERT_TRUE(contentServer().armFault("/pictures/page3.png", "status:404"));
        WebSprite* sprite = addSprite();
        sprite->setImageWith(url("page3.png"), "ad_default.png", c.failImage);
        EXPECT_EQ(sprite->getFailImage(), c.shown);
        ASSERT_TRUE(settle(sprite));
        EXPECT_EQ(sprite->getTexture(), picture(c.shown));
        EXPECT_EQ(sprite->getContentSize(), kPlaceholderSize);
        // The body of an error answer must not be stored, since the next sprite of this URL would
        // find it in the cache.
        EXPECT_TRUE(pipa::test::filesIn(cache.path()).empty());
    }
}

TEST_F(WebSpriteTest, ResizeOnLoadTakesTheShowSizeOrThePicturesOwnSize) {
    struct Case {
        Size showSize;
        Size contentSize;
    };
    // With no show size set the sprite takes the picture's 360 by 480; with one set it becomes
    // exactly 300 by 150, whatever the picture's proportions.
    for (const Case& c : {Case{Size(0, 0), kPageSize}, Case{Size(300, 150), Size(300, 150)}}) {
        SCOPED_TRACE(testing::Message() << "show size " << c.showSize.width);
        contentServer().reset();
        // Deletes what the round before downloaded, so that this round goes to the server too and
        // its request count is 1 again.
        ImageEngine::shareInstance()->removeFile(MD5::md5(url("page2.png")) + ".png");
        WebSprite* sprite = addSprite();
        if (c.showSize.width > 0)
            sprite->setShowSize(c.showSize);
        sprite->setImageWith(url("page2.png"), "ad_default.png", "ad_default.png", true);
        EXPECT_TRUE(sprite->isResizeOnLoad());
        // The new size comes with the picture; until then the sprite keeps the placeholder's.
        EXPECT_EQ(sprite->getContentSize(), kPlaceholderSize);
        ASSERT_TRUE(settle(sprite));
        EXPECT_EQ(contentServer().requestCount("/pictures/page2.png"), 1);
        EXPECT_EQ(sprite->getContentSize(), c.contentSize);
        // The texture rectangle covers the whole page in both cases, so a different content size
        // stretches the picture and does not crop it.
        EXPECT_EQ(sprite->getTextureRect().size, kPageSize);
    }
}

TEST_F(WebSpriteTest, PictureOfAnotherSizeIsDrawnWholeOverThePlaceholder) {
    // Cached: a picture of four coloured quarters; downloaded: a score page.
    std::vector<uint8_t> quarters;
    const int w = 400, h = 200;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows are written from the top. Blue is the base, the right half adds red, the bottom
            // half adds green, and the bottom right loses its blue: blue, magenta, cyan and
            // yellow, a different colour for each corner.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            quarters.insert(quarters.end(), {static_cast<uint8_t>(right ? 255 : 0),
                                             static_cast<uint8_t>(bottom ? 255 : 0),
                                             static_cast<uint8_t>(right && bottom ? 0 : 255), 255});
        }
    }
    // Names under .invalid never resolve, so this picture can come from nowhere but the cache.
    const std::string cachedUrl = "http://pictures.invalid/quarters.png";
    ASSERT_TRUE(stage::writePng(cache.file(MD5::md5(cachedUrl) + ".png"), w, h, quarters));
    struct Case {
        std::string url;
        Size pictureSize;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {cachedUrl, Size(400, 200), Color4B(0, 0, 255, 255), Color4B(255, 0, 255, 255),
         Color4B(0, 255, 255, 255), Color4B(255, 255, 0, 255)},
        {url("page1.png"), kPageSize, kPaper, kPaper, kPaper, kPaper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        WebSprite* sprite = addSprite();
        sprite->setImageWith(c.url, "ad_default.png", "ad_default.png");
        ASSERT_TRUE(settle(sprite));
        EXPECT_EQ(sprite->getContentSize(), kPlaceholderSize);
        EXPECT_EQ(sprite->getTextureRect().size, c.pictureSize);
        // Sprite space counts upwards, so y = 117 is 3 below the top edge of the 120 high
        // placeholder and samples the picture's first rows.
        EXPECT_EQ(colourAt(sprite, Vec2(3, 117)), c.topLeft);
        EXPECT_EQ(colourAt(sprite, Vec2(237, 117)), c.topRight);
        EXPECT_EQ(colourAt(sprite, Vec2(3, 3)), c.bottomLeft);
        EXPECT_EQ(colourAt(sprite, Vec2(237, 3)), c.bottomRight);
        // Not at the picture's own size: nothing beyond the placeholder's place.
        EXPECT_EQ(colourAt(sprite, Vec2(300, 60)), kBackground);
        EXPECT_EQ(colourAt(sprite, Vec2(60, 160)), kBackground);
        // The next sprite takes the same place, so this one must not stay in the scene.
        sprite->removeFromParent();
    }
}

TEST_F(WebSpriteTest, MaskShowsThePictureInsideAndThePlaceholderOutside) {
    // A mask of the page's size, opaque on its left half only.
    std::vector<uint8_t> mask;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 360; ++x)
            mask.insert(mask.end(), {255, 255, 255, static_cast<uint8_t>(x < 180 ? 255 : 0)});
    }
    ASSERT_TRUE(stage::writePng(cache.file("mask.png"), 360, 480, mask));
    contentServer().reset();
    // The first sprite downloads the page; the second finds it in the cache.
    for (const char* source : {"downloaded", "cached"}) {
        SCOPED_TRACE(source);
        WebSprite* sprite = addSprite();
        sprite->setImageWith(url("page1.png"), "ad_default.png", "", cache.file("mask.png"),
                             "extra");
        EXPECT_EQ(sprite->getStencilImage(), cache.file("mask.png"));
        EXPECT_EQ(sprite->getStencilExtra(), "extra");
        ASSERT_TRUE(settle(sprite));
        EXPECT_EQ(contentServer().requestCount("/pictures/page1.png"), 1);

        // With a mask the sprite keeps the placeholder as its own texture, and the picture goes
        // into a clipping child on top of it. Code that looks for the picture in the sprite's
        // texture will not find it here.
        EXPECT_EQ(sprite->getTexture(), picture("ad_default.png"));
        ASSERT_EQ(sprite->getChildrenCount(), 1u);
        auto* clip = dynamic_cast<stage::ClippingNode*>(sprite->getChildren()[0]);
        ASSERT_NE(clip, nullptr);
        // Halfway between the mask's two alpha values, so opaque columns pass and transparent ones
        // are cut away.
        EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.5f);
        EXPECT_EQ(colourAt(sprite, Vec2(5, 60)), kPaper);          // inside, over the placeholder
        // The masked picture is not squeezed into the placeholder: y = 300 is far above its 120
        // but within the page's 480.
        EXPECT_EQ(colourAt(sprite, Vec2(5, 300)), kPaper);         // inside, beyond it
        // Column 220 is past the mask's edge at 180 yet within the placeholder's 240, so the
        // placeholder shows through.
        EXPECT_EQ(colourAt(sprite, Vec2(220, 60)), kPlaceholder);  // outside
        EXPECT_EQ(colourAt(sprite, Vec2(300, 300)), kBackground);
        sprite->removeFromParent();
    }
}

TEST_F(WebSpriteTest, UndecodableCachedFileIsDeletedAndThePictureDownloadedAgain) {
    const std::string pictureUrl = url("page2.png");
    const std::string digest = MD5::md5(pictureUrl);
    for (const char* ext : {".png", ".jpg"}) {
        SCOPED_TRACE(ext);
        contentServer().reset();
        // The round before left a good .png under this digest, which would otherwise satisfy the
        // sprite without a download.
        ImageEngine::shareInstance()->removeFile(digest + ".png");
        cache.write(digest + ext, "not a picture");
        WebSprite* sprite = addSprite();
        sprite->setImageWith(pictureUrl, "ad_default.png", "ad_default.png");
        // Checked before any frame has run: the bad file is removed within setImageWith itself,
        // and the download follows later.
        EXPECT_FALSE(fileExists(cache.file(digest + ext)));
        ASSERT_TRUE(settle(sprite));
        EXPECT_EQ(contentServer().requestCount("/pictures/page2.png"), 1);
        // Even when the bad file was a .jpg, the new one is stored as .png, following the URL, and
        // nothing else is left in the folder.
        EXPECT_EQ(pipa::test::filesIn(cache.path()), std::vector<std::string>{digest + ".png"});
        EXPECT_EQ(readFile(cache.file(digest + ".png")), fixture("page2.png"));
        EXPECT_EQ(sprite->getTexture()->getPath(), cache.file(digest + ".png"));
    }
}

TEST_F(WebSpriteTest, EmptyOrHugeUrlShowsTheFailurePictureAndWritesNothing) {
    // Two addresses that cannot yield a picture: one with no text at all, and one whose name runs
    // to 100000 characters.
    for (const std::string& badUrl :
         {std::string(), contentServer().baseUrl() + "/pictures/" + std::string(100000, 'x')}) {
        SCOPED_TRACE(badUrl.size());
        WebSprite* sprite = addSprite();
        sprite->setImageWith(badUrl, "ad_default.png", "bg_ad.png");
        // Such an address has to end the sprite's wait like any failed download; a sprite left
        // observing would make this run into the pump's bound.
        ASSERT_TRUE(settle(sprite));
        EXPECT_EQ(sprite->getTexture(), picture("bg_ad.png"));
        EXPECT_TRUE(pipa::test::filesIn(cache.path()).empty());
    }
}

}  // namespace
