#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/scene.h"
#include "stage/texture.h"

namespace pipa::test {

// A running scene on a 720 x 1280 screen at its design resolution; the
// director ends it (cancelling touches) after each test.
class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = stage::Director::getInstance();
        director->setFrameSize(720, 1280);
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
        scene = stage::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(0);
    }
    void TearDown() override {
        director->end();
        stage::AutoreleasePool::getInstance().drain();
    }
    stage::Director* director = nullptr;
    stage::Scene* scene = nullptr;
};

// Pictures looked up under `root` through `folders`, as the app's search paths
// do; the process's earlier root and paths come back afterwards, with an empty
// texture cache.
class SearchPathsScope {
public:
    SearchPathsScope(const std::string& root, const std::vector<std::string>& folders) {
        auto& files = stage::FileUtils::getInstance();
        oldRoot_ = files.getResourceRoot();
        oldPaths_ = files.getSearchPaths();
        files.setResourceRoot(root);
        files.clearSearchPaths();
        for (const std::string& folder : folders) files.addSearchPath(folder);
    }
    ~SearchPathsScope() {
        auto& files = stage::FileUtils::getInstance();
        files.setResourceRoot(oldRoot_);
        files.clearSearchPaths();
        for (const std::string& p : oldPaths_) files.addSearchPath(p);
        stage::TextureCache::getInstance().removeAllTextures();
        stage::AutoreleasePool::getInstance().drain();
    }
    SearchPathsScope(const SearchPathsScope&) = delete;
    SearchPathsScope& operator=(const SearchPathsScope&) = delete;

private:
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
};

}  // namespace pipa::test
