/*
 * Checks ownership in the object model: the autorelease pool, retain and release, containers, and
 * creation that fails. Test classes add to a counter owned by the test when they are destroyed, so
 * a lifetime shows up as a number at a known point. Each counter must outlive the objects that
 * point to it, so every counted object has to die before its test returns.
 */
#include <gtest/gtest.h>

#include "stage/array.h"
#include "stage/autorelease_pool.h"
#include "stage/node.h"
#include "stage/string_object.h"

namespace {

// Counts destructions so lifetimes can be observed without peeking at counts.
class Tracked : public stage::Ref {
public:
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    static Tracked* create(int* deaths) {
        // The lambda stands in for an init step that succeeds, so finishCreate hands back the
        // object, left to the pool.
        return stage::finishCreate(new Tracked(deaths), [](Tracked*) { return true; });
    }

private:
    int* deaths_;
};

class FailingInit : public stage::Node {
public:
    explicit FailingInit(int* deaths) : deaths_(deaths) {}
    ~FailingInit() override { ++*deaths_; }
    bool init() override { return false; }

private:
    int* deaths_;
};

TEST(ObjectModel, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    // Empties the pool of anything left by earlier tests, so the drain below concerns only the two
    // objects made here.
    stage::AutoreleasePool::getInstance().drain();
    int deaths = 0;
    Tracked* kept = Tracked::create(&deaths);
    Tracked::create(&deaths);
    kept->retain();
    stage::AutoreleasePool::getInstance().drain();
    // The unretained object died with the pool's reference; kept still has the one taken by
    // retain, and its release brings the count to 2.
    EXPECT_EQ(deaths, 1);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(ObjectModel, ArrayHoldsItsElementsUntilRemoved) {
    int deaths = 0;
    stage::Array* array = stage::Array::create();
    // Without this retain the drain would destroy the array along with its elements.
    array->retain();
    array->addObject(Tracked::create(&deaths));
    array->addObject(Tracked::create(&deaths));
    stage::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(array->count(), 2u);
    array->removeObjectAtIndex(0);
    EXPECT_EQ(deaths, 1);
    // An index past the end answers null; only one element is left at this point.
    EXPECT_EQ(array->objectAtIndex(5), nullptr);
    array->release();
    EXPECT_EQ(deaths, 2);
}

TEST(ObjectModel, FailedInitialisationYieldsNoObjectAndFreesIt) {
    int deaths = 0;
    FailingInit* made =
        stage::finishCreate(new FailingInit(&deaths), [](FailingInit* n) { return n->init(); });
    // A failing init gives the caller null, and finishCreate itself destroys the object, so there
    // is nothing to release or drain.
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectModel, StringDictionaryAnswersEmptyForMissingKeys) {
    stage::StringDictionary* dict = stage::StringDictionary::create();
    dict->setValue("isSuccess", "request_success");
    EXPECT_EQ(dict->valueForKey("isSuccess"), "request_success");
    EXPECT_EQ(dict->valueForKey("file_tag"), "");
    // An empty answer alone cannot tell a missing key from an empty value; hasKey can.
    EXPECT_FALSE(dict->hasKey("file_tag"));
    stage::AutoreleasePool::getInstance().drain();
}

TEST(ObjectModel, NodeTreeReleasesChildrenWithParent) {
    int deaths = 0;
    struct Child : stage::Node {
        int* deaths;
        explicit Child(int* d) : deaths(d) {}
        ~Child() override { ++*deaths; }
    };
    stage::Node* parent = stage::Node::create();
    parent->retain();
    for (int i = 0; i < 3; ++i) {
        parent->addChild(stage::finishCreate(new Child(&deaths), [](Child*) { return true; }));
    }
    stage::AutoreleasePool::getInstance().drain();
    // The drain dropped the pool's references, so from here the parent alone keeps the three
    // children alive.
    EXPECT_EQ(deaths, 0);
    parent->release();
    EXPECT_EQ(deaths, 3);
}

}  // namespace
