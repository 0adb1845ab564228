// A host method that throws gives the caller its default, is logged, and
// leaves nothing pending: the very next call works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host/platform_utils.h"
#include "stage/log.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;
using pipa::test::RecordingHost;

// Fetches the instance anew at each use, so no test keeps a pointer of its own between host
// changes.
PlatformUtils& utils() {
    return *PlatformUtils::getInstance();
}

// Collects the log for one test. The destructor body runs before `lines` is destroyed, so the sink
// is gone before its target. It is cleared, not put back, so two captures cannot be nested.
class LogCapture {
public:
    LogCapture() {
        // The sink holds `this`: the object has to stay at one address while it is installed.
        stage::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { stage::setLogSink(nullptr); }
    // Searches line by line; a text spread over two lines is not found.
    bool contains(const std::string& text) const {
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> lines;
};

TEST_F(JvmTest, EveryThrowingQueryAnswersItsDefault) {
    LogCapture log;
    // The checks below are EXPECTs, which carry on after a failure, so the default host is put
    // back at the end. A failing ASSERT would skip that.
    pipa::test::installThrowingHost();
    EXPECT_EQ(utils().getUserId(), -1);
    EXPECT_TRUE(utils().isSkillOn());
    EXPECT_TRUE(utils().isSlideOn());
    EXPECT_FALSE(utils().getIsInReview());
    EXPECT_EQ(utils().getCurrentStrength(), 0);
    EXPECT_EQ(utils().getAdTipsLoading(), "");
    EXPECT_EQ(utils().getUnsafeHeight(), 0.0f);
    utils().showToast("lost");
    utils().handleAgreement(true);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.contains("host failure in getUserId"));
    EXPECT_TRUE(log.contains("host failure in showToast"));
    pipa::test::installDefaultHost();
}

TEST_F(JvmTest, NextCallAfterAThrowWorks) {
    RecordingHost host;
    host.script("getCurrentTuning", "!throw");
    host.script("getUserId", "8");
    host.script("getSystemConfigTips", std::vector<std::string>{"!throw", "tips"});
    EXPECT_EQ(utils().getCurrentTuning(), 0);
    EXPECT_EQ(utils().getUserId(), 8);
    EXPECT_EQ(utils().getSystemConfigTips(), "");
    EXPECT_EQ(utils().getSystemConfigTips(), "tips");
    // The calls that threw are listed too: four calls, two of them thrown.
    EXPECT_EQ(host.calls(),
              (std::vector<std::string>{"getCurrentTuning()", "getUserId()",
                                        "getSystemConfigTips()", "getSystemConfigTips()"}));
}

}  // namespace
