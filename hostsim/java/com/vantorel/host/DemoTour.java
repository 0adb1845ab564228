package com.vantorel.host;

import com.vantorel.stage.Engine;
import java.nio.charset.StandardCharsets;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.function.BooleanSupplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * A learner takes the whole road of the app, looking at the screen and tapping what it shows:
 * the home screen, the library, a song with its pages and demonstration, the full view, the
 * favourite, practice with one mistake, the exit dialog and closing the app. Each stage reached
 * leaves a numbered snapshot; a stage that does not come in time ends the tour as a failure.
 */
final class DemoTour {
    private static final double TAP_SECONDS = 0.05;
    private static final double NETWORK_WAIT = 20.0;
    private static final int PRACTICE_TIPS = 12;
    private static final int MISTAKE_AT = 3;

    /** One thing to wait for, then do. */
    private static final class Step {
        final String what;
        final double timeout;
        final boolean network;  // waits on transfers: real time must pass, not only frames
        final BooleanSupplier until;
        final Runnable then;

        Step(String what, double timeout, boolean network, BooleanSupplier until, Runnable then) {
            this.what = what;
            this.timeout = timeout;
            this.network = network;
            this.until = until;
            this.then = then;
        }
    }

    /** A moment of the road that a person would look at. */
    static final class Stage {
        final String name;
        final String file;
        double reachedAt = -1;
        String missed = null;

        Stage(String name, String file) {
            this.name = name;
            this.file = file;
        }
    }

    private final DesktopHost host;
    private final DesktopAnswers answers;
    private final DesktopOptions options;
    private final SongLibrary.Song song;
    private final List<Step> steps = new ArrayList<>();
    private final List<Stage> stages = new ArrayList<>();
    private int current = 0;
    private double stepStarted = -1;
    private boolean failed = false;

    // The learner's practice.
    private int practiceAttempts = 0;
    private int wholeSongFrom = 0;  // the attempts made before the whole song
    private int practiceStrikesBefore = -1;
    private int practiceStrikes = 0;
    private boolean mistakeMade = false;
    private boolean mistakeSounded = false;
    private double learnerReadyAt = 0;

    DemoTour(DesktopHost host, DesktopAnswers answers, DesktopOptions options, SongLibrary.Song song) {
        this.host = host;
        this.answers = answers;
        this.options = options;
        this.song = song;
        plan();
    }

    private void plan() {
        after(0.4);
        stage("loading");
        waitFor("the privacy agreement", 10, false, answers::agreementShown);
        after(0.2);
        stage("agreement");
        waitFor("the home screen", 15, false, () -> shows("btn_library.png"));
        String ad = adPictureUrl();
        if (ad != null) {
            String digest = md5(ad);
            waitFor("the ad picture", NETWORK_WAIT, true,
                    () -> shows(digest + ".png") || shows(digest + ".jpg"));
        }
        after(0.3);
        stage("home");
        tapPicture("btn_library.png");
        waitFor("the song library", 5, false, () -> answers.pages().contains("song library"));
        stage("library");
        after(1.0);
        // The core shows the loading overlay while it takes the choice, and a
        // song at hand may load within the next frame: the learner looks as soon
        // as the choice is made, before that frame runs.
        act(() -> SongLibrary.choose(host, song));
        stageOnceShown("song-loading", "the loading overlay", 5, () -> shows("bg_pop.png"));
        waitFor("the score pages", NETWORK_WAIT, true, this::pagesShown);
        after(0.2);
        stage("score-pages");
        waitFor("the first strike", NETWORK_WAIT + 30, true, () -> answers.strikes() > 0);
        after(1.5);
        stage("demonstration");
        if (options.loop >= 0) {
            // A passage looped from the command line: twice, then the song to its end.
            waitFor("two passes of the passage", 600, false, () -> answers.passageReports() >= 2);
            act(() -> host.core().passageLoop(-1));
        }
        waitFor("the end of the song", 3600, false, () -> shows("bg_option.png"));
        stage("song-end");
        act(() -> host.core().keyBack());
        waitFor("the dialog's close button", 5, false, () -> shows("icon_close.png"));
        tapPicture("icon_close.png");
        waitFor("the dialog to close", 5, false, () -> !shows("bg_option.png"));

        tapPicture("btn_unfold.png");
        waitFor("the full view's guide", 5, false, () -> shows("staff_guide.png"));
        after(0.2);
        stage("full-view-guide");
        // The guide listens only once its hint to tap has come.
        tapPicture("staff_guide_tip.png");
        waitFor("the guide to close", 5, false, () -> !shows("staff_guide.png"));
        after(0.2);
        stage("full-view");
        tapPicture("btn_fold.png");
        after(0.3);

        tapPicture("btn_subscribe.png");
        waitFor("the favourite mark", NETWORK_WAIT, true, () -> shows("btn_unsubscribe.png"));
        after(0.2);
        stage("favourite-marked");
        tapPicture("btn_unsubscribe.png");
        waitFor("the favourite unmarked", NETWORK_WAIT, true, () -> shows("btn_subscribe.png"));
        after(0.2);
        stage("favourite-unmarked");

        tapPicture("btn_exercise.png");
        waitFor("the first practice tip", 5, false, () -> shows("spark_ipad1.png"));
        after(0.2);
        stage("practice");
        // The host's player: the first passage on a loop, from 60% up to full speed.
        act(() -> {
            host.note("host", "loops passage 0 with the speed trainer from 60% to 100%");
            host.core().speedTrainer(0.6f, 0.2f, 1.0f);
            host.core().passageLoop(0);
        });
        after(0.2);
        stage("passage-loop");
        waitFor("the passage at full speed", 300, false,
                () -> answers.toasts().contains("速度 100%") || learnerStep(false));
        stage("passage-full-speed");
        act(() -> {
            host.core().passageLoop(-1);
            wholeSongFrom = practiceAttempts;
        });
        waitFor("the learner's practice", 120, false, () -> learnerStep(true));
        stage("practice-played");

        act(() -> host.core().keyBack());
        waitFor("the practice's exit dialog", 5, false, () -> showsText("是否退出歌曲练习？"));
        stage("practice-exit-dialog");
        act(() -> tapExitChoice());
        waitFor("listening again", 5, false, () -> !shows("bg_option.png"));
        after(0.3);
        stage("listening");
        act(() -> host.core().keyBack());
        waitFor("the song's exit dialog", 5, false, () -> showsText("是否退出歌曲欣赏？"));
        stage("listening-exit-dialog");
        act(() -> tapExitChoice());
        waitFor("the home screen again", 5, false,
                () -> !shows("bg_option.png") && shows("btn_library.png"));
        after(0.3);
        stage("home-again");
        act(() -> host.core().keyBack());
        waitFor("the back-key toast", 5, false, () -> answers.toasts().contains("再次点击返回键退出"));
        stage("back-once");
        act(() -> host.core().keyBack());
        waitFor("the app to close", 5, false, () -> answers.pages().contains("app closes"));
        stage("app-closed");
    }

    // Building the plan.

    private void waitFor(String what, double timeout, boolean network, BooleanSupplier until) {
        steps.add(new Step(what, timeout, network, until, null));
    }

    private void after(double seconds) {
        steps.add(new Step(String.format(Locale.ROOT, "%.1f s", seconds), seconds + 1, false,
                () -> host.clock() - stepStarted >= seconds - 1e-9, null));
    }

    private void act(Runnable action) {
        steps.add(new Step("", 1, false, () -> true, action));
    }

    private void tapPicture(String picture) {
        waitFor(picture + " on screen", 5, false, () -> shows(picture));
        act(() -> {
            float[] at = topmost(picture);
            host.note("user", "taps " + picture);
            tap(at[0], at[1]);
        });
    }

    private void stage(String name) {
        act(reach(name));
    }

    /** A stage reached in the same look that finds what it waits for, with no frame between. */
    private void stageOnceShown(String name, String what, double timeout, BooleanSupplier shown) {
        steps.add(new Step(what, timeout, false, shown, reach(name)));
    }

    private Runnable reach(String name) {
        int number = stages.size() + 1;
        Stage stage = new Stage(name, String.format(Locale.ROOT, "%s%02d-%s.png", options.outDir, number, name));
        stages.add(stage);
        return () -> {
            stage.reachedAt = host.clock();
            boolean written = Engine.nativeSnapshot(stage.file);
            host.note("tour", String.format(Locale.ROOT, "stage %02d %s%s", number, name,
                    written ? "" : " (snapshot not written)"));
        };
    }

    // Running it.

    /** Called after every frame; false once the tour has ended, well or not. */
    boolean afterFrame() {
        while (current < steps.size()) {
            Step step = steps.get(current);
            if (stepStarted < 0) stepStarted = host.clock();
            if (!step.until.getAsBoolean()) {
                if (host.clock() - stepStarted > step.timeout) {
                    fail("waited " + fmt(step.timeout) + " s for " + step.what);
                    return false;
                }
                if (step.network && options.accelerated) pauseRealTime();
                return true;
            }
            if (step.then != null) step.then.run();
            ++current;
            stepStarted = -1;
            if (step.then == null) return true;  // one wait per frame, as a person reacts
        }
        return false;
    }

    boolean failed() {
        return failed || current < steps.size();
    }

    /** The run ended before the tour did (its time limit or the app closed early). */
    void ended() {
        if (current < steps.size() && !failed) {
            fail("the run ended while waiting for " + steps.get(current).what);
        }
    }

    private void fail(String why) {
        failed = true;
        for (Stage s : stages) {
            if (s.reachedAt < 0 && s.missed == null) s.missed = why;
        }
        host.note("tour", "stopped: " + why);
    }

    // What the learner sees and does.

    private static boolean shows(String picture) {
        float[] xy = Engine.nativeVisiblePictures(picture);
        return xy != null && xy.length >= 2;
    }

    private static boolean showsText(String text) {
        String[] texts = Engine.nativeVisibleTexts();
        return texts != null && Arrays.asList(texts).contains(text);
    }

    private static float[] topmost(String picture) {
        float[] xy = Engine.nativeVisiblePictures(picture);
        return new float[] {xy[xy.length - 2], xy[xy.length - 1]};
    }

    private void tap(float x, float y) {
        host.core().touchesBegin(0, x, y);
        host.scheduleAfter(TAP_SECONDS, () -> host.core().touchesEnd(0, x, y));
    }

    /** "确认退出" is the dialog's left button, "重新开始" its right one. */
    private void tapExitChoice() {
        float[] xy = Engine.nativeVisiblePictures("bg_option.png");
        float x = Float.MAX_VALUE, y = 0;
        for (int i = 0; i + 1 < xy.length; i += 2) {
            if (xy[i] < x) {
                x = xy[i];
                y = xy[i + 1];
            }
        }
        host.note("user", "confirms the exit");
        tap(x, y);
    }

    /**
     * One look at the strings per frame; true when the learner has played enough. A learner who
     * may err touches a wrong position once, on the way.
     */
    private boolean learnerStep(boolean mayErr) {
        if (practiceStrikesBefore < 0) practiceStrikesBefore = answers.strikes();
        practiceStrikes = answers.strikes() - practiceStrikesBefore;
        if (shows("bg_option.png")) return true;  // the song's end opened the dialog
        if (host.clock() < learnerReadyAt) return false;
        if (mayErr && practiceAttempts - wholeSongFrom >= PRACTICE_TIPS) return true;
        float[] tips = Engine.nativeVisiblePictures("spark_ipad1.png");
        if (tips == null || tips.length < 2) return false;
        float x = tips[tips.length - 2];
        float y = tips[tips.length - 1];
        ++practiceAttempts;
        if (mayErr && practiceAttempts - wholeSongFrom >= MISTAKE_AT && !mistakeMade) {
            mistakeMade = true;
            --practiceAttempts;  // the same tip again after the mistake
            int before = answers.strikes();
            float wrongY = y > options.frameHeight / 2f ? y - 180 : y + 180;
            host.note("user", "touches the wrong position");
            tap(x, wrongY);
            host.scheduleAfter(0.3, () -> mistakeSounded = answers.strikes() != before);
            learnerReadyAt = host.clock() + 0.6;
            return false;
        }
        boolean wheel = shows("spark_ipad.png") && shows("btn_skill_wheel.png");
        if (wheel) {
            float[] button = topmost("btn_skill_wheel.png");
            host.note("user", "holds the wheel-finger button and plays the tip");
            host.core().touchesBegin(1, button[0], button[1]);
            host.scheduleAfter(1.0 / 60, () -> host.core().touchesBegin(0, x, y));
            host.scheduleAfter(8.0 / 60, () -> host.core().touchesEnd(0, x, y));
            host.scheduleAfter(9.0 / 60, () -> host.core().touchesEnd(1, button[0], button[1]));
        } else {
            tap(x, y);
        }
        learnerReadyAt = host.clock() + 0.35;
        return false;
    }

    // What the learner waits for, from what the host knows.

    private String adPictureUrl() {
        String ads = answers.getSystemAds();
        Matcher m = Pattern.compile("\"img\"\\s*:\\s*\"([^\"]+)\"").matcher(ads);
        return m.find() && !options.review ? m.group(1) + "&size=400x" : null;
    }

    /** The first score page drawn in the viewer, or the viewer's note that there are none. */
    private boolean pagesShown() {
        if (shows("icon_note_without.png") || shows("icon_note_failed.png")) return true;
        String reply = answers.requests().replyFrom(
                options.server + "/song/pu?puId=" + song.puId);
        if (reply == null) return false;
        Matcher m = Pattern.compile("\"imgs\"\\s*:\\s*\\[\\s*\"([^\"]+)\"").matcher(reply);
        if (!m.find()) return true;
        String digest = md5(m.group(1).replace("\\/", "/"));
        return shows(digest + ".png") || shows(digest + ".jpg");
    }

    private static String md5(String text) {
        try {
            byte[] d = MessageDigest.getInstance("MD5").digest(text.getBytes(StandardCharsets.UTF_8));
            StringBuilder hex = new StringBuilder();
            for (byte b : d) hex.append(String.format("%02x", b & 0xff));
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
    }

    private static void pauseRealTime() {
        try {
            Thread.sleep(2);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    // The summary.

    List<Stage> stages() {
        return stages;
    }

    int practiceAttempts() {
        return practiceAttempts;
    }

    int practiceStrikes() {
        return practiceStrikes;
    }

    boolean mistakeMade() {
        return mistakeMade;
    }

    boolean mistakeSounded() {
        return mistakeSounded;
    }

    private static String fmt(double v) {
        return String.format(Locale.ROOT, "%.1f", v);
    }
}
