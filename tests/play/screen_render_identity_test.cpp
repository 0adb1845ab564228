// The play scene's screens keep their bytes through the renderer's fast paths:
// home, and the busiest one, a dense demonstration with all four strings
// shaking, on three screen sizes. Each frame is compared with the digest of
// what the renderer drew before it had fast paths (on the screen smaller than
// the design, since pictures drawn smaller are filtered), and with the same
// frame drawn through the per-pixel path alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host/platform_utils.h"
#include "core/net/md5.h"
#include "stage/director.h"
#include "stage/renderer.h"
#include "tests/play/play_scene_fixture.h"

namespace {

struct Screen {
    int width, height;
    const char* home;           // digest of the home screen
    const char* demonstration;  // digest of the demonstration's frame
};

std::string screenName(const testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

std::string digest(const std::vector<uint8_t>& pixels) {
    MD5::MD5 md5;
    md5.update(pixels.data(), static_cast<unsigned>(pixels.size()));
    return md5.finalize().hexdigest();
}

class ScreenRenderIdentity : public pipa::test::PlaySceneTest,
                             public testing::WithParamInterface<Screen> {
protected:
    void startOnScreen() {
        stage::Director* director = stage::Director::getInstance();
        director->setFrameSize(static_cast<float>(GetParam().width),
                               static_cast<float>(GetParam().height));
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
        PlatformUtils::getInstance()->setEdgeTB(0);
        scene = MainPlayScene::createScene();
        ASSERT_NE(scene, nullptr);
        director->runWithScene(scene);
        frames(10);
    }
    std::string drawnDigest(bool fastPaths) {
        stage::Renderer frame = stage::Renderer::forDirector();
        frame.setFastPaths(fastPaths);
        frame.clear(stage::Color4B(0, 0, 0, 255));
        frame.render(scene);
        return digest(frame.pixels());
    }
    void expectBytes(const std::string& expected) {
        const std::string fast = drawnDigest(true);
        EXPECT_EQ(fast, expected);
        EXPECT_EQ(fast, drawnDigest(false)) << "the fast paths and the per-pixel path differ";
    }
};

TEST_P(ScreenRenderIdentity, HomeAndDemonstrationKeepTheirBytes) {
    startOnScreen();
    {
        SCOPED_TRACE("home");
        expectBytes(GetParam().home);
    }
    // Four voices, a new chord every 1/15 s: every string shakes.
    const int voices[4] = {45, 52, 59, 66};
    for (int c = 0; c < 60; ++c) {
        for (int v = 0; v < 4; ++v) addNote(voices[v] + (c * 5 + v * 3) % 20, c / 15.0f, 0.25f);
    }
    listen();
    frames(120);
    SCOPED_TRACE("demonstration");
    expectBytes(GetParam().demonstration);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenRenderIdentity,
                         testing::Values(Screen{720, 1280, "81ab6806528f45a2edcc8fd7dd2e1e33",
                                                "ee0da446519b98cdde8f8978d7fa5daf"},
                                         Screen{1080, 1920, "92210b7c528f10d9076610b28b718d5b",
                                                "dd2a387c436d4cf87b1e7876a26eace4"},
                                         Screen{540, 960, "9402c81e41ac715de4c7476b3aaac89e",
                                                "2d74a71f208951a5cfe73a0e3f9e4015"}),
                         screenName);

}  // namespace
