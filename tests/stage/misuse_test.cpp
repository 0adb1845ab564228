// Misuse of the node tree, the scheduler and reference counting is refused (or
// taken as before) and reported with its place. The counter replaces the
// debug build's assert, so these run the same in every build.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/geometry.h"
#include "stage/node.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "tests/support/misuse_counter.h"

namespace {

using pipa::test::MisuseCounter;

// Empties the autorelease pool when a test ends, even early. Declared before the MisuseCounter, it
// is destroyed after it, so the drain runs once counting is over.
struct Drain {
    ~Drain() { stage::AutoreleasePool::getInstance().drain(); }
};

TEST(Misuse, AddChildRefusesThisNodeOrAnAncestorAndTheTreeStillRenders) {
    Drain drain;
    MisuseCounter misuse;
    stage::Scene* root = stage::Scene::create();
    stage::Node* child = stage::Node::create();
    stage::Node* grandchild = stage::Node::create();
    root->addChild(child);
    child->addChild(grandchild);
    // The root has no parent at this point, so a check for an existing parent alone would let it
    // in; only a walk up from the receiving node finds the loop.
    child->addChild(root);       // the loop that used to recurse until the stack ran out
    grandchild->addChild(root);  // a farther ancestor
    grandchild->addChild(grandchild);
    EXPECT_EQ(misuse.count(), 3u);
    for (const std::string& place : misuse.places()) EXPECT_EQ(place, "stage/node.cpp:addChild");
    EXPECT_EQ(root->getParent(), nullptr);
    // A refused call must leave both sides as they were: the root gains no parent and the child
    // lists keep just the two valid links.
    EXPECT_EQ(child->getChildren(), std::vector<stage::Node*>{grandchild});
    EXPECT_TRUE(grandchild->getChildren().empty());
    stage::Renderer renderer(64, 64, stage::AffineTransform::identity());
    renderer.clear(stage::Color4B(0, 0, 0, 255));
    // With a loop in the tree this visit would not return. The count checked after it shows that
    // drawing reports nothing either.
    root->visit(renderer, stage::AffineTransform::identity(), 255);
    EXPECT_EQ(misuse.count(), 3u);
}

TEST(Misuse, AddChildOfANodeWithAParentIsReportedAndIgnoredAsBefore) {
    Drain drain;
    MisuseCounter misuse;
    stage::Node* first = stage::Node::create();
    stage::Node* second = stage::Node::create();
    stage::Node* child = stage::Node::create();
    first->addChild(child);
    second->addChild(child);
    // Comparing the whole list checks the text and also that one call gives one report.
    EXPECT_EQ(misuse.caught(), std::vector<std::string>{"addChild of a node that already has a parent"});
    EXPECT_EQ(child->getParent(), first);
    EXPECT_TRUE(second->getChildren().empty());
    first->addChild(nullptr);  // nothing to add, as before, and no misuse
    EXPECT_EQ(misuse.count(), 1u);
}

// Schedules from its own destructor, when its entries have been withdrawn.
class SchedulesWhileDying : public stage::Node {
public:
    static SchedulesWhileDying* create() { return stage::createWithInit<SchedulesWhileDying>(); }
    ~SchedulesWhileDying() override {
        schedule([](float) {}, "late");
        scheduleOnce([](float) {}, 0.5f, "later");
    }
};

TEST(Misuse, ScheduleOnANodeBeingDestroyedLeavesNoEntry) {
    MisuseCounter misuse;
    stage::Scheduler& scheduler = stage::Director::getInstance()->getScheduler();
    const size_t before = scheduler.entryCount();
    SchedulesWhileDying* node = SchedulesWhileDying::create();
    // The test takes its own reference and lets the pool drop the other, so the release below is
    // the last one and runs the destructor at a known point.
    node->retain();
    stage::AutoreleasePool::getInstance().drain();
    node->release();
    EXPECT_EQ(misuse.caught(), (std::vector<std::string>{"schedule on a node being destroyed",
                                                         "scheduleOnce on a node being destroyed"}));
    EXPECT_EQ(scheduler.entryCount(), before);
    // One second is past the 0.5 delay of "later", so an entry left behind by either call would be
    // due here.
    scheduler.update(1.0f);  // no entry of a freed target is left to call
}

TEST(Misuse, ANegativeOrNotANumberTimeIsReportedAndTakenAsZero) {
    MisuseCounter misuse;
    stage::Scheduler scheduler;
    // The scheduler under test is local and the target is only an address that identifies the
    // entry, so no node is needed.
    int target = 0;
    int calls = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float interval, delay;
        size_t reports;
    } cases[] = {{-1.0f, 0.0f, 1}, {nan, 0.0f, 1}, {0.0f, -2.0f, 1}, {nan, nan, 2}, {0.25f, 0.0f, 0}};
    // Running total of reports. Interval and delay are judged separately, so the cases bring it to
    // 1, 2, 3, 5 and 5; the last one is valid and adds nothing.
    size_t expected = 0;
    for (const Case& c : cases) {
        scheduler.schedule([&](float) { ++calls; }, &target, c.interval, 0, c.delay, false, "k");
        expected += c.reports;
        EXPECT_EQ(misuse.count(), expected) << c.interval << " " << c.delay;
    }
    for (const std::string& place : misuse.places()) EXPECT_EQ(place, "stage/scheduler.cpp:schedule");
    // Every case used the same key and target. Removing that entry makes the next schedule a new
    // one, not a change to the 0.25 interval left by the last case.
    scheduler.unschedule("k", &target);
    scheduler.schedule([&](float) { ++calls; }, &target, -1.0f, 0, nan, false, "k");
    // With interval and delay both taken as zero, a step of 0.01 is enough to fire the callback.
    scheduler.update(0.01f);
    EXPECT_EQ(calls, 1) << "taken as every frame, at once";
}

// Adds one to the test's counter when destroyed, which shows when and how often an object dies. It
// keeps a reference, so the counter must outlive the node.
class CountsDestruction : public stage::Node {
public:
    explicit CountsDestruction(int& destroyed) : destroyed_(destroyed) {}
    ~CountsDestruction() override { ++destroyed_; }

private:
    int& destroyed_;
};

TEST(Misuse, AReleaseOfThePoolsReferenceIsRefusedAndTheObjectLivesUntilTheDrain) {
    MisuseCounter misuse;
    int destroyed = 0;
    auto* node = new CountsDestruction(destroyed);
    // The count stays 1, but that one reference now belongs to the pool, and the creator has none
    // left to release.
    node->autorelease();
    node->release();  // the caller owns no reference: the pool does
    node->release();  // and a second time
    EXPECT_EQ(misuse.caught(),
              (std::vector<std::string>{"release of a reference the autorelease pool holds",
                                        "release of a reference the autorelease pool holds"}));
    EXPECT_EQ(misuse.places()[0], "stage/ref.cpp:release");
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    // The refused releases left the count at 1, so the drain takes it to 0. Had one of them gone
    // through, the pool would now release a freed object.
    stage::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(destroyed, 1) << "the pool's release ends it, once";
    EXPECT_EQ(misuse.count(), 2u);
}

TEST(Misuse, OwnedReferencesReleaseAsBeforeWithTheObjectInThePool) {
    MisuseCounter misuse;
    int destroyed = 0;
    auto* node = new CountsDestruction(destroyed);
    node->autorelease();
    node->retain();
    node->retain();
    // The count went from 1 to 3 with the two retains and returns to 1 here, which is the pool's
    // share, so neither release is refused.
    node->release();
    node->release();
    stage::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(destroyed, 1);
    auto* kept = new CountsDestruction(destroyed);
    // Without autorelease the count of 1 is the creator's own, so this release destroys the node
    // at once, with no drain.
    kept->release();  // the creator's reference, never pooled
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(misuse.count(), 0u);
}

}  // namespace
