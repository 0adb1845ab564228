/*
 * Forwards the scenes' requests by method name to the host through HostBridge and keeps none of
 * the answers, so a host-backed getter asks again at each call. The signature string must agree
 * with both the arguments and the Java method, which the C++ compiler does not check. Void
 * operations ignore whether the call succeeded, while getters fall back to a value fixed here. A
 * few operations never reach the host and do nothing or return a constant.
 */
#include "core/host/platform_utils.h"

#include "core/host/host_bridge.h"

PlatformUtils* PlatformUtils::getInstance() {
    // Never destroyed: scenes may still reach it while the process winds down.
    static PlatformUtils* instance = new PlatformUtils();
    return instance;
}

// (I)V means one int in and nothing back; a change of parameter type needs a change of this string
// too.
void PlatformUtils::transToSolmira(int page) {
    HostBridge::callVoid("transToSolmira", "(I)V", page);
}

void PlatformUtils::transToKestoPublish() {
    HostBridge::callVoid("transToKestoPublish", "()V");
}

void PlatformUtils::transToSetting() {
    HostBridge::callVoid("transToSetting", "()V");
}

void PlatformUtils::transToSongLib() {
    HostBridge::callVoid("transToSongLib", "()V");
}

// Makes no host call, so a caller gets neither a page change nor an error.
void PlatformUtils::transToAlbum(int /*album*/) {}

void PlatformUtils::transToShop() {
    HostBridge::callVoid("transToShop", "()V");
}

void PlatformUtils::transToShortLink(std::string link) {
    HostBridge::callVoid("transToShortLink", "(Ljava/lang/String;)V", link);
}

void PlatformUtils::transToLogin() {
    HostBridge::callVoid("transToLogin", "()V");
}

void PlatformUtils::transToBoutiqueCourse() {
    HostBridge::callVoid("transToBoutiqueCourse", "()V");
}

// The five strings share one type, so swapping two still compiles and still matches the signature;
// only care keeps their order. The adjacent literals join into one signature.
void PlatformUtils::transToShareApp(std::string a, std::string b, std::string c, std::string d,
                                    std::string e) {
    HostBridge::callVoid("transToShareApp",
                         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                         "Ljava/lang/String;Ljava/lang/String;)V",
                         a, b, c, d, e);
}

void PlatformUtils::onUmengEvent(std::string event, std::string value) {
    HostBridge::callVoid("onUmengEvent", "(Ljava/lang/String;Ljava/lang/String;)V", event, value);
}

void PlatformUtils::onSongLibPlayEnd() {
    HostBridge::callVoid("onSongLibPlayEnd", "()V");
}

void PlatformUtils::onPassageProgress(int passage, int passes, float rate) {
    HostBridge::callVoid("onPassageProgress", "(IIF)V", passage, passes, rate);
}

void PlatformUtils::showToast(std::string text) {
    HostBridge::callVoid("showToast", "(Ljava/lang/String;)V", text);
}

void PlatformUtils::handleSimpleRecommendPW(std::string kind, int id) {
    HostBridge::callVoid("handleSimpleRecommendPW", "(Ljava/lang/String;I)V", kind, id);
}

void PlatformUtils::cancelSimpleRecommendPW() {
    HostBridge::callVoid("cancelSimpleRecommendPW", "()V");
}

void PlatformUtils::hideLoadingHolder() {
    HostBridge::callVoid("hideLoadingHolder", "()V");
}

// Z is the JNI letter for boolean, so show has to stay a bool.
void PlatformUtils::handleAgreement(bool show) {
    HostBridge::callVoid("handleAgreement", "(Z)V", show);
}

void PlatformUtils::onBoutiqueCourseEnd() {
    HostBridge::callVoid("onBoutiqueCourseEnd", "()V");
}

void PlatformUtils::onSongChallengeSummaryEnd() {
    HostBridge::callVoid("onSongChallengeSummaryEnd", "()V");
}

void PlatformUtils::appClose() {
    HostBridge::callVoid("appClose", "()V");
}

void PlatformUtils::onScreenRecordModeEnd() {
    HostBridge::callVoid("onScreenRecordModeEnd", "()V");
}

void PlatformUtils::onGuideStart(std::string a, std::string b, std::string c, std::string d) {
    HostBridge::callVoid(
        "onGuideStart",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", a, b, c, d);
}

void PlatformUtils::onGuideVideoStart(std::string a, std::string b, std::string c) {
    HostBridge::callVoid("onGuideVideoStart",
                         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", a, b, c);
}

// Drops both values: a favourite passed here is neither sent nor stored.
void PlatformUtils::postFavor(int /*songId*/, int /*favorite*/) {}

// Constant true, so a caller that checks for the configuration goes straight on, and
// startConfigSynced has nothing to start.
bool PlatformUtils::getIsConfigSynced() {
    return true;
}

void PlatformUtils::startConfigSynced() {}

bool PlatformUtils::getIsInReview() {
    return HostBridge::callBool(false, "getIsInReview", "()Z");
}

// An empty result can mean a host without the method or a host that answered with an empty text.
std::string PlatformUtils::getAdTipsLoading() {
    return HostBridge::callString("getAdTipsLoading", "()Ljava/lang/String;");
}

std::string PlatformUtils::getSystemAds() {
    return HostBridge::callString("getSystemAds", "()Ljava/lang/String;");
}

// The fallback is -1, not the 0 of the other integer getters, so a missing answer differs from an
// id of 0.
int PlatformUtils::getUserId() {
    return HostBridge::callInt(-1, "getUserId", "()I");
}

std::string PlatformUtils::getSystemConfigTips() {
    return HostBridge::callString("getSystemConfigTips", "()Ljava/lang/String;");
}

std::string PlatformUtils::getConfigGuide() {
    return HostBridge::callString("getConfigGuide", "()Ljava/lang/String;");
}

bool PlatformUtils::isProfessionModeNo() {
    return HostBridge::callBool(false, "isProfessionModeNo", "()Z");
}

int PlatformUtils::homePageType() {
    return HostBridge::callInt(0, "homePageType", "()I");
}

// Not remembered here: homePageType gives the new value only if the host keeps it.
void PlatformUtils::setHomePageType(int type) {
    HostBridge::callVoid("setHomePageType", "(I)V", type);
}

bool PlatformUtils::isNoviceNo() {
    return HostBridge::callBool(false, "isNoviceNo", "()Z");
}

// Falls back to true, as isSlideOn does, unlike the other yes/no questions put to the host:
// without an answer the feature counts as on.
bool PlatformUtils::isSkillOn() {
    return HostBridge::callBool(true, "isSkillOn", "()Z");
}

bool PlatformUtils::isSlideOn() {
    return HostBridge::callBool(true, "isSlideOn", "()Z");
}

// The host's integer is passed on with no range check, here and in the two getters that follow, so
// callers must be ready for any value.
int PlatformUtils::getCurrentTimbre() {
    return HostBridge::callInt(0, "getCurrentTimbre", "()I");
}

int PlatformUtils::getCurrentStrength() {
    return HostBridge::callInt(0, "getCurrentStrength", "()I");
}

int PlatformUtils::getCurrentTuning() {
    return HostBridge::callInt(0, "getCurrentTuning", "()I");
}

std::string PlatformUtils::getSongConfDefault() {
    return HostBridge::callString("getSongConfDefault", "()Ljava/lang/String;");
}

int PlatformUtils::getLoginUserPortrait() {
    return HostBridge::callInt(0, "getLoginUserPortrait", "()I");
}

std::string PlatformUtils::getLoginUserNickname() {
    return HostBridge::callString("getLoginUserNickname", "()Ljava/lang/String;");
}

// Asks the host's method named getEdgeTB, which is separate from this class's own getEdgeTB: the
// result is not stored in edgeTB. The host answers with an int, hence the cast.
float PlatformUtils::getUnsafeHeight() {
    return static_cast<float>(HostBridge::callInt(0, "getEdgeTB", "()I"));
}
