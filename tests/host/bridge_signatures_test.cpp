// One table of every host method the core calls, with its exact JNI signature,
// checked by reflection against the Java bridge: a typo on either side, a
// missing method or a stray overload fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;

// Holds the list of host methods as "name signature" strings and checks it against the Java bridge
// in two ways. The first test compares the whole sorted list with the one reflection gives, which
// catches entries missing or extra on either side. The second splits each entry and looks it up
// through JNI, as a native caller would. A change to a bridge method's name, parameters or return
// type therefore needs the same change in this table.
const std::vector<std::string>& coreHostMethods() {
    // Entries may stand in any order, since the comparison sorts a copy. One space must separate
    // name and signature, because the lookup test splits there and the comparison is by exact
    // text.
    static const std::vector<std::string> methods = {
        // Pages, analytics, messages, user and settings.
        "transToSolmira (I)V",
        "transToKestoPublish ()V",
        "transToSetting ()V",
        "transToSongLib ()V",
        "transToShop ()V",
        "transToShortLink (Ljava/lang/String;)V",
        "transToLogin ()V",
        "transToBoutiqueCourse ()V",
        "transToShareApp (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
        "Ljava/lang/String;Ljava/lang/String;)V",
        "onUmengEvent (Ljava/lang/String;Ljava/lang/String;)V",
        "onSongLibPlayEnd ()V",
        "onPassageProgress (IIF)V",
        "showToast (Ljava/lang/String;)V",
        "handleSimpleRecommendPW (Ljava/lang/String;I)V",
        "cancelSimpleRecommendPW ()V",
        "hideLoadingHolder ()V",
        "handleAgreement (Z)V",
        "onBoutiqueCourseEnd ()V",
        "onSongChallengeSummaryEnd ()V",
        "appClose ()V",
        "onScreenRecordModeEnd ()V",
        "onGuideStart (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        "onGuideVideoStart (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
        "getIsInReview ()Z",
        "getAdTipsLoading ()Ljava/lang/String;",
        "getSystemAds ()Ljava/lang/String;",
        "getUserId ()I",
        "getSystemConfigTips ()Ljava/lang/String;",
        "getConfigGuide ()Ljava/lang/String;",
        "isProfessionModeNo ()Z",
        "homePageType ()I",
        "setHomePageType (I)V",
        "isNoviceNo ()Z",
        "isSkillOn ()Z",
        "isSlideOn ()Z",
        "getCurrentTimbre ()I",
        "getCurrentStrength ()I",
        "getCurrentTuning ()I",
        "getSongConfDefault ()Ljava/lang/String;",
        "getLoginUserPortrait ()I",
        "getLoginUserNickname ()Ljava/lang/String;",
        "getEdgeTB ()I",
        // The sample player.
        "setSoundPitch (IF)V",
        "setSoundVolume (IF)V",
        "stopSound (I)V",
        "pauseSoundAll ()V",
        "resumeSoundAll ()V",
        "playSimple (IFFZ)I",
        "getSoundLoadingProgressNecessary ()I",
        "getSoundLoadingProgressAll ()I",
        // JSON requests.
        "startGetRequest (JLjava/lang/String;Ljava/lang/String;)J",
        "startPostRequest (JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J",
    };
    return methods;
}

TEST_F(JvmTest, JavaBridgeHasExactlyTheMethodsTheCoreCalls) {
    std::vector<std::string> expected = coreHostMethods();
    std::sort(expected.begin(), expected.end());
    // Vector equality compares length and every position, so an overload on the Java side fails
    // even if the table has another signature under that name. The reflected list has to arrive in
    // the same plain string order as the sorted copy.
    EXPECT_EQ(pipa::test::bridgeSignatures(), expected);
}

TEST_F(JvmTest, EveryTableEntryResolvesThroughJni) {
    jclass bridge = env->FindClass("com/vantorel/jni/HostBridge");
    ASSERT_NE(bridge, nullptr);
    for (const auto& entry : coreHostMethods()) {
        // The first space is enough, as neither part contains one: "playSimple (IFFZ)I" splits at
        // index 10 into "playSimple" and "(IFFZ)I".
        auto space = entry.find(' ');
        std::string name = entry.substr(0, space), signature = entry.substr(space + 1);
        EXPECT_NE(env->GetStaticMethodID(bridge, name.c_str(), signature.c_str()), nullptr)
            << entry;
        // A failed lookup leaves an exception pending, and further lookups are not allowed until
        // it is cleared. Clearing it lets the loop go on and report every bad entry in one run.
        env->ExceptionClear();
    }
    env->DeleteLocalRef(bridge);
}

}  // namespace
