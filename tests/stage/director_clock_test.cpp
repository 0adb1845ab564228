/*
 * Checks that the director's wall clock can count the time handed to mainLoop instead of real
 * time, and that switching this off returns it to the system clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "stage/director.h"

namespace {

TEST(DirectorClock, AWallClockThatFollowsTheFramesIgnoresHowLongTheyTake) {
    stage::Director* director = stage::Director::getInstance();
    director->setWallClockFollowsFrames(true);
    const int64_t start = director->getWallClockSeconds();
    // Two and a half seconds of frames, computed as slowly as a loaded machine does.
    for (int frame = 0; frame < 5; ++frame) director->mainLoop(0.5f);
    // Longer than a second, so a clock still reading real time would end past the 2 whole seconds
    // that five 0.5 frames give.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(director->getWallClockSeconds(), start + 2) << "real time does not count";

    director->setWallClockFollowsFrames(false);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(director->getWallClockSeconds(), now);
    EXPECT_LE(director->getWallClockSeconds(), now + 1);
}

}  // namespace
