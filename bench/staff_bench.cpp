// Score viewer figures: a song of 30 pages from the loopback content server,
// from the list's arrival to the table shown, and one frame of the scrolled pages.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/host/platform_utils.h"
#include "core/net/image_engine.h"
#include "core/staff/staff_view_layer.h"
#include "hostsim/server/launcher/content_server_process.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "stage/texture.h"
#include "stage/user_default.h"
#include "tools/assetgen/picture_catalog.h"

namespace {

constexpr int kPages = 30;

// The process object is made on the first call and shared by both benchmarks until the program
// exits. Whether it runs is asked on each call, so callers test for null before using the base
// URL.
pipa::hostsim::ContentServerProcess* server() {
    static auto process = std::make_unique<pipa::hostsim::ContentServerProcess>();
    return process->isRunning() ? process.get() : nullptr;
}

// Distinct URLs, so that every page is a download and a decode of its own.
std::vector<std::string> pageUrls(const std::string& base, int round) {
    std::vector<std::string> urls;
    for (int i = 0; i < kPages; ++i) {
        // Three pictures serve all the pages, and the query alone keeps their URLs apart: in round
        // 2, i = 5 gives 5 % 3 = 2, hence /pictures/page3.jpg?round=2&page=5, while i = 6 gives
        // page1.png.
        urls.push_back(base + "/pictures/page" + std::to_string(1 + i % 3) +
                       (i % 3 == 2 ? ".jpg" : ".png") + "?round=" + std::to_string(round) +
                       "&page=" + std::to_string(i));
    }
    return urls;
}

// A running scene with the viewer on it, as the play scene holds it.
struct ViewerStage {
    ViewerStage() {
        auto& files = stage::FileUtils::getInstance();
        files.setResourceRoot(PIPA_BINARY_DIR "/assets");
        // The file utilities are shared by the whole process, so the folders of an earlier stage
        // are cleared before the list is added again.
        files.clearSearchPaths();
        for (const std::string& folder : pipa::assets::searchPathFolders())
            files.addSearchPath(folder);
        dir = pipa::bench::makeTempDir("staff-bench");
        files.setWritablePath(dir);
        director = stage::Director::getInstance();
        director->setFrameSize(720, 1280);
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
        PlatformUtils::getInstance()->setEdgeTB(0);
        scene = stage::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0);
        viewer = StaffViewLayer::create();
        if (viewer != nullptr) {
            scene->addChild(viewer, 1800, 1800);
            // The scene holds the viewer from addChild on, so the creator's reference is given up
            // here. The member is then a borrowed pointer, good only while the scene keeps its
            // child; it stays null when create() fails, which callers check.
            viewer->release();
        }
    }
    // Leaves the shared singletons clean for the next stage: the HTTP client goes first, then the
    // director, the image engine's records and the textures. The scratch folder goes last, because
    // it is the writable path for all of them.
    ~ViewerStage() {
        stage::HttpClient::destroyInstance();
        director->end();
        ImageEngine::shareInstance()->initInfos();
        stage::TextureCache::getInstance().removeAllTextures();
        stage::AutoreleasePool::getInstance().drain();
        pipa::bench::removeTree(dir);
    }
    // Frames without pauses until every page has been through.
    bool showPages(const std::vector<std::string>& urls) {
        viewer->loadStaff(urls);
        // Each pass advances the clock by a sixtieth of a second without waiting for it, and the
        // yield lets other threads have the processor. The loop ends only when currentPage reaches
        // pageCount; loadFailed is looked at afterwards.
        while (viewer->currentPage < viewer->pageCount) {
            director->mainLoop(1.0f / 60);
            std::this_thread::yield();
        }
        return !viewer->loadFailed && viewer->tableView->isVisible();
    }

    std::string dir;
    stage::Director* director = nullptr;
    stage::Scene* scene = nullptr;
    StaffViewLayer* viewer = nullptr;
};

void BM_StaffViewer30PagesUntilShown(benchmark::State& state) {
    if (server() == nullptr) {
        state.SkipWithError("the content server did not start");
        return;
    }
    ViewerStage stage;
    if (stage.viewer == nullptr) {
        state.SkipWithError("the viewer's pictures are missing (build the assets)");
        return;
    }
    // Five iterations use rounds 0 to 4, so no URL comes back within the run.
    int round = 0;
    for (auto _ : state) {
        // Building the URL strings is kept out of the measured time.
        state.PauseTiming();
        std::vector<std::string> urls = pageUrls(server()->baseUrl(), round++);
        state.ResumeTiming();
        if (!stage.showPages(urls)) {
            state.SkipWithError("the pages did not all load");
            break;
        }
    }
    state.counters["pages"] = kPages;
}

// Wall time is used because the main thread's processor time would leave out the server process
// and work done on other threads.
BENCHMARK(BM_StaffViewer30PagesUntilShown)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One 720 x 1280 frame of the full view with the table scrolled half way down.
void BM_StaffViewerScrolledFrame(benchmark::State& state) {
    if (server() == nullptr) {
        state.SkipWithError("the content server did not start");
        return;
    }
    // Round 1000 keeps these URLs apart from those of the loading benchmark, which counts up from
    // 0.
    ViewerStage stage;
    if (stage.viewer == nullptr || !stage.showPages(pageUrls(server()->baseUrl(), 1000))) {
        state.SkipWithError("the pages did not all load");
        return;
    }
    // The guide would cover the pages.
    stage::UserDefault::getInstance().setBoolForKey(StaffViewLayer::kGuideSeenKey, true);
    stage.viewer->showAll();
    stage::TableView* table = stage.viewer->tableView;
    const float top = table->minContainerOffsetY();
    table->setContentOffset(stage::Vec2(0, top * 0.5f));
    stage::AutoreleasePool::getInstance().drain();
    stage::Renderer renderer = stage::Renderer::forDirector();
    // The director's loop is not run here, so each iteration clears and draws the same scene at
    // the same scroll offset, with no loading or animation step in the figure.
    for (auto _ : state) {
        renderer.clear(stage::Color4B(0, 0, 0, 255));
        renderer.render(stage.scene);
        benchmark::DoNotOptimize(renderer.pixels().data());
    }
    state.counters["cells_shown"] = static_cast<double>(table->getContainer()->getChildrenCount());
}

BENCHMARK(BM_StaffViewerScrolledFrame)->Unit(benchmark::kMillisecond);

}  // namespace
