// The main of every test program on the desktop: the tests, then the end of a
// process that may hold a live Java VM (see hostsim::endProcess).
#include <gtest/gtest.h>

#include "hostsim/launcher/jvm_launcher.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pipa::hostsim::endProcess(RUN_ALL_TESTS());
}
