package com.vantorel.host;

import com.vantorel.jni.DefaultHost;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.util.ArrayList;
import java.util.List;

/**
 * What the desktop host answers to the core: the settings and user given on the command line,
 * sample loading that rises with the frame clock, the privacy agreement accepted after a moment,
 * the sample player and real HTTP requests. Called on the engine's main thread only.
 */
final class DesktopAnswers extends DefaultHost {
    private final DesktopOptions options;
    private final DesktopHost host;
    private final SamplePlayer player;
    private final HttpRequests requests;
    private int homePageType = 0;
    private final List<String> toasts = new ArrayList<>();
    private final List<String> pages = new ArrayList<>();
    private int strikes = 0;
    private int passageReports = 0;
    private boolean agreementShown = false;
    private Runnable libraryOpened = null;

    DesktopAnswers(DesktopOptions options, DesktopHost host, SamplePlayer player) {
        this.options = options;
        this.host = host;
        this.player = player;
        this.requests = new HttpRequests(host, options.requestTimeout);
    }

    HttpRequests requests() {
        return requests;
    }

    List<String> toasts() {
        return toasts;
    }

    /** The host pages the core opened, in order. */
    List<String> pages() {
        return pages;
    }

    /** Samples the core started: plucks and wheel-finger sounds. */
    int strikes() {
        return strikes;
    }

    boolean agreementShown() {
        return agreementShown;
    }

    /** What happens when the core opens the song library page (the learner's choice). */
    void onLibraryOpened(Runnable reaction) {
        libraryOpened = reaction;
    }

    /** The player settings given on the command line, once the first song plays. */
    private void applyPlayerSettings() {
        if (options.rate > 0) host.core().playbackRate(options.rate);
        if (options.trainer != null) {
            host.core().speedTrainer(options.trainer[0], options.trainer[1], options.trainer[2]);
        }
        if (options.loop >= -1) host.core().passageLoop(options.loop);
    }

    // Pages the core opens: the desktop has none of them, so it says which one would show.
    private void page(String what) {
        pages.add(what);
        host.note("page", what);
    }

    @Override public void transToSolmira(int page) { page(page == 0 ? "videos" : page == 2 ? "works" : "community " + page); }
    @Override public void transToKestoPublish() { page("publishing"); }
    @Override public void transToSetting() { page("settings"); }
    @Override public void transToShop() { page("shop"); }
    @Override public void transToShortLink(String link) { page("link " + link); }
    @Override public void transToLogin() { page("login"); }
    @Override public void transToBoutiqueCourse() { page("courses"); }

    @Override
    public void transToSongLib() {
        page("song library");
        if (libraryOpened != null) libraryOpened.run();
    }

    @Override
    public void onPassageProgress(int passage, int passes, float rate) {
        ++passageReports;
        host.note("player", String.format(java.util.Locale.ROOT, "passage %d: %d passes, rate %.2f",
                passage, passes, rate));
    }

    /** Passes of a looped passage the core has reported. */
    int passageReports() {
        return passageReports;
    }

    @Override
    public void showToast(String text) {
        toasts.add(text);
        host.note("toast", text);
    }

    @Override
    public void appClose() {
        page("app closes");
        host.requestStop();
    }

    // Settings and user.
    @Override public int getCurrentTuning() { return options.tuning; }
    @Override public boolean isNoviceNo() { return options.novice; }
    @Override public boolean getIsInReview() { return options.review; }
    @Override public int getUserId() { return options.userId; }
    @Override public int getEdgeTB() { return options.edgeTB; }
    @Override public int getCurrentStrength() { return options.strength; }
    @Override public int getCurrentTimbre() { return options.timbre; }
    @Override public String getSystemAds() { return withServer(options.systemAds); }
    @Override public String getSystemConfigTips() { return withServer(options.configTips); }
    @Override public String getAdTipsLoading() { return options.adTipsLoading; }
    @Override public String getLoginUserNickname() { return options.nickname; }
    @Override public int homePageType() { return homePageType; }
    @Override public void setHomePageType(int type) { homePageType = type; }

    /** Configuration texts may name the content server as {base}. */
    private String withServer(String text) {
        return options.server.isEmpty() ? text : text.replace("{base}", options.server);
    }

    // The privacy agreement: shown, and accepted by the user a moment later.
    @Override
    public void handleAgreement(boolean show) {
        if (!show) return;
        agreementShown = true;
        host.scheduleAfter(options.agreementSeconds, () -> {
            host.note("user", "accepts the privacy agreement");
            host.core().agreementConfirm();
        });
    }

    // Sample loading, rising to 100 over the configured times.
    @Override
    public int getSoundLoadingProgressNecessary() {
        return progress(options.necessarySeconds);
    }

    @Override
    public int getSoundLoadingProgressAll() {
        return progress(options.allSeconds);
    }

    private int progress(double seconds) {
        if (!(seconds > 0)) return 100;
        return (int) Math.min(100.0, Math.floor(100.0 * host.clock() / seconds));
    }

    // The sample player, in step with the frame clock.
    @Override
    public int playSimple(int sample, float factor, float gain, boolean wheel) {
        if (++strikes == 1) host.post(this::applyPlayerSettings);
        return player.play(sample, factor, gain, wheel);
    }

    @Override public void setSoundPitch(int soundId, float pitch) { player.setPitch(soundId, pitch); }
    @Override public void setSoundVolume(int soundId, float volume) { player.setVolume(soundId, volume); }
    @Override public void stopSound(int soundId) { player.stop(soundId); }
    @Override public void pauseSoundAll() { player.pauseAll(); }
    @Override public void resumeSoundAll() { player.resumeAll(); }

    // JSON requests.
    @Override
    public long startGetRequest(long address, String url, String tag) {
        return requests.start(address, url, null);
    }

    @Override
    public long startPostRequest(long address, String url, String tag, String body) {
        return requests.start(address, url, body == null ? "" : body);
    }

    void renderSound(double until) {
        try {
            player.renderUntil(until);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
