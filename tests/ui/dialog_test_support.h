/*
 * Sets up what a dialog test needs around its dialog: a running scene, pictures that can be found,
 * and a record of log lines. SetUp routes the log into a vector that logged() searches, and
 * TearDown unhooks it first. Tests drive the scene by hand, sending touches through tap() and
 * letting time pass only through frame().
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/log.h"
#include "stage/node.h"
#include "tests/stage/stage_fixtures.h"
#include "tools/assetgen/picture_catalog.h"

namespace pipa::test {

// A running 720 x 1280 scene with the app's placeholder pictures, for the
// dialogs and overlays of the app shell.
class DialogTest : public RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        stage::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // The sink captures this, so it must go before the fixture does, or a later log line would
    // write to a dead vector.
    void TearDown() override {
        stage::setLogSink({});
        RunningSceneTest::TearDown();
    }
    void tap(const stage::Vec2& at, int finger = 1) {
        auto& events = director->getEventDispatcher();
        events.touchesBegan({{finger, at}});
        events.touchesEnded({{finger, at}});
    }
    void frame(float dt = 0.016f) { director->mainLoop(dt); }
    // Counts exact matches of the whole line since SetUp.
    size_t logged(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : logLines) n += l == line;
        return n;
    }
    // A node below everything that counts the touches reaching it.
    stage::Node* addTouchCounterBelow(int* count) {
        stage::Node* below = stage::Node::create();
        scene->addChild(below, -100);
        auto* listener = stage::EventListenerTouchOneByOne::create();
        // Returning true claims the touch. The count pointer must stay valid while the listener
        // can be called.
        listener->onTouchBegan = [count](stage::Touch*) {
            ++*count;
            return true;
        };
        director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, below);
        return below;
    }

    SearchPathsScope paths{std::string(PIPA_BINARY_DIR) + "/assets",
                           pipa::assets::searchPathFolders()};
    std::vector<std::string> logLines;
};

}  // namespace pipa::test
