/*
 * Drives a scheduler by hand with chosen frame times and counts the callbacks, so no test depends
 * on a real clock. An entry is found by its key together with its target's address. The tests
 * cover intervals and carried time, delays, pausing, and callbacks that change the schedule while
 * it is being run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/scheduler.h"

namespace {

int target = 0;  // any address serves as a target

TEST(Scheduler, PerFrameCallbackGetsEachFrameTime) {
    stage::Scheduler s;
    std::vector<float> seen;
    // An interval of 0 means one call per update, with the frame's own time as dt.
    s.schedule([&](float dt) { seen.push_back(dt); }, &target, 0, stage::Scheduler::kRepeatForever,
               0, false, "tick");
    s.update(0.016f);
    s.update(0.05f);
    EXPECT_EQ(seen, (std::vector<float>{0.016f, 0.05f}));
}

TEST(Scheduler, IntervalCatchesUpWhenAFrameIsLongerThanTheInterval) {
    stage::Scheduler s;
    int calls = 0;
    float total = 0;
    s.schedule([&](float dt) { ++calls, total += dt; }, &target, 0.016f,
               stage::Scheduler::kRepeatForever, 0, false, "timer");
    s.update(0.010f);
    EXPECT_EQ(calls, 0);
    s.update(0.010f);  // 0.020 elapsed: one call, 0.004 carried over
    EXPECT_EQ(calls, 1);
    s.update(0.050f);  // 0.054: three more calls
    EXPECT_EQ(calls, 4);
    // Each call receives the interval, not the frame time, so four calls add up to 0.064.
    EXPECT_FLOAT_EQ(total, 4 * 0.016f);

    // A 1.5 s hiccup: at most 64 calls in a frame, the rest in the next frames,
    // so the time the callbacks add up is the time that passed.
    calls = 0;
    total = 0;
    // With 0.006 carried over, 1.506 s is due, or 94 calls. The first update makes 64 and keeps
    // the other 30; two more frames bring the sum to 1.538 s, which is 96 calls in all.
    s.update(1.5f);
    EXPECT_EQ(calls, 64);
    s.update(0.016f);
    s.update(0.016f);
    EXPECT_EQ(calls, 96);
    // The tolerance is one interval, because up to that much time may be carried in or left over.
    EXPECT_NEAR(total, 1.5f + 2 * 0.016f, 0.016f);
}

TEST(Scheduler, OneShotFiresOnceAfterItsDelay) {
    stage::Scheduler s;
    int calls = 0;
    s.scheduleOnce([&](float) { ++calls; }, &target, 0.1f, "once");
    s.update(0.05f);
    EXPECT_EQ(calls, 0);
    // The elapsed 0.05 + 0.06 = 0.11 passes the delay. The entry is then gone, so the long update
    // below finds nothing to call.
    s.update(0.06f);
    EXPECT_EQ(calls, 1);
    s.update(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s.isScheduled("once", &target));
}

TEST(Scheduler, ChangesFromInsideCallbacksAreSafe) {
    stage::Scheduler s;
    std::vector<std::string> order;
    int other = 0;
    s.schedule(
        [&](float) {
            order.push_back("a");
            s.unschedule("b", &target);  // removed before it runs this frame
            // The callback goes on using its captures after removing itself, so the scheduler has
            // to keep the function object alive until it returns.
            s.unschedule("a", &target);  // removes itself
            s.schedule([&](float) { order.push_back("c"); }, &other, 0,
                       stage::Scheduler::kRepeatForever, 0, false,
                       "c");  // starts next frame
        },
        &target, 0, stage::Scheduler::kRepeatForever, 0, false, "a");
    s.schedule([&](float) { order.push_back("b"); }, &target, 0, stage::Scheduler::kRepeatForever,
               0, false, "b");
    s.update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    s.update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
}

TEST(Scheduler, ReschedulingAKeyFromItsOwnCallbackReplacesIt) {
    stage::Scheduler s;
    int fast = 0, slow = 0;
    s.schedule(
        [&](float) {
            ++fast;
            // Same key and target, so this replaces the entry that is running. The second update
            // therefore leaves fast at 1, and slow fires once when 0.5 s have gone by.
            s.schedule([&](float) { ++slow; }, &target, 0.5f, stage::Scheduler::kRepeatForever, 0,
                       false, "t");
        },
        &target, 0, stage::Scheduler::kRepeatForever, 0, false, "t");
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(fast, 1);
    s.update(0.5f);
    EXPECT_EQ(slow, 1);
}

TEST(Scheduler, PausedTargetsWaitAndUnscheduleAllStopsThem) {
    stage::Scheduler s;
    int calls = 0;
    s.schedule([&](float) { ++calls; }, &target, 0, stage::Scheduler::kRepeatForever, 0, false,
               "x");
    s.pauseTarget(&target);
    s.update(0.1f);
    EXPECT_EQ(calls, 0);
    s.resumeTarget(&target);
    s.update(0.1f);
    EXPECT_EQ(calls, 1);
    // Unlike a pause, this removes the entries themselves, as the count of 0 shows.
    s.unscheduleAllForTarget(&target);
    s.update(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.entryCount(), 0u);
}

}  // namespace
