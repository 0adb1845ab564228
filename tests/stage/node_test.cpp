/*
 * Exercises the scene graph and the director's design resolution: sibling order, coordinate
 * conversion, the enter and exit hooks, and the visible width for several screen shapes. Nodes
 * come from factories that leave them to the shared autorelease pool, so each test that builds
 * nodes drains it before ending, and a root released by hand is retained first. The director is
 * shared by the whole process too, so the last test puts its frame and design sizes back for
 * whatever runs next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/node.h"
#include "stage/scene.h"

namespace {

// Takes the tag before z, whereas addChild wants z before the tag. The returned pointer is
// borrowed: no retain is taken on the caller's behalf.
stage::Node* node(int tag, int z, stage::Node* parent) {
    stage::Node* n = stage::Node::create();
    parent->addChild(n, z, tag);
    return n;
}

TEST(NodeTree, ChildrenSortByZThenArrival) {
    stage::Node* root = stage::Node::create();
    node(1, 5, root);
    node(2, -1, root);
    node(3, 5, root);
    node(4, 0, root);
    std::vector<int> tags;
    for (stage::Node* child : root->getChildren()) tags.push_back(child->getTag());
    // Tag 2 has z -1 and tag 4 has z 0; tags 1 and 3 tie at 5, so the order in which they were
    // added decides.
    EXPECT_EQ(tags, (std::vector<int>{2, 4, 1, 3}));
    root->getChildByTag(1)->setLocalZOrder(5);  // re-setting z counts as a new arrival
    tags.clear();
    for (stage::Node* child : root->getChildren()) tags.push_back(child->getTag());
    EXPECT_EQ(tags, (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(root->getChildByTag(99), nullptr);
    stage::AutoreleasePool::getInstance().drain();
}

TEST(NodeTree, BoundingBoxAndConversionFollowScaleAndAnchor) {
    stage::Node* parent = stage::Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.0f);
    stage::Node* child = stage::Node::create();
    child->setContentSize(stage::Size(23, 99));
    child->setAnchorPoint(stage::Vec2(0.5f, 0.0f));
    child->setPosition(384, 1214);
    child->setScale(1.0f, 0.5f);
    parent->addChild(child);

    stage::Rect box = child->getBoundingBox();
    // The box is in the parent's space, so the parent's scale of 2 must not show. Anchor x 0.5 on
    // width 23 shifts the left edge by 11.5, and the height is 99 * 0.5 = 49.5.
    EXPECT_FLOAT_EQ(box.getMinX(), 384 - 11.5f);
    EXPECT_FLOAT_EQ(box.getMinY(), 1214);
    EXPECT_FLOAT_EQ(box.size.width, 23);
    EXPECT_FLOAT_EQ(box.size.height, 49.5f);

    stage::Vec2 world = child->convertToWorldSpace(stage::Vec2(0, 0));
    // The child's local origin is its lower left corner, (372.5, 1214) in the parent. Doubled and
    // offset by the parent's position it becomes (845, 2478).
    EXPECT_FLOAT_EQ(world.x, 100 + 2 * (384 - 11.5f));
    EXPECT_FLOAT_EQ(world.y, 50 + 2 * 1214);
    stage::Vec2 back = child->convertToNodeSpace(world);
    // An absolute tolerance is needed here: EXPECT_FLOAT_EQ allows only a few units in the last
    // place, which near zero is almost nothing.
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    stage::AutoreleasePool::getInstance().drain();
}

TEST(NodeTree, LayerScalesAboutTheWindowCentre) {
    stage::Layer* layer =
        stage::Layer::create();  // window-sized, centre anchor, origin at its position
    // s is 1200 / 1280 = 0.9375, which leaves 40 units free above and below. The expected values
    // rely on the director's window being 720x1280.
    float s = (1280.0f - 2 * 40) / 1280.0f;
    layer->setScale(s);
    stage::Vec2 centre = layer->convertToWorldSpace(stage::Vec2(360, 640));
    EXPECT_NEAR(centre.x, 360, 1e-3);
    EXPECT_NEAR(centre.y, 640, 1e-3);
    stage::Vec2 top = layer->convertToWorldSpace(stage::Vec2(360, 1280));
    // Half the height shrinks from 640 to 600 about the centre, so the top lands at 1240.
    EXPECT_NEAR(top.y, 640 + 640 * s, 1e-3);
    stage::AutoreleasePool::getInstance().drain();
}

TEST(NodeTree, EnterAndExitRunDownTheTree) {
    struct Probe : stage::Node {
        std::vector<std::string>* log;
        std::string name;
        void onEnter() override {
            // The base call walks the children, so logging after it puts "enter b" ahead of "enter
            // a". onExit logs before the base call, which puts the parent first.
            stage::Node::onEnter();
            log->push_back("enter " + name);
        }
        void onExit() override {
            log->push_back("exit " + name);
            stage::Node::onExit();
        }
    };
    std::vector<std::string> log;
    auto make = [&log](const std::string& name) {
        // The hooks dereference log, which is set only after creation, so a probe must not enter a
        // running tree before make returns.
        Probe* p = stage::finishCreate(new Probe(), [](Probe*) { return true; });
        p->log = &log;
        p->name = name;
        return p;
    };
    stage::Node* root = stage::Node::create();
    root->retain();
    Probe* a = make("a");
    a->addChild(make("b"));
    root->onEnter();
    // The root has already entered, so adding a subtree must run its enter hooks at once.
    root->addChild(a);
    EXPECT_EQ(log, (std::vector<std::string>{"enter b", "enter a"}));
    log.clear();
    // The pool has not been drained yet, so a and b outlive their removal from the tree.
    a->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "exit b"}));
    root->onExit();
    root->release();
    stage::AutoreleasePool::getInstance().drain();
}

TEST(NodeTree, HooksMayRemoveSiblingsAndThemselves) {
    // Each probe's hook removes the node named in `victim`, from enter or exit.
    struct Remover : stage::Node {
        stage::Node* victim = nullptr;
        bool onEnterHook = true;
        void onEnter() override {
            stage::Node::onEnter();
            if (onEnterHook && victim != nullptr)
                victim->removeFromParent();
        }
        void onExit() override {
            if (!onEnterHook && victim != nullptr)
                victim->removeFromParent();
            stage::Node::onExit();
        }
    };
    // The first round removes a sibling while the root is entering its children; the second
    // removes the running node itself while the root is leaving them.
    for (bool onEnterHook : {true, false}) {
        stage::Node* root = stage::Node::create();
        root->retain();
        Remover* a = stage::finishCreate(new Remover(), [](Remover*) { return true; });
        stage::Node* b = stage::Node::create();
        root->addChild(a);
        root->addChild(b);
        a->victim = onEnterHook ? b : a;  // on exit, a removes itself
        a->onEnterHook = onEnterHook;
        root->onEnter();
        root->onExit();
        // Two children were added and one is removed in either round, so at most one may remain.
        EXPECT_LE(root->getChildrenCount(), 1u);
        root->release();
        stage::AutoreleasePool::getInstance().drain();
    }
}

TEST(DesignResolution, FixedHeightKeepsHeightAndFollowsAspect) {
    struct Case {
        float frameW, frameH, winW, visibleW;
    };
    // The width is frameW * 1280 / frameH, for example 1080 * 1280 / 2400 = 576. For 1080x2340
    // that gives 590.77: the window width is the whole number 591, while the visible width keeps
    // its fraction.
    const Case cases[] = {{720, 1280, 720, 720},
                          {1080, 2400, 576, 576},
                          {1536, 2048, 960, 960},
                          {1080, 2340, 591, 1080.0f * 1280 / 2340}};
    stage::Director* director = stage::Director::getInstance();
    for (const Case& c : cases) {
        director->setFrameSize(c.frameW, c.frameH);
        director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
        EXPECT_FLOAT_EQ(director->getWinSize().height, 1280) << c.frameW << "x" << c.frameH;
        EXPECT_FLOAT_EQ(director->getWinSize().width, c.winW) << c.frameW << "x" << c.frameH;
        EXPECT_NEAR(director->getVisibleSize().width, c.visibleW, 1e-3)
            << c.frameW << "x" << c.frameH;
        // The frame's top-left corner is the design point (origin.x, 1280).
        stage::Vec2 p = director->framePointToDesign(0, 0);
        // Frame y grows downwards and design y upwards, so frame row 0 maps to 1280 and the last
        // row to 0.
        EXPECT_NEAR(p.y, 1280, 1e-3);
        stage::Vec2 q = director->framePointToDesign(c.frameW, c.frameH);
        // Only the difference is checked, because p.x need not be 0 when the window is wider than
        // the visible part.
        EXPECT_NEAR(q.x - p.x, c.visibleW, 1e-2);
        EXPECT_NEAR(q.y, 0, 1e-3);
    }
    director->setFrameSize(720, 1280);
    director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
}

}  // namespace
