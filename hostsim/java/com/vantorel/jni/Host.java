package com.vantorel.jni;

/**
 * Everything the native core may ask of the host. {@link HostBridge} forwards each of its static
 * methods to the installed Host, so a desktop run, a test or a script can answer differently.
 * Each method's own answer is the one of a host that opens no page and knows nothing: no user,
 * default settings, nothing loading; a host overrides what it really does.
 */
public interface Host {
    // Pages and navigation.
    default void transToSolmira(int page) {}
    default void transToKestoPublish() {}
    default void transToSetting() {}
    default void transToSongLib() {}
    default void transToShop() {}
    default void transToShortLink(String link) {}
    default void transToLogin() {}
    default void transToBoutiqueCourse() {}
    default void transToShareApp(String a, String b, String c, String d, String e) {}

    // Analytics, messages, notices.
    default void onUmengEvent(String event, String value) {}
    default void onSongLibPlayEnd() {}
    default void onPassageProgress(int passage, int passes, float rate) {}
    default void showToast(String text) {}
    default void handleSimpleRecommendPW(String kind, int id) {}
    default void cancelSimpleRecommendPW() {}
    default void hideLoadingHolder() {}
    default void handleAgreement(boolean show) {}
    default void onBoutiqueCourseEnd() {}
    default void onSongChallengeSummaryEnd() {}
    default void appClose() {}
    default void onScreenRecordModeEnd() {}
    default void onGuideStart(String a, String b, String c, String d) {}
    default void onGuideVideoStart(String a, String b, String c) {}

    // User and settings.
    default boolean getIsInReview() {
        return false;
    }
    default String getAdTipsLoading() {
        return "";
    }
    default String getSystemAds() {
        return "";
    }
    default int getUserId() {
        return -1;
    }
    default String getSystemConfigTips() {
        return "";
    }
    default String getConfigGuide() {
        return "";
    }
    default boolean isProfessionModeNo() {
        return false;
    }
    default int homePageType() {
        return 0;
    }
    default void setHomePageType(int type) {}
    default boolean isNoviceNo() {
        return false;
    }
    default boolean isSkillOn() {
        return true;
    }
    default boolean isSlideOn() {
        return true;
    }
    default int getCurrentTimbre() {
        return 0;
    }
    default int getCurrentStrength() {
        return 0;
    }
    default int getCurrentTuning() {
        return 0;
    }
    default String getSongConfDefault() {
        return "";
    }
    default int getLoginUserPortrait() {
        return 0;
    }
    default String getLoginUserNickname() {
        return "";
    }
    default int getEdgeTB() {
        return 0;
    }

    // The sample player.
    default int playSimple(int sample, float factor, float gain, boolean wheel) {
        return 0;
    }
    default void setSoundPitch(int soundId, float pitch) {}
    default void setSoundVolume(int soundId, float volume) {}
    default void stopSound(int soundId) {}
    default void pauseSoundAll() {}
    default void resumeSoundAll() {}
    default int getSoundLoadingProgressNecessary() {
        return 0;
    }
    default int getSoundLoadingProgressAll() {
        return 0;
    }

    // JSON requests; the answer comes later through NativeHelper.onRequestSuccess/Failed.
    default long startGetRequest(long address, String url, String tag) {
        return 0;
    }
    default long startPostRequest(long address, String url, String tag, String body) {
        return 0;
    }
}
