/*
 * Gives the rest of the core one object through which to ask the host for screens, settings and
 * user data. Nearly every method passes its arguments to the HostBridge function of the same name
 * and returns the answer unchanged. No answer is stored here, so callers that need a stable value
 * across several steps should read it once and keep it. A few methods do nothing or give a fixed
 * answer without asking the host.
 */
#include "core/host/platform_utils.h"

#include "core/host/host_bridge.h"

// The static local is initialised once, even when several threads make the first call together.
PlatformUtils* PlatformUtils::getInstance() {
    // Never destroyed: scenes may still reach it while the process winds down.
    static PlatformUtils* instance = new PlatformUtils();
    return instance;
}

void PlatformUtils::transToSolmira(int page) {
    HostBridge::transToSolmira(page);
}

void PlatformUtils::transToKestoPublish() {
    HostBridge::transToKestoPublish();
}

void PlatformUtils::transToSetting() {
    HostBridge::transToSetting();
}

void PlatformUtils::transToSongLib() {
    HostBridge::transToSongLib();
}

// Accepts the request and opens nothing; the unnamed parameter keeps the signature for callers.
void PlatformUtils::transToAlbum(int /*album*/) {}

void PlatformUtils::transToShop() {
    HostBridge::transToShop();
}

void PlatformUtils::transToShortLink(std::string link) {
    HostBridge::transToShortLink(link);
}

void PlatformUtils::transToLogin() {
    HostBridge::transToLogin();
}

void PlatformUtils::transToBoutiqueCourse() {
    HostBridge::transToBoutiqueCourse();
}

// All five arguments have the same type, so a swapped pair would still compile; they are passed on
// in the order received.
void PlatformUtils::transToShareApp(std::string a, std::string b, std::string c, std::string d,
                                    std::string e) {
    HostBridge::transToShareApp(a, b, c, d, e);
}

void PlatformUtils::onUmengEvent(std::string event, std::string value) {
    HostBridge::onUmengEvent(event, value);
}

void PlatformUtils::onSongLibPlayEnd() {
    HostBridge::onSongLibPlayEnd();
}

void PlatformUtils::showToast(std::string text) {
    HostBridge::showToast(text);
}

// Passes both values on unchecked; a meaningful kind and id are up to the caller.
void PlatformUtils::handleSimpleRecommendPW(std::string kind, int id) {
    HostBridge::handleSimpleRecommendPW(kind, id);
}

void PlatformUtils::cancelSimpleRecommendPW() {
    HostBridge::cancelSimpleRecommendPW();
}

void PlatformUtils::hideLoadingHolder() {
    HostBridge::hideLoadingHolder();
}

void PlatformUtils::handleAgreement(bool show) {
    HostBridge::handleAgreement(show);
}

void PlatformUtils::onBoutiqueCourseEnd() {
    HostBridge::onBoutiqueCourseEnd();
}

void PlatformUtils::onSongChallengeSummaryEnd() {
    HostBridge::onSongChallengeSummaryEnd();
}

void PlatformUtils::appClose() {
    HostBridge::appClose();
}

void PlatformUtils::onScreenRecordModeEnd() {
    HostBridge::onScreenRecordModeEnd();
}

// Takes four texts where onGuideVideoStart() takes three, each passed on by position, so callers
// must keep the order.
void PlatformUtils::onGuideStart(std::string a, std::string b, std::string c, std::string d) {
    HostBridge::onGuideStart(a, b, c, d);
}

void PlatformUtils::onGuideVideoStart(std::string a, std::string b, std::string c) {
    HostBridge::onGuideVideoStart(a, b, c);
}

// Sends nothing, so a caller cannot rely on this call to save a favorite.
void PlatformUtils::postFavor(int /*songId*/, int /*favorite*/) {}

// A constant answer that does not depend on startConfigSynced(), so code that checks it goes on at
// once, whether or not a sync was requested.
bool PlatformUtils::getIsConfigSynced() {
    return true;
}

void PlatformUtils::startConfigSynced() {}

bool PlatformUtils::getIsInReview() {
    return HostBridge::getIsInReview();
}

std::string PlatformUtils::getAdTipsLoading() {
    return HostBridge::getAdTipsLoading();
}

std::string PlatformUtils::getSystemAds() {
    return HostBridge::getSystemAds();
}

int PlatformUtils::getUserId() {
    return HostBridge::getUserId();
}

std::string PlatformUtils::getSystemConfigTips() {
    return HostBridge::getSystemConfigTips();
}

std::string PlatformUtils::getConfigGuide() {
    return HostBridge::getConfigGuide();
}

// The host's flag is returned as it is, with no negation here despite the ending of the name; the
// same holds for isNoviceNo().
bool PlatformUtils::isProfessionModeNo() {
    return HostBridge::isProfessionModeNo();
}

int PlatformUtils::homePageType() {
    return HostBridge::homePageType();
}

// The value goes to the host without a range check and no copy is kept, so homePageType() asks the
// host again rather than echoing what was set here.
void PlatformUtils::setHomePageType(int type) {
    HostBridge::setHomePageType(type);
}

bool PlatformUtils::isNoviceNo() {
    return HostBridge::isNoviceNo();
}

bool PlatformUtils::isSkillOn() {
    return HostBridge::isSkillOn();
}

bool PlatformUtils::isSlideOn() {
    return HostBridge::isSlideOn();
}

int PlatformUtils::getCurrentTimbre() {
    return HostBridge::getCurrentTimbre();
}

int PlatformUtils::getCurrentStrength() {
    return HostBridge::getCurrentStrength();
}

int PlatformUtils::getCurrentTuning() {
    return HostBridge::getCurrentTuning();
}

std::string PlatformUtils::getSongConfDefault() {
    return HostBridge::getSongConfDefault();
}

int PlatformUtils::getLoginUserPortrait() {
    return HostBridge::getLoginUserPortrait();
}

std::string PlatformUtils::getLoginUserNickname() {
    return HostBridge::getLoginUserNickname();
}

// Takes its value from the host's getEdgeTB and only converts it to float; no scaling to scene
// coordinates happens here.
float PlatformUtils::getUnsafeHeight() {
    return static_cast<float>(HostBridge::getEdgeTB());
}
