package com.vantorel.jni;

/**
 * A host that opens no page and answers every query the way the core would answer for a missing
 * method: no user, default settings, nothing loading. Hosts override what they really do.
 */
public class DefaultHost implements Host {
    @Override
    public void transToSolmira(int page) {
    }

    @Override
    public void transToKestoPublish() {
    }

    @Override
    public void transToSetting() {
    }

    @Override
    public void transToSongLib() {
    }

    @Override
    public void transToShop() {
    }

    @Override
    public void transToShortLink(String link) {
    }

    @Override
    public void transToLogin() {
    }

    @Override
    public void transToBoutiqueCourse() {
    }

    @Override
    public void transToShareApp(String a, String b, String c, String d, String e) {
    }

    @Override
    public void onUmengEvent(String event, String value) {
    }

    @Override
    public void onPassageProgress(int passage, int passes, float rate) {
    }

    @Override
    public void onSongLibPlayEnd() {
    }

    @Override
    public void showToast(String text) {
    }

    @Override
    public void handleSimpleRecommendPW(String kind, int id) {
    }

    @Override
    public void cancelSimpleRecommendPW() {
    }

    @Override
    public void hideLoadingHolder() {
    }

    @Override
    public void handleAgreement(boolean show) {
    }

    @Override
    public void onBoutiqueCourseEnd() {
    }

    @Override
    public void onSongChallengeSummaryEnd() {
    }

    @Override
    public void appClose() {
    }

    @Override
    public void onScreenRecordModeEnd() {
    }

    @Override
    public void onGuideStart(String a, String b, String c, String d) {
    }

    @Override
    public void onGuideVideoStart(String a, String b, String c) {
    }

    @Override
    public boolean getIsInReview() {
        return false;
    }

    @Override
    public String getAdTipsLoading() {
        return "";
    }

    @Override
    public String getSystemAds() {
        return "";
    }

    @Override
    public int getUserId() {
        return -1;
    }

    @Override
    public String getSystemConfigTips() {
        return "";
    }

    @Override
    public String getConfigGuide() {
        return "";
    }

    @Override
    public boolean isProfessionModeNo() {
        return false;
    }

    @Override
    public int homePageType() {
        return 0;
    }

    @Override
    public void setHomePageType(int type) {
    }

    @Override
    public boolean isNoviceNo() {
        return false;
    }

    @Override
    public boolean isSkillOn() {
        return true;
    }

    @Override
    public boolean isSlideOn() {
        return true;
    }

    @Override
    public int getCurrentTimbre() {
        return 0;
    }

    @Override
    public int getCurrentStrength() {
        return 0;
    }

    @Override
    public int getCurrentTuning() {
        return 0;
    }

    @Override
    public String getSongConfDefault() {
        return "";
    }

    @Override
    public int getLoginUserPortrait() {
        return 0;
    }

    @Override
    public String getLoginUserNickname() {
        return "";
    }

    @Override
    public int getEdgeTB() {
        return 0;
    }

    @Override
    public int playSimple(int sample, float factor, float gain, boolean wheel) {
        return 0;
    }

    @Override
    public void setSoundPitch(int soundId, float pitch) {
    }

    @Override
    public void setSoundVolume(int soundId, float volume) {
    }

    @Override
    public void stopSound(int soundId) {
    }

    @Override
    public void pauseSoundAll() {
    }

    @Override
    public void resumeSoundAll() {
    }

    @Override
    public int getSoundLoadingProgressNecessary() {
        return 0;
    }

    @Override
    public int getSoundLoadingProgressAll() {
        return 0;
    }

    @Override
    public long startGetRequest(long address, String url, String tag) {
        return 0;
    }

    @Override
    public long startPostRequest(long address, String url, String tag, String body) {
        return 0;
    }
}
