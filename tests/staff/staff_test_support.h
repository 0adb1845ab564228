#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/host/platform_utils.h"
#include "core/net/image_engine.h"
#include "core/net/md5.h"
#include "core/staff/staff_view_layer.h"
#include "hostsim/server/launcher/content_server_process.h"
#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/notification_center.h"
#include "stage/renderer.h"
#include "stage/sprite.h"
#include "stage/string_object.h"
#include "stage/texture.h"
#include "stage/user_default.h"
#include "tests/stage/stage_fixtures.h"
#include "tests/support/net_test_env.h"
#include "tests/support/temp_dir.h"
#include "tools/assetgen/picture_catalog.h"

namespace pipa::test {

inline std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the order in which page results arrive, as "<picture> <isSuccess>".
struct ResultLog {
    ResultLog(const std::vector<std::pair<std::string, std::string>>& pictures) {
        for (const auto& [name, url] : pictures) {
            stage::NotificationCenter::getInstance().addObserver(
                this,
                [this, name = name](stage::Ref* object) {
                    auto* message = dynamic_cast<stage::StringDictionary*>(object);
                    lines.push_back(name + " " +
                                    (message ? message->valueForKey("isSuccess") : "?"));
                },
                MD5::md5(url));
        }
    }
    ~ResultLog() { stage::NotificationCenter::getInstance().removeAllObservers(this); }
    ResultLog(const ResultLog&) = delete;
    ResultLog& operator=(const ResultLog&) = delete;
    std::vector<std::string> lines;
};

// A running scene with the app's pictures, a fresh writable directory and key
// store, no edge inset, and the loopback content server serving the pages.
class StaffViewTest : public RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        ASSERT_TRUE(startPictureCache(cache.path()));
        stage::UserDefault::getInstance().reload();
        PlatformUtils::getInstance()->setEdgeTB(0);
        images = ImageEngine::shareInstance();
    }
    void TearDown() override {
        // Transfers first: a response handed over later would reach the next test.
        endPictureCache();
        RunningSceneTest::TearDown();
        PlatformUtils::getInstance()->setEdgeTB(0);
        stage::UserDefault::getInstance().reload();
    }

    // A viewer on the scene where the play scene puts it; the scene holds it.
    StaffViewLayer* addViewer() {
        StaffViewLayer* viewer = StaffViewLayer::create();
        EXPECT_NE(viewer, nullptr);
        if (viewer == nullptr)
            return nullptr;
        scene->addChild(viewer, 1800, 1800);
        viewer->release();
        return viewer;
    }
    // The screen in pixels at the 720 x 1280 fixed-height design.
    void setFrame(float width, float height) {
        director->setFrameSize(width, height);
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
    }

    static std::string url(const std::string& picture) {
        return contentServer().baseUrl() + "/pictures/" + picture;
    }
    static long requests(const std::string& picture) {
        return contentServer().requestCount("/pictures/" + picture);
    }
    // Frames until the viewer has been through every page of its list.
    static bool passEnds(StaffViewLayer* viewer) {
        return pumpUntil([viewer] { return viewer->currentPage >= viewer->pageCount; });
    }
    static bool tableShown(const StaffViewLayer* viewer) {
        return viewer->tableView->isVisible() && !viewer->statusLayer->isVisible();
    }
    // The picture file the status sprite shows.
    static std::string statusPicture(const StaffViewLayer* viewer) {
        stage::Texture2D* texture = viewer->statusSprite->getTexture();
        return texture != nullptr ? baseName(texture->getPath()) : std::string();
    }
    // The cache file each loaded page was made from.
    static std::vector<std::string> pageFiles(const StaffViewLayer* viewer) {
        std::vector<std::string> files;
        for (stage::Ref* r : *viewer->pageSprites) {
            stage::Texture2D* texture = static_cast<stage::Sprite*>(r)->getTexture();
            files.push_back(texture != nullptr ? baseName(texture->getPath()) : std::string());
        }
        return files;
    }
    static std::string cacheName(const std::string& pictureUrl, const std::string& ext = ".png") {
        return MD5::md5(pictureUrl) + ext;
    }
    // Whether the picture cache still holds a record of this viewer for the URL.
    bool registryHolds(const std::string& pictureUrl) const {
        const std::string digest = MD5::md5(pictureUrl);
        for (stage::Ref* r : *images->getInfos()) {
            auto* record = static_cast<stage::StringDictionary*>(r);
            if (record->valueForKey("file_tag") == digest &&
                record->valueForKey("scene_tag") == digest)
                return true;
        }
        return false;
    }
    void tap(const stage::Vec2& at) {
        auto& events = director->getEventDispatcher();
        events.touchesBegan({{1, at}});
        events.touchesEnded({{1, at}});
    }
    // The rendered colour at a point of the design.
    static stage::Color4B pixelAt(const stage::Renderer& renderer, const stage::Vec2& design) {
        stage::Vec2 p = renderer.rootTransform().apply(design);
        return renderer.pixelAt(static_cast<int>(std::floor(p.x)),
                                static_cast<int>(std::floor(p.y)));
    }

    SearchPathsScope paths{std::string(PIPA_BINARY_DIR) + "/assets",
                           pipa::assets::searchPathFolders()};
    TempDir cache;
    ImageEngine* images = nullptr;
};

}  // namespace pipa::test
