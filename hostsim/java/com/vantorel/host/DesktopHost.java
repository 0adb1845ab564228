package com.vantorel.host;

import com.vantorel.jni.Host;
import com.vantorel.jni.HostBridge;
import com.vantorel.stage.Engine;
import java.io.File;
import java.io.IOException;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.PriorityQueue;
import java.util.concurrent.ConcurrentLinkedQueue;

/**
 * The desktop stand-in for the app's Java side. It loads libpipacore, owns the engine's main
 * thread and drives it the way Android's renderer thread would (one Engine.nativeFrame(dt) per
 * frame), answers the host methods, and calls every native callback on that same thread. It
 * prints, with the frame clock, the label texts as they change and the host calls the core made.
 */
public final class DesktopHost {
    private static final double TAP_SECONDS = 0.05;
    private static final double SWIPE_SECONDS = 0.2;

    /** A task for the engine thread at a frame-clock time; ties keep their order. */
    private static final class Timed implements Comparable<Timed> {
        final double time;
        final long order;
        final Runnable task;

        Timed(double time, long order, Runnable task) {
            this.time = time;
            this.order = order;
            this.task = task;
        }

        @Override
        public int compareTo(Timed other) {
            int byTime = Double.compare(time, other.time);
            return byTime != 0 ? byTime : Long.compare(order, other.order);
        }
    }

    private final DesktopOptions options;
    private final ConcurrentLinkedQueue<Runnable> posted = new ConcurrentLinkedQueue<>();
    private final PriorityQueue<Timed> timed = new PriorityQueue<>();
    private long timedOrder = 0;
    private volatile double clock = 0.0;
    private boolean inBackground = false;
    private boolean textsAvailable = true;
    private List<String> shownTexts = new ArrayList<>();
    private int exitCode = 0;
    private boolean engineDead = false;  // engine thread only
    private final List<String> snapshotsPending = new ArrayList<>();

    private final SongLibrary library;  // null: the host lists no songs
    private volatile boolean stopRequested = false;
    private final ToCore core = new ToCore(this);
    private CallTrace trace = null;  // null: nothing traced (a driven host)
    private long frame = 0;
    private static final double DOWNLOAD_WAIT_SECONDS = 20;
    private boolean downloadsSettled = true;
    private PlayWindow window = null;  // null: no window (headless)
    private Writer traceFile = null;

    DesktopHost(DesktopOptions options, SongLibrary library) {
        this.options = options;
        this.library = library;
    }

    /** The app closes itself (the host's appClose): the run ends after this frame. */
    void requestStop() {
        stopRequested = true;
    }

    public static void main(String[] args) {
        System.exit(run(args));
    }

    /** Runs the app for the configured time; returns the exit status (0 when all went well). */
    public static int run(String[] args) {
        DesktopOptions options;
        String program = programName(args);
        try {
            options = DesktopOptions.parse(args);
        } catch (DesktopOptions.HelpRequested e) {
            System.out.println(DesktopOptions.USAGE.replace("PROGRAM", program));
            return 0;
        } catch (IllegalArgumentException e) {
            System.err.println(program + ": " + e.getMessage() + " (try '" + program + " --help')");
            return 2;
        }
        SongLibrary library = null;
        if (options.libraryPath != null) {
            try {
                library = SongLibrary.read(Paths.get(options.libraryPath));
            } catch (IOException e) {
                System.err.println(program + ": cannot read the song library " + e.getMessage());
                return 2;
            }
        }
        if (options.librarySong != null) {
            if (library == null) library = new SongLibrary();
            library.addFirst(options.librarySong);
        }
        if (options.tour && options.tourSong == null
                && (library == null || library.songs().isEmpty())) {
            System.err.println(program + ": --tour needs --tour-song or a --library with a song");
            return 2;
        }
        if (!loadCore()) return 1;
        new File(options.writablePath).mkdirs();
        if (!options.server.isEmpty()) System.setProperty("pipa.content.server", options.server);

        DesktopHost host = new DesktopHost(options, library);
        if (options.window) {
            host.window = PlayWindow.open(host, options);
            if (host.window == null) return 2;
        }
        Thread engine = new Thread(host::runEngine, "engine-main");
        // Whatever ends the engine thread early fails the run with one line, never a stack trace.
        engine.setUncaughtExceptionHandler((thread, error) -> host.engineDied(error));
        engine.start();
        try {
            engine.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return 1;
        }
        return host.exitCode;
    }

    /** The name the user typed, for messages: --program when it comes first, else ours. */
    private static String programName(String[] args) {
        for (int i = 0; i + 1 < args.length; ++i) {
            if (args[i].equals("--program")) return args[i + 1];
        }
        return "DesktopHost";
    }

    private static boolean loadCore() {
        String path = System.getProperty("pipa.core.library");
        try {
            if (path != null && !path.isEmpty()) {
                System.load(path);
            } else {
                System.loadLibrary("pipacore");
            }
            return true;
        } catch (UnsatisfiedLinkError e) {
            System.err.println("DesktopHost: cannot load libpipacore: " + e.getMessage());
            return false;
        }
    }

    /** The songs the host's library page lists. */
    List<SongLibrary.Song> librarySongs() {
        return library == null ? List.of() : library.songs();
    }

    /** The host's calls into the core, traced. */
    ToCore core() {
        return core;
    }

    CallTrace trace() {
        return trace;
    }

    /** The number of the frame being run, from 1. */
    long frame() {
        return frame;
    }

    /** The frame clock: seconds of the frame being run. */
    double clock() {
        return clock;
    }

    /** Hands a task to the engine thread from any thread; it runs before the next frame. */
    void post(Runnable task) {
        posted.add(task);
    }

    /** Runs a task on the engine thread once the frame clock has advanced by the delay. */
    void scheduleAfter(double seconds, Runnable task) {
        scheduleAt(clock + seconds, task);
    }

    void scheduleAt(double time, Runnable task) {
        timed.add(new Timed(time, timedOrder++, task));
    }

    /** One line of what a person would watch, stamped with the frame clock. */
    void note(String who, String what) {
        if (options.quiet) return;
        System.out.printf(Locale.ROOT, "[%8.3f] %-6s %s%n", clock, who, what);
    }

    private void runEngine() {
        Host previous = HostBridge.getHost();
        Writer trace = null;
        WavWriter wav = null;
        LiveSound live = null;
        try {
            if (options.tracePath != null) {
                trace = Files.newBufferedWriter(Paths.get(options.tracePath), StandardCharsets.UTF_8);
                traceFile = trace;
            }
            if (options.wavPath != null) wav = new WavWriter(options.wavPath, PluckSynth.RATE);
            if (window != null) live = LiveSound.open(options.program);
            DesktopAnswers answers = new DesktopAnswers(options, this,
                    new SamplePlayer(SoundSink.both(wav, live)));
            if (window != null) window.attach(answers, live);
            if (live != null) note("sound", "on the speakers through " + live.device());
            Host traced = CallTrace.wrap(answers, this, trace, options.printCalls, options.traceSkip);
            this.trace = CallTrace.of(traced);
            HostBridge.setHost(traced);
            for (DesktopOptions.Event event : options.events) scheduleEvent(event);
            DemoTour tour = null;
            if (options.tour) {
                SongLibrary.Song song = options.tourSong != null ? options.tourSong : library.songs().get(0);
                tour = new DemoTour(this, answers, options, song);
                if (options.manifestPath != null) nameInManifest(tour);
            }
            loop(answers, tour);
            if (tour != null) {
                tour.ended();
                finishTour(tour, answers);
            }
            for (String path : snapshotsPending) {
                note("engine", "snapshot " + path + ": not written (the run ended before its time)");
                exitCode = 1;
            }
            String counts = CallTrace.of(traced).counts();
            if (tour == null && !counts.isEmpty()) {
                note("host", "calls counted, not printed: " + counts);
            }
        } catch (UnsatisfiedLinkError e) {
            System.err.println("DesktopHost: the core lacks an entry point: " + e.getMessage());
            exitCode = 1;
        } catch (IOException | RuntimeException e) {
            System.err.println("DesktopHost: " + e);
            exitCode = 1;
        } catch (Throwable e) {  // an Error, OutOfMemoryError among them: the engine is gone
            engineDied(e);
        } finally {
            HostBridge.setHost(previous);
            closeQuietly(trace);
            closeQuietly(wav);
            closeQuietly(live);
            if (window != null) window.close();
        }
        String latency = live != null ? live.summary() : null;
        if (latency != null && !options.quiet) System.out.println(options.program + ": " + latency);
    }

    /** The engine thread ended by an error: the run failed, whatever it did before. */
    private void engineDied(Throwable error) {
        exitCode = 1;
        stopRequested = true;
        if (engineDead) return;  // said once
        engineDead = true;
        try {
            System.err.println(options.program + ": the engine thread ended at "
                    + String.format(Locale.ROOT, "%.3f", clock) + " s: " + error);
        } catch (Throwable ignored) {
            // nothing more can be said; the status still tells
        }
    }

    /**
     * The tour's snapshots are named in the manifest before any is written, so that even an
     * interrupted run leaves only files it named.
     */
    private void nameInManifest(DemoTour tour) throws IOException {
        List<String> names = new ArrayList<>();
        for (DemoTour.Stage s : tour.stages()) {
            names.add(Paths.get(s.file).getFileName().toString());
        }
        Files.write(Paths.get(options.manifestPath), names, StandardCharsets.UTF_8,
                java.nio.file.StandardOpenOption.CREATE, java.nio.file.StandardOpenOption.APPEND);
    }

    private void finishTour(DemoTour tour, DesktopAnswers answers) throws IOException {
        java.util.List<String> lines = TourSummary.lines(tour, answers, options);
        String counts = trace == null ? "" : trace.counts();
        if (!counts.isEmpty()) lines.add(lines.size() - 1, "calls counted, not printed: " + counts);
        System.out.println("summary:");
        for (String line : lines) System.out.println("  " + line);
        if (options.summaryPath != null) {
            Files.write(Paths.get(options.summaryPath), lines, StandardCharsets.UTF_8);
        }
        if (tour.failed() && exitCode == 0) exitCode = 1;
    }

    private void loop(DesktopAnswers answers, DemoTour tour) {
        double dt = 1.0 / options.fps;
        long frames = Math.round(options.seconds * options.fps);
        note("engine", String.format(Locale.ROOT, "start %dx%d, %.0f fps, %s clock, %.1f s",
                options.frameWidth, options.frameHeight, options.fps,
                options.accelerated ? "accelerated" : "real-time", options.seconds));
        if (!options.server.isEmpty()) Engine.nativeSetContentServer(options.server);
        // However long a frame takes to compute, two back keys a frame apart are a double press.
        Engine.nativeSetWallClockFollowsFrames(options.accelerated);
        Engine.nativeInit(options.frameWidth, options.frameHeight, options.writablePath,
                options.resourceRoot);
        // The reading applies from the next song read, so it is chosen before any is.
        if (options.asPerformed) core.performedReading(true);
        long started = System.nanoTime();
        for (long f = 0; f < frames; ++f) {
            frame = f + 1;
            clock = f * dt;
            if (options.accelerated) awaitTransfers(answers);
            runDueTasks();
            if (!inBackground) {
                Engine.nativeFrame((float) dt);
                reportTexts();
            }
            boolean touring = tour != null && !stopRequested && tour.afterFrame();
            answers.renderSound(clock + dt);
            if (window != null) {
                window.afterFrame();
                flushTrace();
            }
            if (stopRequested || (tour != null && !touring)) break;
            if (!options.accelerated) sleepUntil(started, clock + dt);
        }
        if (tour != null) {
            // Closing the app ends the frames; the tour still sees that it closed.
            for (int look = 0; look < 3 && stopRequested && tour.afterFrame(); ++look) {
                continue;
            }
        }
        clock += dt;
        Engine.nativeShutdown();
        note("engine", "stop");
    }

    /**
     * With a clock that does not sleep, every answer reaches the core at a fixed frame whatever the
     * network's speed, so that two runs make the same calls. A download that outlasts the wait is
     * not waited for again until none is left, so a server that never answers slows the run once.
     */
    private void awaitTransfers(DesktopAnswers answers) {
        answers.requests().awaitAnswers();
        downloadsSettled = Engine.nativeAwaitTransfers(downloadsSettled ? DOWNLOAD_WAIT_SECONDS : 0);
    }

    /** For a driver that runs the frames itself. */
    void setClock(double seconds) {
        clock = seconds;
    }

    void runDueTasks() {
        for (Runnable task; (task = posted.poll()) != null;) runSafely(task);
        while (!timed.isEmpty() && timed.peek().time <= clock + 1e-9) runSafely(timed.poll().task);
    }

    /** A task that fails ends the run: what was asked for did not happen. */
    private void runSafely(Runnable task) {
        try {
            task.run();
        } catch (UnsatisfiedLinkError e) {
            failRun("the core lacks " + e.getMessage());
        } catch (RuntimeException e) {
            failRun(e.getMessage() != null ? e.getMessage() : e.toString());
        }
    }

    private void failRun(String why) {
        note("host", "failed: " + why);
        System.err.println(options.program + ": at " + String.format(Locale.ROOT, "%.3f", clock)
                + " s: " + why);
        exitCode = 2;
        stopRequested = true;
    }

    private void reportTexts() {
        if (!textsAvailable) return;
        String[] texts;
        try {
            texts = Engine.nativeVisibleTexts();
        } catch (UnsatisfiedLinkError e) {
            textsAvailable = false;  // an engine without labels yet
            return;
        }
        List<String> now = texts == null ? new ArrayList<>() : Arrays.asList(texts);
        List<String> coarse = milestones(now);
        if (coarse.equals(shownTexts)) return;
        shownTexts = coarse;
        StringBuilder line = new StringBuilder();
        for (String text : now) {
            if (line.length() > 0) line.append(" | ");
            line.append('"').append(text).append('"');
        }
        note("screen", line.length() == 0 ? "(no text)" : line.toString());
    }

    private static final java.util.regex.Pattern PERCENT = java.util.regex.Pattern.compile("(\\d{1,3})%");

    /**
     * The texts as a person notes them: a progress percentage counts only when it passes a
     * quarter, so loading is a few lines, not one a frame.
     */
    private static List<String> milestones(List<String> texts) {
        List<String> out = new ArrayList<>(texts.size());
        for (String text : texts) {
            java.util.regex.Matcher m = PERCENT.matcher(text);
            StringBuffer coarse = new StringBuffer();
            while (m.find()) {
                int value = Integer.parseInt(m.group(1));
                m.appendReplacement(coarse, (value >= 100 ? 100 : value / 25 * 25) + "%");
            }
            m.appendTail(coarse);
            out.add(coarse.toString());
        }
        return out;
    }

    private void scheduleEvent(DesktopOptions.Event e) {
        switch (e.kind) {
            case "tap": {
                float[] p = DesktopOptions.point(e.args[0]);
                scheduleAt(e.time, () -> {
                    note("user", "touches " + e.args[0]);
                    core.touchesBegin(0, p[0], p[1]);
                });
                scheduleAt(e.time + TAP_SECONDS, () -> core.touchesEnd(0, p[0], p[1]));
                break;
            }
            case "swipe": {
                float[] from = DesktopOptions.point(e.args[0]);
                float[] to = DesktopOptions.point(e.args[1]);
                scheduleAt(e.time, () -> {
                    note("user", "swipes " + e.args[0] + " -> " + e.args[1]);
                    core.touchesBegin(0, from[0], from[1]);
                });
                int steps = Math.max(1, (int) Math.round(SWIPE_SECONDS * options.fps));
                for (int i = 1; i <= steps; ++i) {
                    float f = (float) i / steps;
                    float x = from[0] + (to[0] - from[0]) * f;
                    float y = from[1] + (to[1] - from[1]) * f;
                    scheduleAt(e.time + SWIPE_SECONDS * f, () -> core.touchesMove(0, x, y));
                }
                scheduleAt(e.time + SWIPE_SECONDS + 1e-6,
                        () -> core.touchesEnd(0, to[0], to[1]));
                break;
            }
            case "back":
                scheduleAt(e.time, () -> {
                    note("user", "presses back");
                    core.keyBack();
                });
                break;
            case "background": {
                double seconds = Double.parseDouble(e.args[0]);
                scheduleAt(e.time, () -> {
                    note("app", "goes to the background");
                    inBackground = true;
                    core.onPause();
                });
                scheduleAt(e.time + seconds, () -> {
                    note("app", "comes back to the foreground");
                    inBackground = false;
                    core.onResume();
                });
                break;
            }
            case "song": {
                SongLibrary.Song song = SongLibrary.Song.parse(e.args[0]);
                scheduleAt(e.time, () -> SongLibrary.choose(this, song));
                break;
            }
            case "callback":
                scheduleAt(e.time, () -> {
                    note("host", "calls NativeHelper." + e.args[0] + "()");
                    try {
                        core.callback(e.args[0]);
                    } catch (NoSuchMethodException ex) {
                        throw new IllegalArgumentException("--callback: NativeHelper has no callback "
                                + e.args[0] + "() without arguments");
                    } catch (ReflectiveOperationException ex) {
                        throw new IllegalStateException("--callback " + e.args[0] + ": " + ex.getCause());
                    }
                });
                break;
            case "snapshot":
                // A picture asked for and not made fails the run.
                snapshotsPending.add(e.args[0]);
                scheduleAt(e.time, () -> {
                    snapshotsPending.remove(e.args[0]);
                    boolean written = Engine.nativeSnapshot(e.args[0]);
                    note("engine", "snapshot " + e.args[0] + ": " + (written ? "written" : "not written"));
                    if (!written) exitCode = 1;
                });
                break;
            default: throw new IllegalArgumentException("unknown event " + e.kind);
        }
    }

    /** A live run's trace is read while it grows. */
    private void flushTrace() {
        if (traceFile == null) return;
        try {
            traceFile.flush();
        } catch (IOException e) {
            System.err.println("trace: " + e.getMessage());
        }
    }

    private static void sleepUntil(long startedNanos, double seconds) {
        long wait = startedNanos + (long) (seconds * 1e9) - System.nanoTime();
        if (wait <= 0) return;
        try {
            Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void closeQuietly(java.io.Closeable c) {
        if (c == null) return;
        try {
            c.close();
        } catch (IOException e) {
            System.err.println("DesktopHost: " + e.getMessage());
        }
    }
}
