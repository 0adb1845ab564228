/*
 * Sends touches and key presses through the director's event dispatcher and checks which listeners
 * hear them and in what order. The helpers hang listeners on nodes, and the touch callbacks add
 * lines to one shared log. A test builds its nodes, sends events and compares the whole log, so a
 * listener that should stay silent fails the test by adding a line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/scene.h"
#include "stage/touch.h"
#include "tests/stage/stage_fixtures.h"

namespace {

class TouchDispatch : public pipa::test::RunningSceneTest {
protected:
    // `claim` is what the began callback answers and `swallow` is set on the listener, so tests
    // can vary the two apart. The lambdas copy `name` because they run after this call has
    // returned.
    stage::EventListenerTouchOneByOne* oneByOne(stage::Node* node, const std::string& name,
                                                bool claim, bool swallow) {
        auto* l = stage::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](stage::Touch*) {
            log.push_back(name + " began");
            return claim;
        };
        l->onTouchEnded = [this, name](stage::Touch*) { log.push_back(name + " ended"); };
        director->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // The line carries the number of touches handed over in one call: two fingers delivered
    // together give one "began 2", not two lines.
    void allAtOnce(stage::Node* node, const std::string& name) {
        auto* l = stage::EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this, name](const std::vector<stage::Touch*>& t) {
            log.push_back(name + " began " + std::to_string(t.size()));
        };
        l->onTouchesEnded = [this, name](const std::vector<stage::Touch*>& t) {
            log.push_back(name + " ended " + std::to_string(t.size()));
        };
        l->onTouchesCancelled = [this, name](const std::vector<stage::Touch*>& t) {
            log.push_back(name + " cancelled " + std::to_string(t.size()));
        };
        director->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
    }
    stage::Node* child(stage::Node* parent, int z) {
        stage::Node* n = stage::Node::create();
        parent->addChild(n, z);
        return n;
    }
    std::vector<std::string> log;
};

TEST_F(TouchDispatch, TopmostHearsFirstAndSwallowingHidesTheTouchBelow) {
    stage::Node* low = child(scene, 1);
    stage::Node* high = child(scene, 10);
    // `low` would claim the touch and the scene listens too, so their silence comes from the modal
    // both claiming and swallowing it. The end is kept from them as well as the start.
    oneByOne(low, "low", true, false);
    allAtOnce(scene, "scene");
    oneByOne(high, "modal", true, true);
    director->getEventDispatcher().touchesBegan({{1, stage::Vec2(10, 10)}});
    director->getEventDispatcher().touchesEnded({{1, stage::Vec2(10, 10)}});
    EXPECT_EQ(log, (std::vector<std::string>{"modal began", "modal ended"}));
}

TEST_F(TouchDispatch, UnclaimedTouchesReachEveryoneBelow) {
    stage::Node* a = child(scene, 1);
    stage::Node* b = child(a, 0);  // b is drawn after a, so it is above a
    // Both listeners swallow but claim nothing, and the scene still hears both fingers: swallowing
    // counts only for a claimed touch.
    oneByOne(a, "a", false, true);
    oneByOne(b, "b", false, true);
    allAtOnce(scene, "scene");
    // Touch 1 goes to b and then a before touch 2 makes the same round, which gives four lines.
    // The scene then gets both touches in one call.
    director->getEventDispatcher().touchesBegan({{1, stage::Vec2(0, 0)}, {2, stage::Vec2(5, 5)}});
    director->getEventDispatcher().touchesEnded({{1, stage::Vec2(0, 0)}});
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "a began", "b began", "a began",
                                             "scene began 2", "scene ended 1"}));
    // Touch 2 is still down. Cancelling it lifts the last finger, and the line this adds comes
    // after the comparison.
    director->getEventDispatcher().touchesCancelled({{2, stage::Vec2(0, 0)}});
}

TEST_F(TouchDispatch, AChildBelowZeroIsUnderItsParentTheOthersAbove) {
    stage::Node* parent = child(scene, 5);
    stage::Node* below = child(parent, -1);
    stage::Node* above = child(parent, 0);
    stage::Node* cousin =
        child(child(scene, 4), 100);  // under a lower branch: beneath everything of parent's
    // Neither this order of registration nor its reverse matches the expected log, so only the
    // drawing order can produce it.
    oneByOne(below, "below", false, false);
    oneByOne(cousin, "cousin", false, false);
    oneByOne(parent, "parent", false, false);
    oneByOne(above, "above", false, false);
    director->getEventDispatcher().touchesBegan({{1, stage::Vec2(0, 0)}});
    EXPECT_EQ(log, (std::vector<std::string>{"above began", "parent began", "below began",
                                             "cousin began"}));
    director->getEventDispatcher().touchesCancelled({{1, stage::Vec2(0, 0)}});
}

TEST_F(TouchDispatch, TouchesNeverBegunOrEndedTwiceAreIgnored) {
    allAtOnce(scene, "scene");
    auto& events = director->getEventDispatcher();
    // Six calls leave two lines: the first end and the move name a finger that is not down, the
    // second began finds it already down, and the last end finds it gone.
    events.touchesEnded({{7, stage::Vec2(0, 0)}});
    events.touchesMoved({{7, stage::Vec2(0, 0)}});
    events.touchesBegan({{7, stage::Vec2(0, 0)}});
    events.touchesBegan({{7, stage::Vec2(0, 0)}});
    events.touchesEnded({{7, stage::Vec2(0, 0)}});
    events.touchesEnded({{7, stage::Vec2(0, 0)}});
    EXPECT_EQ(log, (std::vector<std::string>{"scene began 1", "scene ended 1"}));
    EXPECT_EQ(events.activeTouchCount(), 0u);
}

TEST_F(TouchDispatch, AFingerDownWhenTheSceneChangesEndsWithTheOldScene) {
    allAtOnce(scene, "old");
    auto& events = director->getEventDispatcher();
    events.touchesBegan({{3, stage::Vec2(5, 5)}});
    stage::Scene* next = stage::Scene::create();
    allAtOnce(next, "new");
    director->replaceScene(next);
    // After this frame the old scene has been told that its touch is cancelled. Finger 3 is then
    // no longer active, so the late end reaches neither scene.
    director->mainLoop(0);
    events.touchesEnded({{3, stage::Vec2(5, 5)}});
    EXPECT_EQ(log, (std::vector<std::string>{"old began 1", "old cancelled 1"}));
    EXPECT_EQ(events.activeTouchCount(), 0u);
}

TEST_F(TouchDispatch, NodesOffStageDoNotHearAndRemovalDuringDispatchIsSafe) {
    stage::Node* detached = stage::Node::create();
    // No parent holds this node, so the retain keeps it alive until the release at the end. Its
    // listener would claim and swallow, so asking it would also silence the scene.
    detached->retain();
    oneByOne(detached, "detached", true, true);
    stage::Node* n = child(scene, 1);
    auto* l = stage::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, n](stage::Touch*) {
        log.push_back("self-removing");
        n->removeFromParent();  // destroys the node and its listener mid-dispatch
        return true;
    };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, n);
    allAtOnce(scene, "scene");
    director->getEventDispatcher().touchesBegan({{1, stage::Vec2(0, 0)}});
    director->getEventDispatcher().touchesEnded({{1, stage::Vec2(0, 0)}});
    EXPECT_EQ(log, (std::vector<std::string>{"self-removing", "scene began 1", "scene ended 1"}));
    detached->release();
}

TEST_F(TouchDispatch, ANodeTakenOffTheStageMidDispatchHearsNoMore) {
    stage::Node* lower = child(scene, 1);
    lower->retain();  // kept alive elsewhere, only taken off the stage
    stage::Node* upper = child(scene, 2);
    // `lower` is beneath `upper`, so its turn comes after `upper` has removed it. A list of
    // targets fixed at the start and not checked again would still reach it.
    oneByOne(lower, "lower", true, false);
    auto* l = stage::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, lower](stage::Touch*) {
        log.push_back("upper began");
        lower->removeFromParentAndCleanup(false);
        return false;
    };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, upper);
    director->getEventDispatcher().touchesBegan({{1, stage::Vec2(0, 0)}});
    director->getEventDispatcher().touchesEnded({{1, stage::Vec2(0, 0)}});
    EXPECT_EQ(log, (std::vector<std::string>{"upper began"}));
    lower->release();
}

TEST_F(TouchDispatch, BackKeyReachesKeyboardListeners) {
    auto* keys = stage::EventListenerKeyboard::create();
    std::vector<stage::KeyCode> released;
    // Captures `released` by reference, which holds because both key events are sent before the
    // test body ends. No press callback is set, so the press has to pass without one.
    keys->onKeyReleased = [&](stage::KeyCode k) { released.push_back(k); };
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    director->getEventDispatcher().keyPressed(stage::KeyCode::Back);
    director->getEventDispatcher().keyReleased(stage::KeyCode::Back);
    EXPECT_EQ(released, (std::vector<stage::KeyCode>{stage::KeyCode::Back}));
}

}  // namespace
