// Picture downloads through the shared cache, against the real content server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/net/image_engine.h"
#include "core/net/md5.h"
#include "core/net/picture_http_request.h"
#include "hostsim/server/launcher/content_server_process.h"
#include "stage/autorelease_pool.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/log.h"
#include "stage/notification_center.h"
#include "stage/png_writer.h"
#include "stage/string_object.h"
#include "stage/texture.h"
#include "tests/support/net_test_env.h"
#include "tests/support/temp_dir.h"

namespace {

using pipa::test::contentServer;
using pipa::test::fileExists;
using pipa::test::pumpFrames;
using pipa::test::pumpUntil;
using pipa::test::readFile;

// Listens to one message name and keeps "name isSuccess scene_tag" per message.
struct Listener {
    // The observer is registered under this object's address and its callback captures that
    // address, so a Listener must stay where it was built. Inside the callback, this-> is needed
    // because the constructor's parameters hide the members of the same name.
    Listener(std::vector<std::string>& log, const std::string& name) : log(log), name(name) {
        stage::NotificationCenter::getInstance().addObserver(
            this,
            [this](stage::Ref* object) {
                auto* message = dynamic_cast<stage::StringDictionary*>(object);
                // A fatal check here leaves only the callback, not the test; the test then misses
                // its log line.
                ASSERT_NE(message, nullptr);
                // Notices named after the file tag T read "T request_success"; those for a single
                // requester also carry its scene tag, as in "spriteWebs_T request_success
                // spriteWebs".
                this->log.push_back(this->name + " " + message->valueForKey("isSuccess") +
                                    (message->hasKey("scene_tag")
                                         ? " " + message->valueForKey("scene_tag")
                                         : std::string()));
            },
            name);
    }
    // Listeners are locals of the tests and the log belongs to the fixture, so they unsubscribe
    // before the log they write to is gone.
    ~Listener() { stage::NotificationCenter::getInstance().removeAllObservers(this); }
    // Shared by reference, so several listeners write to one log and their order can be checked.
    std::vector<std::string>& log;
    std::string name;
};

// Points the shared picture cache at a temporary directory for each test. Downloads advance only
// while a test pumps frames, so the state between downloadImage() and the first pump can be
// checked without a race.
class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running with images still null.
        ASSERT_TRUE(pipa::test::startPictureCache(cache.path()));
        images = ImageEngine::shareInstance();
    }
    void TearDown() override {
        pipa::test::endPictureCache();
        // Drained last, so that anything autoreleased while the cache ends is released too.
        stage::AutoreleasePool::getInstance().drain();
    }
    // The first call in the program also starts the server.
    std::string url(const std::string& picture) const {
        return contentServer().baseUrl() + "/pictures/" + picture;
    }
    // Reads the served picture from the server's own directory, to compare it byte for byte with
    // the cached file.
    std::string fixture(const std::string& picture) const {
        return readFile(pipa::hostsim::ContentServerProcess::fixturesDir() + "/pictures/" +
                        picture);
    }

    pipa::test::TempDir cache;
    // The shared instance; the fixture does not own it.
    ImageEngine* images = nullptr;
    std::vector<std::string> log;
};

TEST_F(PictureCacheTest, TwoWebSpritesOfOneUrlCauseOneGet) {
    const std::string pictureUrl = url("page1.png");
    // The digest of the URL serves as message name and as file name without extension.
    const std::string tag = MD5::md5(pictureUrl);
    Listener first(log, tag), second(log, tag);
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    // Same tag and same scene make one entry. It is still pending, as no frame has run yet.
    EXPECT_EQ(images->getInfos()->count(), 1u);
    // Two listeners on the same name each add a line, so the log grows to two.
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{tag + " request_success", tag + " request_success"}));
    EXPECT_EQ(images->getInfos()->count(), 0u);
    EXPECT_EQ(contentServer().requestCount("/pictures/page1.png"), 1);
    EXPECT_EQ(readFile(cache.file(tag + ".png")), fixture("page1.png"));
    EXPECT_TRUE(images->imageIsDownload(tag + ".png"));
    stage::Texture2D* texture = images->getFileTexture(tag + ".png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 360);
    // getFileTexture() leaves the caller with a reference to give back.
    texture->release();
}

TEST_F(PictureCacheTest, DifferentRequestersShareOneGetAndEachHearsItsOwnNotice) {
    const std::string pictureUrl = url("page2.png");
    const std::string tag = MD5::md5(pictureUrl);
    // The name of a requester's own notice is its scene tag, "_" and the file tag. The second
    // requester uses the file tag as its scene tag, so its notice is named T_T.
    Listener sprite(log, "spriteWebs_" + tag), staff(log, tag + "_" + tag);
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    images->downloadImage(pictureUrl, tag, ".png", tag, "server_token");
    // The entries count requesters, not transfers: two scenes give two entries, while the server
    // sees one GET.
    EXPECT_EQ(images->getInfos()->count(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"spriteWebs_" + tag + " request_success spriteWebs",
                                             tag + "_" + tag + " request_success " + tag}));
    EXPECT_EQ(contentServer().requestCount("/pictures/page2.png"), 1);
    EXPECT_EQ(images->getInfos()->count(), 0u);
}

TEST_F(PictureCacheTest, FailurePostsRequestFailedLeavesNoFileAndAllowsAFreshDownload) {
    const std::string pictureUrl = url("page1.png");
    const std::string tag = MD5::md5(pictureUrl);
    Listener listener(log, tag);
    // Armed before the download starts. It strikes one request only, since the second download
    // below succeeds without disarming anything.
    ASSERT_TRUE(contentServer().armFault("/pictures/page1.png", "status:404"));
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log[0], tag + " request_failed");
    EXPECT_FALSE(fileExists(cache.file(tag + ".png")));
    EXPECT_FALSE(images->imageIsDownload(tag + ".png"));
    // The entry must go on failure too, or the retry could be taken for a repeat of a pending
    // download and start no GET.
    EXPECT_EQ(images->getInfos()->count(), 0u);

    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log[1], tag + " request_success");
    // The failed GET counts as well, so a real retry makes two.
    EXPECT_EQ(contentServer().requestCount("/pictures/page1.png"), 2);
}

TEST_F(PictureCacheTest, JpegBodyAskedAsPngIsStoredAsJpg) {
    const std::string pictureUrl = url("page3.jpg");
    const std::string tag = MD5::md5(pictureUrl);
    Listener listener(log, tag);
    // The extension asked for is .png, but the body decides: a JPEG is stored as .jpg. The notice
    // still goes out under the tag, so listeners need not know which extension was used.
    images->downloadImage(pictureUrl, tag, ".png", tag, "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log[0], tag + " request_success");
    EXPECT_FALSE(fileExists(cache.file(tag + ".png")));
    EXPECT_EQ(readFile(cache.file(tag + ".jpg")), fixture("page3.jpg"));
}

TEST_F(PictureCacheTest, CutOffOrUnwritablePictureFailsAndKeepsTheOlderFile) {
    const std::string pictureUrl = url("page2.png");
    const std::string tag = MD5::md5(pictureUrl);
    Listener listener(log, tag);
    // Stands at the very path the download would write. A failed transfer may neither truncate nor
    // replace it.
    cache.write(tag + ".png", "older picture");
    ASSERT_TRUE(contentServer().armFault("/pictures/page2.png", "cut"));
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log[0], tag + " request_failed");
    EXPECT_EQ(readFile(cache.file(tag + ".png")), "older picture");

    // The disk fills up halfway through the 7197-byte picture.
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    {
        // Bound to this scope, so the limit covers the pumping in which the file is written but
        // not the checks after it.
        pipa::test::FileSizeLimit fullDisk(4000);
        ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    }
    EXPECT_EQ(log[1], tag + " request_failed");
    EXPECT_EQ(readFile(cache.file(tag + ".png")), "older picture");
    // The older file must be the only entry: a half-written picture under another name would show
    // up here.
    EXPECT_EQ(pipa::test::filesIn(cache.path()), std::vector<std::string>{tag + ".png"});

    // The directory does not exist, so a transfer that completes still has nowhere to put its file
    // and must report failure.
    stage::FileUtils::getInstance().setWritablePath(cache.file("missing-dir/"));
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 3; }));
    EXPECT_EQ(log[2], tag + " request_failed");
}

TEST_F(PictureCacheTest, WithdrawnRequesterHearsNothingButTheFileStillArrives) {
    const std::string pictureUrl = url("page1.png");
    const std::string tag = MD5::md5(pictureUrl);
    // Listens for the file itself and is never withdrawn, so it shows that the download goes on
    // after its requesters have left.
    Listener fileTag(log, tag);
    Listener perRequester(log, "spriteWebs_" + tag);
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    images->downloadImage(url("page2.png"), MD5::md5(url("page2.png")), ".png", "spriteWebs", "");
    // Drops the one entry with this scene and tag, which leaves page2. The call for the whole
    // scene below then drops that one too. Both run before any frame, while the downloads are
    // pending.
    images->removeSceneOneInfo("spriteWebs", tag, &perRequester);
    EXPECT_EQ(images->getInfos()->count(), 1u);
    images->removeSceneInfos("spriteWebs", &perRequester);
    EXPECT_EQ(images->getInfos()->count(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log, std::vector<std::string>{tag + " request_success"});
    EXPECT_TRUE(images->imageIsDownload(tag + ".png"));
}

TEST_F(PictureCacheTest, FilesThatDoNotDecodeGiveNoTextureAndCanBeRemoved) {
    cache.write("broken.png", "not a picture");
    EXPECT_EQ(images->getFileTexture("broken.png"), nullptr);
    EXPECT_EQ(images->getFileTexture("missing.png"), nullptr);
    EXPECT_EQ(images->removeFile("broken.png"), 0);
    EXPECT_FALSE(fileExists(cache.file("broken.png")));
    // Zero means removed; a second attempt finds no file and must return something else.
    EXPECT_NE(images->removeFile("broken.png"), 0);
}

TEST_F(PictureCacheTest, RewrittenOrRemovedFileIsNotShownFromAStaleTexture) {
    const std::string pictureUrl = url("page1.png");
    const std::string tag = MD5::md5(pictureUrl);
    const std::string path = cache.file(tag + ".png");
    auto& textures = stage::TextureCache::getInstance();
    // Asks the texture cache by path, as a sprite would, so a stale entry would show as the old
    // width. Zero stands for no texture.
    auto widthAt = [&] {
        stage::Texture2D* texture = textures.addImage(path);
        return texture != nullptr ? texture->getPixelsWide() : 0;
    };
    // Four bytes per pixel: 4 x 4 x 4 = 64, and 8 x 8 x 4 = 256 for the picture further down.
    ASSERT_TRUE(stage::writePng(path, 4, 4, std::vector<uint8_t>(64, 200)));
    // This also puts the 4-pixel texture into the cache, which the finished download has to
    // displace for the width to become 360.
    EXPECT_EQ(widthAt(), 4);
    Listener listener(log, tag);
    images->downloadImage(pictureUrl, tag, ".png", "spriteWebs", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(widthAt(), 360);

    EXPECT_EQ(images->removeFile(tag + ".png"), 0);
    // Removing the file must drop its texture as well, or the next picture at this path would
    // still appear 360 wide.
    EXPECT_EQ(textures.getTextureForKey(path), nullptr);
    ASSERT_TRUE(stage::writePng(path, 8, 8, std::vector<uint8_t>(256, 200)));
    EXPECT_EQ(widthAt(), 8);
    // The texture cache is shared beyond this test, so the entry is taken out again.
    textures.removeTextureForKey(path);
}

TEST_F(PictureCacheTest, NewGetRequestPostsUnderTheTagWithTheRequestedExtension) {
    Listener listener(log, "plain");
    // Goes past ImageEngine, so there is no requester and the notice carries no scene tag. The PNG
    // body keeps the unusual .bin extension it was asked with.
    PictureHttpRequest::sharedRequest()->newGetRequest(
        stage::StringObject::create(url("page1.png")), "plain", ".bin", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log[0], "plain request_success");
    EXPECT_EQ(readFile(cache.file("plain.bin")), fixture("page1.png"));
}

TEST_F(PictureCacheTest, TagsAndExtensionsThatLeaveTheCacheAreRefusedAtOnce) {
    struct Case {
        std::string tag;
        std::string ext;
    };
    // Tag and extension are judged together, as the file name they form. The explicit lengths 8
    // and 5 keep the embedded zero bytes; without them the strings would end at "pic" and ".p".
    // The limit is 255 bytes: 252 + 4 is one too many, and 253 + 2 fits, but .jpg would make it
    // 257.
    const Case cases[] = {
        {"../pic_escape", ".png"},
        {std::string("pic\0tail", 8), ".png"},
        {"", ".png"},
        {".", ".png"},
        {"..", ""},
        {"sub/pic", ".png"},
        {"pic", "/../../pic.png"},
        {"pic", "\\..\\pic.png"},
        {"pic", std::string(".p\0ng", 5)},
        {"/tmp/pic", ".png"},
        {std::string(252, 'a'), ".png"},  // 256 bytes
        {std::string(253, 'a'), ".p"},    // fits, but a JPEG body would need 257
    };
    std::vector<std::string> logLines;
    // The sink holds references to locals of this test, so it must be taken out before they go.
    stage::setLogSink([&](const std::string& line) { logLines.push_back(line); });
    ASSERT_EQ(::mkdir(cache.file("inner").c_str(), 0755), 0);
    // The cache moves one level down, so a name that climbs out with ../ would land in the outer
    // directory, which is inspected at the end.
    stage::FileUtils::getInstance().setWritablePath(cache.file("inner/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.substr(0, 16) + " " + c.ext);
        log.clear();
        logLines.clear();
        Listener listener(log, c.tag);
        images->downloadImage(url("page1.png"), c.tag, c.ext, "spriteWebs", "server_token");
        // No frame has run: the refusal is posted inside downloadImage(), so the listener must be
        // in place before the call.
        EXPECT_EQ(log, std::vector<std::string>{c.tag + " request_failed"});
        EXPECT_EQ(images->getInfos()->count(), 0u);
        EXPECT_FALSE(logLines.empty());
    }
    stage::setLogSink(nullptr);
    // Gives a request that was started despite the refusal time to reach the server or write a
    // file before the final checks.
    pumpFrames(10);
    EXPECT_EQ(contentServer().requestCount("/pictures/page1.png"), 0);
    EXPECT_EQ(pipa::test::filesIn(cache.path()), std::vector<std::string>{"inner"});
    EXPECT_TRUE(pipa::test::filesIn(cache.file("inner")).empty());
}

TEST_F(PictureCacheTest, NamesThatLeaveTheCacheAreNeitherReadNorRemoved) {
    // A valid picture, so a null texture below can only come from the refused name and not from
    // failed decoding.
    ASSERT_TRUE(stage::writePng(cache.file("victim.png"), 4, 4, std::vector<uint8_t>(64, 200)));
    ASSERT_EQ(::mkdir(cache.file("inner").c_str(), 0755), 0);
    stage::FileUtils::getInstance().setWritablePath(cache.file("inner/"));
    EXPECT_FALSE(images->imageIsDownload("../victim.png"));
    // Takes the name without an extension and answers "" when it finds or accepts nothing.
    EXPECT_EQ(images->cachedFileName("../victim"), "");
    EXPECT_EQ(images->cachedTexture("../victim.png"), nullptr);
    EXPECT_EQ(images->getFileTexture("../victim.png"), nullptr);
    EXPECT_NE(images->removeFile("../victim.png"), 0);
    EXPECT_TRUE(fileExists(cache.file("victim.png")));
}

TEST_F(PictureCacheTest, TheLongestNamesThatFitAreStored) {
    const std::string tag(251, 't');  // + ".png" or ".jpg": 255 bytes
    Listener listener(log, tag);
    images->downloadImage(url("page1.png"), tag, ".png", "spriteWebs", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
    EXPECT_EQ(log[0], tag + " request_success");
    EXPECT_EQ(readFile(cache.file(tag + ".png")), fixture("page1.png"));
    // Cleared away so that the last listing shows only what the second download stored.
    EXPECT_EQ(images->removeFile(tag + ".png"), 0);

    // The JPEG is stored as .jpg, as long as the .png asked for, so 251 + 4 = 255 still fits.
    images->downloadImage(url("page3.jpg"), tag, ".png", "spriteWebs", "server_token");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log[1], tag + " request_success");
    EXPECT_EQ(pipa::test::filesIn(cache.path()), std::vector<std::string>{tag + ".jpg"});
}

}  // namespace
