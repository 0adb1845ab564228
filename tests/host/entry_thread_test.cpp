// A host that calls the core from a thread other than the engine's main one:
// builds with thread checks log each such entry with its name and count it,
// builds without them (release) do nothing at all.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "stage/jni_helper.h"
#include "stage/log.h"
#include "stage/main_thread.h"
#include "tests/host/host_contract_rows.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;

constexpr const char* kControl = "com/vantorel/hostsim/TestControl";

// Entries that start, run or end the engine itself: called from another thread
// they would do their work there (a frame, a shut-down, a picture file).
const std::set<std::string> kLifecycle = {"nativeInit", "nativeFrame", "nativeShutdown",
                                          "nativeSnapshot"};

// True when the native was found and returned normally.
bool callOnOtherThread(const pipa::test::ContractRow& row) {
    return stage::JniHelper::callStaticBooleanMethod(
        false, kControl, "callOnOtherThread",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z", row.javaClass, row.name,
        row.signature);
}

class EntryThreadTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        stage::setLogSink([this](const std::string& line) { lines.push_back(line); });
        // A callback on this thread first: the engine's main thread is the one
        // that comes first when no nativeInit has named it.
        ASSERT_TRUE(stage::JniHelper::callStaticVoidMethod("com/vantorel/jni/NativeHelper",
                                                           "onSongPartSelected", "()V"));
    }
    void TearDown() override {
        stage::setLogSink({});
        JvmTest::TearDown();
    }
    std::vector<std::string> lines;
};

TEST_F(EntryThreadTest, EveryEntryFromAnotherThreadIsLoggedWithItsNameAndCounted) {
    const bool checked = stage::threadChecksBuiltIn();
    for (const auto& row : pipa::test::nativeRows()) {
        if (kLifecycle.count(row.name) != 0)
            continue;
        const size_t before = stage::wrongThreadEntries();
        lines.clear();
        const std::string place =
            row.javaClass.substr(row.javaClass.rfind('.') + 1) + "." + row.name;
        ASSERT_TRUE(callOnOtherThread(row)) << place;
        if (checked) {
            EXPECT_EQ(stage::wrongThreadEntries(), before + 1) << place;
            ASSERT_EQ(lines.size(), 1u) << place;
            EXPECT_NE(lines[0].find(place + " called on thread"), std::string::npos) << lines[0];
        } else {
            EXPECT_EQ(stage::wrongThreadEntries(), 0u) << place;
            EXPECT_TRUE(lines.empty()) << place;
        }
    }
}

TEST_F(EntryThreadTest, EntriesOnTheMainThreadPassUnremarked) {
    for (const char* name : {"onSystemConfigLoaded", "onVideoGuideComplete", "onSettingEnd"}) {
        EXPECT_TRUE(
            stage::JniHelper::callStaticVoidMethod("com/vantorel/jni/NativeHelper", name, "()V"));
    }
    EXPECT_EQ(stage::wrongThreadEntries(), 0u);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
