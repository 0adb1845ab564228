package com.vantorel.host;

import com.vantorel.jni.DefaultHost;
import com.vantorel.jni.NativeHelper;
import java.io.IOException;
import java.io.UncheckedIOException;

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

    DesktopAnswers(DesktopOptions options, DesktopHost host, SamplePlayer player) {
        this.options = options;
        this.host = host;
        this.player = player;
        this.requests = new HttpRequests(host);
    }

    HttpRequests requests() {
        return requests;
    }

    // Settings and user.
    @Override public int getCurrentTuning() { return options.tuning; }
    @Override public boolean isNoviceNo() { return options.novice; }
    @Override public boolean getIsInReview() { return options.review; }
    @Override public int getUserId() { return options.userId; }
    @Override public int getEdgeTB() { return options.edgeTB; }
    @Override public int getCurrentStrength() { return options.strength; }
    @Override public int getCurrentTimbre() { return options.timbre; }
    @Override public String getSystemAds() { return options.systemAds; }
    @Override public String getSystemConfigTips() { return options.configTips; }
    @Override public String getAdTipsLoading() { return options.adTipsLoading; }
    @Override public String getLoginUserNickname() { return options.nickname; }
    @Override public int homePageType() { return homePageType; }
    @Override public void setHomePageType(int type) { homePageType = type; }

    // The privacy agreement: shown, and accepted by the user a moment later.
    @Override
    public void handleAgreement(boolean show) {
        if (!show) return;
        host.scheduleAfter(options.agreementSeconds, () -> {
            host.note("user", "accepts the privacy agreement");
            NativeHelper.onAgreementConfirm();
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
