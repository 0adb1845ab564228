/*
 * Steps node actions by hand: frames() feeds chosen time steps straight to the shared director's
 * action manager, so no main loop or real clock takes part. Each test puts a node under a root
 * that is entered by hand, runs actions on it, advances some frames and checks positions, running
 * counts or call-backs. The actions live in the shared manager, so teardown cleans up the root
 * before the next test uses that manager.
 */
#include <gtest/gtest.h>

#include "stage/action.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/node.h"
#include "stage/scene.h"

namespace {

class Actions : public ::testing::Test {
protected:
    void SetUp() override {
        root = stage::Node::create();
        // The test's own reference keeps root alive when a test drains the autorelease pool
        // midway; the release in TearDown balances it.
        root->retain();
        root->onEnter();
    }
    void TearDown() override {
        root->onExit();
        root->cleanup();
        root->release();
        stage::AutoreleasePool::getInstance().drain();
    }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) stage::Director::getInstance()->getActionManager().update(dt);
    }
    stage::Node* root = nullptr;
};

// The string shake: ten back-and-forth moves then one call-back.
TEST_F(Actions, RepeatOfMovesEndsInPlaceAndCallsBackOnce) {
    stage::Node* segment = stage::Node::create();
    segment->setPosition(384, 100);
    root->addChild(segment);
    int callbacks = 0;
    stage::Node* calledWith = nullptr;
    auto* shake = stage::Repeat::create(
        stage::Sequence::create({stage::MoveTo::create(0.048f, stage::Vec2(383.5f, 100)),
                                 stage::MoveTo::create(0.048f, stage::Vec2(384.5f, 100))}),
        10);
    segment->runAction(
        stage::Sequence::create({shake, stage::CallFuncN::create([&](stage::Node* n) {
                                     ++callbacks;
                                     calledWith = n;
                                 })}));
    // The shake lasts 10 x 2 x 0.048 = 0.96 s, so 57 frames (0.95 s) stop just short of the
    // call-back and 59 frames (0.983 s) pass it.
    frames(57, 1.0f / 60);  // 0.95 s
    EXPECT_EQ(callbacks, 0);
    frames(2, 1.0f / 60);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(calledWith, segment);
    // The segment rests on the last move's target, 384.5, not on its starting 384.
    EXPECT_EQ(segment->getPositionX(), 384.5f);
    EXPECT_EQ(segment->getNumberOfRunningActions(), 0u);
    frames(10, 1.0f / 60);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(Actions, MoveToInterpolatesAndStopAllActionsFreezes) {
    stage::Node* n = stage::Node::create();
    root->addChild(n);
    n->runAction(stage::MoveTo::create(1.0f, stage::Vec2(100, 0)));
    // The first update counts its whole step: 0.25 s of a 1 s move to 100 gives 25.
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 25);
    n->stopAllActions();
    frames(4, 0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 25);

    // The end is the destination itself, not start + (end - start) in float.
    n->setPosition(33.3f, 0);
    n->runAction(stage::MoveTo::create(0.3f, stage::Vec2(5.55f, -7.1f)));
    // Four steps of 0.1 s surely pass the 0.3 s duration, whatever rounding does to the sum of
    // three.
    frames(4, 0.1f);
    EXPECT_EQ(n->getPositionX(), 5.55f);
    EXPECT_EQ(n->getPositionY(), -7.1f);
}

TEST_F(Actions, CallbackMayStopTheActionsOfItsOwnNode) {
    stage::Node* n = stage::Node::create();
    root->addChild(n);
    n->runAction(stage::Sequence::create(
        {stage::DelayTime::create(0.1f),
         stage::CallFuncN::create([](stage::Node* target) { target->stopAllActions(); }),
         stage::MoveTo::create(1.0f, stage::Vec2(50, 50))}));
    n->runAction(stage::MoveTo::create(1.0f, stage::Vec2(10, 0)));
    // At 0.15 s the 0.1 s delay is over and the call-back has stopped both actions. The parallel
    // move may have changed x by then, so only y tells whether the sequence went on to its own
    // move.
    frames(3, 0.05f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(n->getPositionY(), 0);

    // Stopped from a step nested inside a repeat: nothing after it runs.
    n->setPosition(0, 0);
    n->runAction(stage::Repeat::create(
        stage::Sequence::create(
            {stage::CallFuncN::create([](stage::Node* target) { target->stopAllActions(); }),
             stage::MoveTo::create(1.0f, stage::Vec2(100, 0))}),
        2));
    // One half-second step is enough to show a leak: a sequence that carried on after the
    // call-back would have moved x.
    frames(1, 0.5f);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, ActionKeepsItsNodeAliveUntilItEnds) {
    int deaths = 0;
    struct Mortal : stage::Node {
        int* deaths;
        ~Mortal() override { ++*deaths; }
    };
    Mortal* n = stage::finishCreate(new Mortal(), [](Mortal*) { return true; });
    // The destructor writes through this pointer, so it must be set before anything can free the
    // node.
    n->deaths = &deaths;
    root->addChild(n);
    n->runAction(stage::MoveTo::create(0.1f, stage::Vec2(1, 1)));
    n->removeFromParentAndCleanup(false);  // off the tree, action still registered
    stage::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(deaths, 0);
    // The running action holds the last reference, so this call destroys n; only the counter may
    // be read afterwards.
    n->stopAllActions();
    EXPECT_EQ(deaths, 1);
}

}  // namespace
