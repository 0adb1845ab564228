// Each PlatformUtils operation reaches the real Java host with its arguments,
// and the host's answers come back unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/host/platform_utils.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;
using pipa::test::RecordingHost;

// Drives the PlatformUtils singleton against a recording Java host and compares both directions of
// the traffic. Outgoing calls come back from the host as text such as showToast("saved"), with
// strings in quotes, and are matched against a table. Incoming answers are scripted as text
// beforehand and read through the typed getters. A third group of operations must be served
// without any call to the host. As all tests share one PlatformUtils object, values stored in it
// can outlive a test.
PlatformUtils& utils() {
    return *PlatformUtils::getInstance();
}

// Expecting a list of exactly one entry checks three things at once: the call arrived, it carried
// these arguments, and no second call went with it.
TEST_F(JvmTest, EveryHostOperationSendsOneCallWithItsArguments) {
    struct Case {
        std::function<void()> operation;
        std::string recorded;
    };
    // handleAgreement appears with both values, so a constant argument could not pass. The last
    // row is the one whose names differ: getUnsafeHeight asks the host for getEdgeTB.
    const Case cases[] = {
        {[] { utils().transToSolmira(2); }, "transToSolmira(2)"},
        {[] { utils().transToKestoPublish(); }, "transToKestoPublish()"},
        {[] { utils().transToSetting(); }, "transToSetting()"},
        {[] { utils().transToSongLib(); }, "transToSongLib()"},
        {[] { utils().transToShop(); }, "transToShop()"},
        {[] { utils().transToShortLink("pipa://ad/7"); }, "transToShortLink(\"pipa://ad/7\")"},
        {[] { utils().transToLogin(); }, "transToLogin()"},
        {[] { utils().transToBoutiqueCourse(); }, "transToBoutiqueCourse()"},
        {[] { utils().transToShareApp("t", "d", "u", "i", "k"); },
         "transToShareApp(\"t\", \"d\", \"u\", \"i\", \"k\")"},
        {[] { utils().onUmengEvent("SongsTool", "next"); },
         "onUmengEvent(\"SongsTool\", \"next\")"},
        {[] { utils().onSongLibPlayEnd(); }, "onSongLibPlayEnd()"},
        {[] { utils().showToast("saved"); }, "showToast(\"saved\")"},
        {[] { utils().handleSimpleRecommendPW("SONG", 31); },
         "handleSimpleRecommendPW(\"SONG\", 31)"},
        {[] { utils().cancelSimpleRecommendPW(); }, "cancelSimpleRecommendPW()"},
        {[] { utils().hideLoadingHolder(); }, "hideLoadingHolder()"},
        {[] { utils().handleAgreement(true); }, "handleAgreement(true)"},
        {[] { utils().handleAgreement(false); }, "handleAgreement(false)"},
        {[] { utils().onBoutiqueCourseEnd(); }, "onBoutiqueCourseEnd()"},
        {[] { utils().onSongChallengeSummaryEnd(); }, "onSongChallengeSummaryEnd()"},
        {[] { utils().appClose(); }, "appClose()"},
        {[] { utils().onScreenRecordModeEnd(); }, "onScreenRecordModeEnd()"},
        {[] { utils().onGuideStart("a", "b", "c", "d"); },
         "onGuideStart(\"a\", \"b\", \"c\", \"d\")"},
        {[] { utils().onGuideVideoStart("a", "b", "c"); },
         "onGuideVideoStart(\"a\", \"b\", \"c\")"},
        {[] { utils().getIsInReview(); }, "getIsInReview()"},
        {[] { utils().getAdTipsLoading(); }, "getAdTipsLoading()"},
        {[] { utils().getSystemAds(); }, "getSystemAds()"},
        {[] { utils().getUserId(); }, "getUserId()"},
        {[] { utils().getSystemConfigTips(); }, "getSystemConfigTips()"},
        {[] { utils().getConfigGuide(); }, "getConfigGuide()"},
        {[] { utils().isProfessionModeNo(); }, "isProfessionModeNo()"},
        {[] { utils().homePageType(); }, "homePageType()"},
        {[] { utils().setHomePageType(3); }, "setHomePageType(3)"},
        {[] { utils().isNoviceNo(); }, "isNoviceNo()"},
        {[] { utils().isSkillOn(); }, "isSkillOn()"},
        {[] { utils().isSlideOn(); }, "isSlideOn()"},
        {[] { utils().getCurrentTimbre(); }, "getCurrentTimbre()"},
        {[] { utils().getCurrentStrength(); }, "getCurrentStrength()"},
        {[] { utils().getCurrentTuning(); }, "getCurrentTuning()"},
        {[] { utils().getSongConfDefault(); }, "getSongConfDefault()"},
        {[] { utils().getLoginUserPortrait(); }, "getLoginUserPortrait()"},
        {[] { utils().getLoginUserNickname(); }, "getLoginUserNickname()"},
        {[] { utils().getUnsafeHeight(); }, "getEdgeTB()"},
    };
    RecordingHost host;
    for (const auto& c : cases) {
        // The host keeps adding to its record, so without this the second case would already find
        // two entries and fail.
        host.clearCalls();
        c.operation();
        EXPECT_EQ(host.calls(), std::vector<std::string>{c.recorded});
    }
}

// getEdgeTB in PlatformUtils gives back what setEdgeTB stored, 42.5 here, and does not call the
// host method of the same name; that one is read by getUnsafeHeight. The empty record at the end
// covers all the operations above it together.
TEST_F(JvmTest, LocalOperationsNeverReachTheHost) {
    RecordingHost host;
    EXPECT_TRUE(utils().getIsConfigSynced());  // without startConfigSynced first
    utils().startConfigSynced();
    utils().transToAlbum(4);
    utils().postFavor(9, 1);
    utils().clearNav();
    utils().setEdgeTB(42.5f);
    EXPECT_EQ(utils().getEdgeTB(), 42.5f);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(PlatformUtils::getInstance(), &utils());
}

// Answers are scripted as text whatever their type, and each getter must return them in its own
// type. The flags are scripted to the opposite of their fallbacks, for instance isSkillOn to false
// where a missing method gives true, so a lookup that silently failed could not pass.
TEST_F(JvmTest, HostAnswersPassUnchanged) {
    RecordingHost host;
    host.script("getCurrentStrength", "300");
    host.script("getUserId", "123456");
    host.script("getCurrentTuning", "7");
    host.script("getEdgeTB", "96");
    host.script("isSkillOn", "false");
    host.script("isNoviceNo", "true");
    host.script("getIsInReview", "true");
    host.script("getSystemAds", "{\"ads\":[]}");
    // This script makes the host return a Java null instead of a text.
    host.script("getLoginUserNickname", "!null");
    EXPECT_EQ(utils().getCurrentStrength(), 300);  // above a byte's range, not clipped
    EXPECT_EQ(utils().getUserId(), 123456);
    EXPECT_EQ(utils().getCurrentTuning(), 7);
    EXPECT_EQ(utils().getUnsafeHeight(), 96.0f);  // device pixels, not scaled
    EXPECT_FALSE(utils().isSkillOn());
    EXPECT_TRUE(utils().isNoviceNo());
    EXPECT_TRUE(utils().getIsInReview());
    EXPECT_EQ(utils().getSystemAds(), "{\"ads\":[]}");
    EXPECT_EQ(utils().getLoginUserNickname(), "");  // a null text reads as empty
}

}  // namespace
