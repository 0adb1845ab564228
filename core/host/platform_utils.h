#pragma once

#include <string>

// The scenes' one way to the host for pages, analytics, messages, the privacy
// agreement, the user and the player's settings. Each host-backed operation
// calls one static host method; when the host lacks it (or it throws) the
// operation returns its fixed default. Lives from first use to process end.
class PlatformUtils {
public:
    static PlatformUtils* getInstance();

    PlatformUtils(const PlatformUtils&) = delete;
    PlatformUtils& operator=(const PlatformUtils&) = delete;

    virtual void transToSolmira(int page);
    virtual void transToKestoPublish();
    virtual void transToSetting();
    virtual void transToSongLib();
    virtual void transToAlbum(int album);
    virtual void transToShop();
    virtual void transToShortLink(std::string link);
    virtual void transToLogin();
    virtual void transToBoutiqueCourse();
    virtual void transToShareApp(std::string a, std::string b, std::string c, std::string d,
                                 std::string e);
    virtual void onUmengEvent(std::string event, std::string value);
    virtual void onSongLibPlayEnd();
    virtual void showToast(std::string text);
    virtual void handleSimpleRecommendPW(std::string kind, int id);
    virtual void cancelSimpleRecommendPW();
    virtual void hideLoadingHolder();
    virtual void handleAgreement(bool show);
    virtual void onBoutiqueCourseEnd();
    virtual void onSongChallengeSummaryEnd();
    virtual void appClose();
    virtual void onScreenRecordModeEnd();
    virtual void onGuideStart(std::string a, std::string b, std::string c, std::string d);
    virtual void onGuideVideoStart(std::string a, std::string b, std::string c);
    virtual void postFavor(int songId, int favorite);
    virtual bool getIsConfigSynced();
    virtual void startConfigSynced();
    virtual bool getIsInReview();
    virtual std::string getAdTipsLoading();
    virtual std::string getSystemAds();
    virtual int getUserId();
    virtual std::string getSystemConfigTips();
    virtual std::string getConfigGuide();
    virtual bool isProfessionModeNo();
    virtual int homePageType();
    virtual void setHomePageType(int type);
    virtual bool isNoviceNo();
    virtual bool isSkillOn();
    virtual bool isSlideOn();
    virtual int getCurrentTimbre();
    virtual int getCurrentStrength();
    virtual int getCurrentTuning();
    virtual std::string getSongConfDefault();
    virtual int getLoginUserPortrait();
    virtual std::string getLoginUserNickname();

    void setEdgeTB(float edge) { edgeTB = edge; }
    float getEdgeTB() const { return edgeTB; }
    // The host's unsafe top/bottom inset in device pixels, unscaled; 0.0 without a host.
    float getUnsafeHeight();
    void clearNav() {}

protected:
    PlatformUtils() = default;
    virtual ~PlatformUtils() = default;

private:
    float edgeTB = 0.0f;  // 0 until launch sets it: no inset is the safe reading
};
