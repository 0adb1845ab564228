package com.vantorel.jni;

/**
 * The static bridge the native core calls (class path "com/vantorel/jni/HostBridge"). Each method
 * forwards to the installed {@link Host}; the core looks every method up by name and JNI signature
 * at each call.
 */
public final class HostBridge {
    private static volatile Host host = new DefaultHost();

    private HostBridge() {}

    public static void setHost(Host replacement) {
        host = replacement != null ? replacement : new DefaultHost();
    }

    public static Host getHost() {
        return host;
    }

    public static void transToSolmira(int page) {
        host.transToSolmira(page);
    }

    public static void transToKestoPublish() {
        host.transToKestoPublish();
    }

    public static void transToSetting() {
        host.transToSetting();
    }

    public static void transToSongLib() {
        host.transToSongLib();
    }

    public static void transToShop() {
        host.transToShop();
    }

    public static void transToShortLink(String link) {
        host.transToShortLink(link);
    }

    public static void transToLogin() {
        host.transToLogin();
    }

    public static void transToBoutiqueCourse() {
        host.transToBoutiqueCourse();
    }

    public static void transToShareApp(String a, String b, String c, String d, String e) {
        host.transToShareApp(a, b, c, d, e);
    }

    public static void onUmengEvent(String event, String value) {
        host.onUmengEvent(event, value);
    }

    public static void onPassageProgress(int passage, int passes, float rate) {
        host.onPassageProgress(passage, passes, rate);
    }

    public static void onSongLibPlayEnd() {
        host.onSongLibPlayEnd();
    }

    public static void showToast(String text) {
        host.showToast(text);
    }

    public static void handleSimpleRecommendPW(String kind, int id) {
        host.handleSimpleRecommendPW(kind, id);
    }

    public static void cancelSimpleRecommendPW() {
        host.cancelSimpleRecommendPW();
    }

    public static void hideLoadingHolder() {
        host.hideLoadingHolder();
    }

    public static void handleAgreement(boolean show) {
        host.handleAgreement(show);
    }

    public static void onBoutiqueCourseEnd() {
        host.onBoutiqueCourseEnd();
    }

    public static void onSongChallengeSummaryEnd() {
        host.onSongChallengeSummaryEnd();
    }

    public static void appClose() {
        host.appClose();
    }

    public static void onScreenRecordModeEnd() {
        host.onScreenRecordModeEnd();
    }

    public static void onGuideStart(String a, String b, String c, String d) {
        host.onGuideStart(a, b, c, d);
    }

    public static void onGuideVideoStart(String a, String b, String c) {
        host.onGuideVideoStart(a, b, c);
    }

    public static boolean getIsInReview() {
        return host.getIsInReview();
    }

    public static String getAdTipsLoading() {
        return host.getAdTipsLoading();
    }

    public static String getSystemAds() {
        return host.getSystemAds();
    }

    public static int getUserId() {
        return host.getUserId();
    }

    public static String getSystemConfigTips() {
        return host.getSystemConfigTips();
    }

    public static String getConfigGuide() {
        return host.getConfigGuide();
    }

    public static boolean isProfessionModeNo() {
        return host.isProfessionModeNo();
    }

    public static int homePageType() {
        return host.homePageType();
    }

    public static void setHomePageType(int type) {
        host.setHomePageType(type);
    }

    public static boolean isNoviceNo() {
        return host.isNoviceNo();
    }

    public static boolean isSkillOn() {
        return host.isSkillOn();
    }

    public static boolean isSlideOn() {
        return host.isSlideOn();
    }

    public static int getCurrentTimbre() {
        return host.getCurrentTimbre();
    }

    public static int getCurrentStrength() {
        return host.getCurrentStrength();
    }

    public static int getCurrentTuning() {
        return host.getCurrentTuning();
    }

    public static String getSongConfDefault() {
        return host.getSongConfDefault();
    }

    public static int getLoginUserPortrait() {
        return host.getLoginUserPortrait();
    }

    public static String getLoginUserNickname() {
        return host.getLoginUserNickname();
    }

    public static int getEdgeTB() {
        return host.getEdgeTB();
    }

    public static int playSimple(int sample, float factor, float gain, boolean wheel) {
        return host.playSimple(sample, factor, gain, wheel);
    }

    public static void setSoundPitch(int soundId, float pitch) {
        host.setSoundPitch(soundId, pitch);
    }

    public static void setSoundVolume(int soundId, float volume) {
        host.setSoundVolume(soundId, volume);
    }

    public static void stopSound(int soundId) {
        host.stopSound(soundId);
    }

    public static void pauseSoundAll() {
        host.pauseSoundAll();
    }

    public static void resumeSoundAll() {
        host.resumeSoundAll();
    }

    public static int getSoundLoadingProgressNecessary() {
        return host.getSoundLoadingProgressNecessary();
    }

    public static int getSoundLoadingProgressAll() {
        return host.getSoundLoadingProgressAll();
    }

    public static long startGetRequest(long address, String url, String tag) {
        return host.startGetRequest(address, url, tag);
    }

    public static long startPostRequest(long address, String url, String tag, String body) {
        return host.startPostRequest(address, url, tag, body);
    }
}
