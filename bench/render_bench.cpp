#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app/pipa_app.h"
#include "core/play/main_play_scene.h"
#include "core/score/song_book.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/label.h"
#include "stage/layer_color.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/texture.h"

namespace {

// The caller owns one reference and must release it. Since 7 and 13 both leave 1 modulo 3, a pixel
// is opaque where x + y divides by 3: a third of them, in diagonal stripes one pixel wide, so
// opaque and clear pixels alternate along each row.
stage::Texture2D* glyphTexture(int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t a = static_cast<uint8_t>((x * 7 + y * 13) % 3 == 0 ? 255 : 0);
            px.insert(px.end(), {90, 30, 20, a});
        }
    }
    stage::Texture2D* t = stage::Texture2D::createWithPixels(w, h, px);
    t->retain();
    return t;
}

// Rows with fast:0 draw every pixel through the renderer's general path, as it
// did before the fast paths: the anchor they are measured against in one run.
const char* pathName(const benchmark::State& state) {
    return state.range(0) != 0 ? "fast paths" : "per-pixel path";
}

// A play-scene-sized frame: a background, 400 sprites and 20 labels.
void BM_RenderFrame720x1280(benchmark::State& state) {
    auto* director = stage::Director::getInstance();
    director->setFrameSize(720, 1280);
    director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
    stage::Scene* scene = stage::Scene::create();
    // This scene never goes to the director, so this reference alone carries it through the drain
    // below.
    scene->retain();
    scene->addChild(stage::LayerColor::create(stage::Color4B(233, 225, 211, 255)));
    stage::Texture2D* glyph = glyphTexture(44, 76);
    stage::Texture2D* string = glyphTexture(23, 400);
    // One sprite in four is a tall string cut from the top 90.2 of its texture's 400 rows. The
    // multipliers scatter positions without randomness, so each run draws the same picture: i = 20
    // lands at x = 20 + 740 % 680 = 80 and y = 20 + 1060 = 1080.
    for (int i = 0; i < 400; ++i) {
        bool isString = i % 4 == 0;
        stage::Sprite* s = stage::Sprite::createWithTexture(
            isString ? string : glyph,
            isString ? stage::Rect(0, 0, 23, 90.2f) : stage::Rect(0, 0, 44, 76));
        s->setPosition(static_cast<float>(20 + (i * 37) % 680),
                       static_cast<float>(20 + (i * 53) % 1240));
        if (i % 7 == 0)
            s->setColor(stage::Color3B::gray());
        scene->addChild(s, i % 5);
    }
    for (int i = 0; i < 20; ++i) {
        auto* label = stage::Label::createWithSystemFont(
            i % 2 ? "加载中 99%" : "是否退出歌曲练习？", "Arial", 28);
        label->setPosition(360, static_cast<float>(40 + i * 60));
        scene->addChild(label, 10);
    }
    stage::AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        // Creating and clearing the renderer is part of the timed work, not just the drawing.
        stage::Renderer renderer = stage::Renderer::forDirector();
        renderer.setFastPaths(state.range(0) != 0);
        renderer.clear(stage::Color4B(0, 0, 0, 255));
        renderer.render(scene);
        benchmark::DoNotOptimize(renderer.pixels().data());
    }
    state.SetLabel(std::string("400 sprites, 20 labels, ") + pathName(state));
    scene->release();
    glyph->release();
    string->release();
}
BENCHMARK(BM_RenderFrame720x1280)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The busiest screen: the play scene demonstrating four voices with a new chord
// every 1/15 s, so all four strings keep shaking. The scene advances a frame
// between rounds (not timed); only the drawing is measured. Host calls return
// at once without a VM and with the default host alike.
void BM_RenderDemonstrationFrame720x1280(benchmark::State& state) {
    stage::FileUtils::getInstance().setResourceRoot(PIPA_BINARY_DIR "/assets");
    stage::Director* director = stage::Director::getInstance();
    director->setFrameSize(720, 1280);
    PipaApp::configureScreenAndAssets();
    MainPlayScene* scene = MainPlayScene::createScene();
    director->runWithScene(scene);
    director->mainLoop(0);
    const int voices[4] = {45, 52, 59, 66};
    stage::Array* notes = stage::Array::create();
    for (int c = 0; c < 4000; ++c) {
        for (int v = 0; v < 4; ++v) {
            SongBook* note =
                SongBook::initWithID(c * 4 + v, 0, voices[v] + (c * 5 + v * 3) % 20, 1, 120, 0, 0);
            note->startTime = static_cast<float>(c) / 15.0f;
            note->endTime = note->startTime + 0.25f;
            notes->addObject(note);
        }
    }
    scene->setSongNotes(notes);
    stage::AutoreleasePool::getInstance().drain();
    scene->showMode(SceneMode::Listening);
    scene->notesAutoPlay(scene->state().performance().notes());
    for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);  // past the lead-in
    for (auto _ : state) {
        state.PauseTiming();
        director->mainLoop(1.0f / 60);
        state.ResumeTiming();
        stage::Renderer renderer = stage::Renderer::forDirector();
        renderer.setFastPaths(state.range(0) != 0);
        renderer.clear(stage::Color4B(0, 0, 0, 255));
        renderer.render(director->getRunningScene());
        benchmark::DoNotOptimize(renderer.pixels().data());
    }
    state.SetLabel(std::string("play scene, four strings shaking, ") + pathName(state));
    director->end();
    stage::AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_RenderDemonstrationFrame720x1280)
    ->ArgName("fast")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The full view of the score pages: the example songs' 720 x 1000 pages,
// tinted and scaled to the viewer's cell width as the viewer shows them, one
// under the other, on a screen of w x h pixels (720 x 1280 design units at
// fixed height). The pages are drawn smaller than they are, so each pixel
// averages the texels under it. Each frame is a new renderer, as the app makes
// one per frame. Modes: 0 takes the nearest texel, as before the filter (the
// anchor the filter's cost is measured against); 1 filters every row afresh,
// as before rows were kept between frames; 2 filters through the shared cache
// of kept rows, as the app does. `changing` scales the pages a little
// differently every frame, so that no kept row is ever used again: the cache's
// worst case.
enum ScorePagesMode { kNearestTexel = 0, kFilteredAfresh = 1, kFilteredKept = 2 };

void BM_RenderScorePagesFrame(benchmark::State& state) {
    const auto mode = static_cast<ScorePagesMode>(state.range(0));
    const int frameWidth = static_cast<int>(state.range(1));
    const int frameHeight = static_cast<int>(state.range(2));
    const bool changing = state.range(3) != 0;
    auto* director = stage::Director::getInstance();
    director->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
    stage::Scene* scene = stage::Scene::create();
    scene->retain();
    scene->addChild(stage::LayerColor::create(stage::Color4B(120, 104, 92, 255)));
    const float cellWidth = director->getVisibleSize().width - 24;
    std::vector<stage::Sprite*> pages;
    for (const char* name : {"song101_page1.png", "song102_page1.png"}) {
        stage::Sprite* page =
            stage::Sprite::create(std::string(PIPA_SOURCE_DIR "/examples/server/pictures/") + name);
        if (page == nullptr) {
            state.SkipWithError("the example score pages are missing");
            scene->release();
            return;
        }
        page->setColor(stage::Color3B(128, 198, 206));
        page->setAnchorPoint(stage::Vec2(0.5f, 1));
        scene->addChild(page);
        pages.push_back(page);
    }
    auto layOut = [&](float shrink) {
        float top = 1280 - 24;
        for (stage::Sprite* page : pages) {
            const float scale = cellWidth / page->getContentSize().width * shrink;
            page->setScale(scale);
            page->setPosition(360, top);
            top -= page->getContentSize().height * scale;
        }
    };
    layOut(1);
    stage::AutoreleasePool::getInstance().drain();
    stage::ShrinkCache::shared().clear();
    int frame = 0;
    for (auto _ : state) {
        if (changing) {
            state.PauseTiming();
            // Steps of the golden ratio never come back to a scale.
            const double step = std::fmod(0.6180339887 * ++frame, 1.0);
            layOut(1 - 0.2f * static_cast<float>(step));
            state.ResumeTiming();
        }
        stage::Renderer renderer = stage::Renderer::forDirector();
        renderer.setShrinkFiltering(mode != kNearestTexel);
        if (mode != kFilteredKept)
            renderer.setShrinkCache(nullptr);
        renderer.clear(stage::Color4B(0, 0, 0, 255));
        renderer.render(scene);
        benchmark::DoNotOptimize(renderer.pixels().data());
    }
    const stage::ShrinkCache& cache = stage::ShrinkCache::shared();
    state.counters["kept_MiB"] = static_cast<double>(cache.heldBytes()) / (1 << 20);
    state.counters["kept_pictures"] = static_cast<double>(cache.pictureCount());
    state.SetLabel(std::string("two score pages, ") +
                   (mode == kNearestTexel     ? "nearest texel"
                    : mode == kFilteredAfresh ? "filtered afresh"
                                              : "filtered, rows kept") +
                   (changing ? ", scale changing every frame" : ""));
    stage::ShrinkCache::shared().clear();
    scene->release();
    director->setFrameSize(720, 1280);
}
BENCHMARK(BM_RenderScorePagesFrame)
    ->ArgNames({"mode", "w", "h", "changing"})
    ->ArgsProduct({{kNearestTexel, kFilteredAfresh, kFilteredKept}, {720}, {1280}, {0, 1}})
    ->ArgsProduct({{kNearestTexel, kFilteredAfresh, kFilteredKept}, {480}, {800}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Five touches against the 52 string segments of the main view, inside a layer
// scaled for an unsafe edge.
void BM_HitTest52SegmentsFiveTouches(benchmark::State& state) {
    stage::Layer* layer = stage::Layer::create();
    layer->retain();
    layer->setScale((1280.0f - 2 * 40) / 1280.0f);
    stage::Texture2D* string = glyphTexture(23, 400);
    const float xs[4] = {384, 470, 555, 643};
    for (int s = 0; s < 4; ++s) {
        // Segments stack downwards from 1313: three of 99, nine of 90.2 and one of 149, ending at
        // 55.2. The anchor is the bottom centre, hence top - h as the position.
        float top = 1313;
        for (int p = 0; p < 13; ++p) {
            float h = p == 0 ? 99 : p < 3 ? 99 : p < 12 ? 90.2f : 149;
            stage::Sprite* seg = stage::Sprite::createWithTexture(string, stage::Rect(0, 0, 23, h));
            seg->setAnchorPoint(stage::Vec2(0.5f, 0));
            seg->setPosition(xs[s], top - h);
            layer->addChild(seg, 100, 100 + s * 13 + p);
            top -= h;
        }
    }
    stage::AutoreleasePool::getInstance().drain();
    const stage::Vec2 touches[5] = {{384, 1200}, {470, 700}, {555, 100}, {643, 640}, {10, 10}};
    for (auto _ : state) {
        int hits = 0;
        for (const stage::Vec2& t : touches) {
            // The touch is converted once, into the layer's unscaled space where the segments'
            // boxes lie. The scan does not stop at a hit, so a round costs 5 × 52 = 260 box tests
            // wherever the touches fall.
            stage::Vec2 local = layer->convertToNodeSpace(t);
            for (stage::Node* seg : layer->getChildren())
                hits += seg->getBoundingBox().containsPoint(local);
        }
        benchmark::DoNotOptimize(hits);
    }
    layer->release();
    string->release();
}
BENCHMARK(BM_HitTest52SegmentsFiveTouches)->Unit(benchmark::kNanosecond);

}  // namespace
