// A process ends while its Java VM still runs: its collectors, compilers and
// the checks of -Xcheck:jni must not meet the static objects that exit() would
// destroy under them (the VM's own among them).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/jvm_env.h"
#include "tests/support/temp_dir.h"

namespace {

// Run only as the child of the test below. The exit handler is registered
// before the VM is loaded, so an exit() would run it after the VM's own static
// objects are gone, with its threads still running: a slow exit, as on a loaded machine.
TEST(ProcessEnd, DISABLED_ChildWithALiveVm) {
    std::atexit([] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    ASSERT_NE(pipa::test::jvmEnv(), nullptr);
}

TEST(ProcessEnd, AProcessWithALiveVmEndsWithoutItsThreadsReadingFreedTables) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    pipa::test::TempDir dir;
    const std::string command = std::string("'") + self +
                                "' --gtest_also_run_disabled_tests"
                                " --gtest_filter=ProcessEnd.DISABLED_ChildWithALiveVm >'" +
                                dir.file("out.txt") + "' 2>'" + dir.file("err.txt") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0) << dir.read("out.txt") << dir.read("err.txt");
    const std::string err = dir.read("err.txt");
    // The VM's check of its signal handlers compares them with its saved table;
    // once exit() has freed that table, the check reports garbage as changes.
    EXPECT_EQ(err.find("handler modified"), std::string::npos) << err;
    EXPECT_TRUE(pipa::test::jniWarnings(err).empty()) << err;
}

}  // namespace
