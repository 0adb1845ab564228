// The cost of an idle frame of the main loop: the base against which every
// per-frame cost of the app is compared.
#include <benchmark/benchmark.h>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/scene.h"

namespace {

void BM_IdleFrame(benchmark::State& state) {
    stage::Director* director = stage::Director::getInstance();
    stage::Scene* scene = stage::Scene::create();
    director->runWithScene(scene);
    const int nodes = static_cast<int>(state.range(0));
    stage::Node* parent = scene;
    for (int i = 0; i < nodes; ++i) {
        stage::Node* node = stage::Node::create();
        node->setPosition(static_cast<float>(i), static_cast<float>(i % 13));
        // A few levels deep, like strings under a layer under the scene.
        (i % 50 == 0 ? static_cast<stage::Node*>(scene) : parent)->addChild(node, i % 7, i);
        if (i % 50 == 0)
            parent = node;
    }
    volatile float sink = 0;
    for (int i = 0; i < 12; ++i) {
        scene->schedule([&sink](float dt) { sink = sink + dt; }, i % 2 == 0 ? 0.0f : 0.016f,
                        "s" + std::to_string(i));
    }
    director->mainLoop(0);
    for (auto _ : state) director->mainLoop(1.0f / 60);
    state.SetLabel(std::to_string(nodes) + " nodes, 12 schedules");
    director->end();
    stage::AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_IdleFrame)->Arg(300);

}  // namespace
