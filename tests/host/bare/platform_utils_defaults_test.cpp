// PlatformUtils against a host bridge class that has no methods at all: every
// operation must fall back to its default and leave Java clean.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/host/platform_utils.h"
#include "stage/jni_helper.h"
#include "tests/support/jvm_env.h"

namespace {

// Runs PlatformUtils and the raw JniHelper calls on a JVM whose bridge class lacks the methods
// they ask for, so what the tests see is the fallback path. The fixture takes the environment and
// a mark in the JVM's output before each test. Afterwards it requires that no Java exception is
// pending and that no JNI warning was printed since the mark. Tests of calls that return nothing
// rely on that closing check, while the others also compare the answers with fixed defaults.
class BareHost : public ::testing::Test {
protected:
    void SetUp() override {
        env = pipa::test::bareJvmEnv();
        ASSERT_NE(env, nullptr);
        mark = pipa::test::jvmOutputMark();
    }
    void TearDown() override {
        EXPECT_FALSE(env->ExceptionCheck());
        auto warnings = pipa::test::jniWarnings(pipa::test::jvmOutputSince(mark));
        // front() on an empty list is no danger here: gtest evaluates the streamed message only
        // when the expectation fails, and then there is at least one warning.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    JNIEnv* env = nullptr;
    // Place in the JVM's output where this test began, so warnings printed by earlier tests are
    // not counted against it.
    size_t mark = 0;
};

PlatformUtils& utils() {
    return *PlatformUtils::getInstance();
}

// The defaults are not all the same: three flags fall back to true and three to false, so one
// shared "false on failure" would break this test.
TEST_F(BareHost, FlagsAnswerTheirDefaults) {
    struct Case {
        const char* name;
        std::function<bool()> query;
        bool expected;
    };
    const Case cases[] = {
        {"isSkillOn", [] { return utils().isSkillOn(); }, true},
        {"isSlideOn", [] { return utils().isSlideOn(); }, true},
        {"getIsConfigSynced", [] { return utils().getIsConfigSynced(); }, true},
        {"getIsInReview", [] { return utils().getIsInReview(); }, false},
        {"isProfessionModeNo", [] { return utils().isProfessionModeNo(); }, false},
        {"isNoviceNo", [] { return utils().isNoviceNo(); }, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.query(), c.expected) << c.name;
}

// A missing user id reads as -1 and so differs from an id of 0, while the other numbers fall back
// to 0. getUnsafeHeight is compared as a float and therefore stands outside the table of int
// queries.
TEST_F(BareHost, NumbersAnswerTheirDefaults) {
    struct Case {
        const char* name;
        std::function<int()> query;
        int expected;
    };
    const Case cases[] = {
        {"getUserId", [] { return utils().getUserId(); }, -1},
        {"homePageType", [] { return utils().homePageType(); }, 0},
        {"getCurrentTimbre", [] { return utils().getCurrentTimbre(); }, 0},
        {"getCurrentStrength", [] { return utils().getCurrentStrength(); }, 0},
        {"getCurrentTuning", [] { return utils().getCurrentTuning(); }, 0},
        {"getLoginUserPortrait", [] { return utils().getLoginUserPortrait(); }, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.query(), c.expected) << c.name;
    EXPECT_EQ(utils().getUnsafeHeight(), 0.0f);
}

TEST_F(BareHost, TextsAreEmpty) {
    struct Case {
        const char* name;
        std::function<std::string()> query;
    };
    const Case cases[] = {
        {"getAdTipsLoading", [] { return utils().getAdTipsLoading(); }},
        {"getSystemAds", [] { return utils().getSystemAds(); }},
        {"getSystemConfigTips", [] { return utils().getSystemConfigTips(); }},
        {"getConfigGuide", [] { return utils().getConfigGuide(); }},
        {"getSongConfDefault", [] { return utils().getSongConfDefault(); }},
        {"getLoginUserNickname", [] { return utils().getLoginUserNickname(); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.query(), "") << c.name;
}

// Nothing is asserted call by call. A failed JNI method lookup leaves NoSuchMethodError pending,
// so an operation that did not clear it would be caught in TearDown, or would disturb the calls
// after it.
TEST_F(BareHost, NavigationAndNoticesAreSkippedQuietly) {
    auto& u = utils();
    u.transToSolmira(2);
    u.transToKestoPublish();
    u.transToSetting();
    u.transToSongLib();
    u.transToAlbum(3);
    u.transToShop();
    u.transToShortLink("https://example.invalid/x");
    u.transToLogin();
    u.transToBoutiqueCourse();
    u.transToShareApp("a", "b", "c", "d", "e");
    u.onUmengEvent("HomeEnter", "");
    u.onSongLibPlayEnd();
    u.showToast("message");
    u.handleSimpleRecommendPW("SONG", 12);
    u.cancelSimpleRecommendPW();
    u.hideLoadingHolder();
    u.handleAgreement(true);
    u.onBoutiqueCourseEnd();
    u.onSongChallengeSummaryEnd();
    u.appClose();
    u.onScreenRecordModeEnd();
    u.onGuideStart("a", "b", "c", "d");
    u.onGuideVideoStart("a", "b", "c");
    u.postFavor(1, 1);
    u.startConfigSynced();
    u.setHomePageType(1);
    u.clearNav();
    // Still answering after all the failed lookups.
    EXPECT_EQ(u.getUserId(), -1);
}

TEST_F(BareHost, MissingMethodLeavesTheCallersFallback) {
    // 77 is no default used elsewhere in these tests, so an overwrite with 0 or -1 on failure
    // would show. The 5 in handle does the same for the long variant.
    int number = 77;
    EXPECT_FALSE(stage::JniHelper::tryCallStaticIntMethod(number, "com/vantorel/jni/HostBridge",
                                                          "getUserId", "()I"));
    EXPECT_EQ(number, 77);
    int64_t handle = 5;
    EXPECT_FALSE(stage::JniHelper::tryCallStaticLongMethod(
        handle, "com/vantorel/jni/HostBridge", "startGetRequest",
        "(JLjava/lang/String;Ljava/lang/String;)J", int64_t{1}, "http://x", "TAG"));
    EXPECT_EQ(handle, 5);
    // Here the class itself is missing, not just the method, so the lookup already fails one step
    // earlier and must still give back the caller's text.
    EXPECT_EQ(stage::JniHelper::callStaticStringMethod("fallback", "com/vantorel/jni/NoSuchClass",
                                                       "any", "()Ljava/lang/String;"),
              "fallback");
}

}  // namespace
