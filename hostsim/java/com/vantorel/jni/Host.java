package com.vantorel.jni;

/**
 * Everything the native core may ask of the host. {@link HostBridge} forwards each of its static
 * methods to the installed Host, so a desktop run, a test or a script can answer differently.
 */
public interface Host {
    // Pages and navigation.
    void transToSolmira(int page);
    void transToKestoPublish();
    void transToSetting();
    void transToSongLib();
    void transToShop();
    void transToShortLink(String link);
    void transToLogin();
    void transToBoutiqueCourse();
    void transToShareApp(String a, String b, String c, String d, String e);

    // Analytics, messages, notices.
    void onUmengEvent(String event, String value);
    void onSongLibPlayEnd();
    void onPassageProgress(int passage, int passes, float rate);
    void showToast(String text);
    void handleSimpleRecommendPW(String kind, int id);
    void cancelSimpleRecommendPW();
    void hideLoadingHolder();
    void handleAgreement(boolean show);
    void onBoutiqueCourseEnd();
    void onSongChallengeSummaryEnd();
    void appClose();
    void onScreenRecordModeEnd();
    void onGuideStart(String a, String b, String c, String d);
    void onGuideVideoStart(String a, String b, String c);

    // User and settings.
    boolean getIsInReview();
    String getAdTipsLoading();
    String getSystemAds();
    int getUserId();
    String getSystemConfigTips();
    String getConfigGuide();
    boolean isProfessionModeNo();
    int homePageType();
    void setHomePageType(int type);
    boolean isNoviceNo();
    boolean isSkillOn();
    boolean isSlideOn();
    int getCurrentTimbre();
    int getCurrentStrength();
    int getCurrentTuning();
    String getSongConfDefault();
    int getLoginUserPortrait();
    String getLoginUserNickname();
    int getEdgeTB();

    // The sample player.
    int playSimple(int sample, float factor, float gain, boolean wheel);
    void setSoundPitch(int soundId, float pitch);
    void setSoundVolume(int soundId, float volume);
    void stopSound(int soundId);
    void pauseSoundAll();
    void resumeSoundAll();
    int getSoundLoadingProgressNecessary();
    int getSoundLoadingProgressAll();

    // JSON requests; the answer comes later through NativeHelper.onRequestSuccess/Failed.
    long startGetRequest(long address, String url, String tag);
    long startPostRequest(long address, String url, String tag, String body);
}
