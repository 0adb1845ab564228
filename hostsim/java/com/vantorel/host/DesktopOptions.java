package com.vantorel.host;

import java.util.ArrayList;
import java.util.List;

/** The desktop host's command-line options, with their defaults. */
final class DesktopOptions {
    /** Something the host does at a frame-clock time, as a person or the system would. */
    static final class Event {
        final double time;
        final String kind;
        final String[] args;

        Event(double time, String kind, String... args) {
            this.time = time;
            this.kind = kind;
            this.args = args;
        }
    }

    String writablePath = folder("pipa-desktop-out");
    String resourceRoot = folder("assets");
    int frameWidth = 720;
    int frameHeight = 1280;
    double fps = 60.0;
    boolean accelerated = System.getenv("DISPLAY") == null;  // headless: no sleeping
    double seconds = 6.0;
    int tuning = 0;
    boolean novice = false;
    boolean review = false;
    int userId = -1;
    int edgeTB = 0;
    int strength = 0;
    int timbre = 0;
    String systemAds = "";
    String configTips = "";
    String adTipsLoading = "";
    String nickname = "";
    double necessarySeconds = 1.0;
    double allSeconds = 3.0;
    double agreementSeconds = 1.0;
    String server = "";
    double requestTimeout = 30.0;  // seconds for a whole host request
    String tracePath = null;
    String wavPath = null;
    boolean printCalls = true;
    boolean quiet = false;
    float rate = 0;              // 0: not set
    int loop = -2;               // -2: not set
    float[] trainer = null;      // start, step, target  // nothing on stdout: a tool whose output is a file
    String program = "DesktopHost";
    boolean tour = false;
    boolean window = false;
    boolean asPerformed = false;  // songs read as performed (NativeHelper.setPerformedReading)
    String libraryPath = null;
    SongLibrary.Song tourSong = null;
    SongLibrary.Song librarySong = null;
    String outDir = "";
    String summaryPath = null;
    String manifestPath = null;  // null: the files written are named nowhere
    java.util.Set<String> traceSkip = java.util.Set.of();
    final List<Event> events = new ArrayList<>();

    static final String USAGE = String.join("\n",
            "usage: PROGRAM [options]",
            "  --writable DIR          the app's writable directory (default pipa-desktop-out/)",
            "  --assets DIR            asset root (default assets/)",
            "  --frame-size WxH        frame size in pixels (default 720x1280); --frame is the same",
            "  --fps N                 frame rate (default 60)",
            "  --accelerated | --realtime   frame clock without / with sleeping",
            "                          (default: accelerated when there is no display)",
            "  --seconds S             run length on the frame clock (default 6)",
            "  --tuning N --novice B --review B --user-id N --edge N --strength N --timbre N",
            "                          the host's settings and user (defaults 0 false false -1 0 0 0)",
            "  --ads TEXT --tips TEXT --ad-tips TEXT --nickname TEXT   host texts (default empty)",
            "  --necessary-load S --all-load S   sample loading times (default 1 and 3)",
            "  --agreement-after S     the user accepts the privacy agreement S after it is shown (1)",
            "  --server URL            content server base URL (Java property pipa.content.server)",
            "  --request-timeout S     a host request that has not ended after S seconds, its",
            "                          body included, fails (default 30)",
            "  --trace FILE            every call between host and core, one JSON object per line",
            "  --trace-skip M1,M2      leave these methods out of the trace (e.g. setSoundVolume)",
            "  --wav FILE              44.1 kHz 16-bit WAV of everything played",
            "  --quiet-calls           do not print host calls",
            "  --quiet                 print nothing of the run on stdout",
            "  --tap T:X,Y             a tap at clock time T, frame pixels from the top left",
            "  --swipe T:X1,Y1:X2,Y2   a touch moved over 0.2 s",
            "  --back T                the back key",
            "  --background T:D        the app goes to the background at T for D seconds",
            "  --song T:ID:ATTACHMENT:PUID:NAME[:FAVORITE[:COURSEID]]   the library chooses a song",
            "  --setting-end T         the host's settings page closes",
            "  --callback T:NAME       one of NativeHelper's callbacks without arguments",
            "  --snapshot T:FILE       write what the screen shows as a PNG",
            "  --library FILE          the host's song library (tab-separated songId, attachment,",
            "                          puId, name, favorite, courseId per line)",
            "  --tour                  a learner takes the whole road: home, library, a song, its",
            "                          pages, the demonstration, full view, favourite, practice,",
            "                          the exit dialog and closing the app; --seconds is its limit",
            "  --tour-song SONG        the song the learner chooses (default: the library's first)",
            "  --library-song SONG     one more song, listed first by the library",
            "  --out DIR               where the tour's numbered snapshots go",
            "  --summary FILE          the tour's summary also as a file",
            "  --manifest FILE         the tour's snapshots are added to FILE, one name a line,",
            "                          before they are written",
            "  --window                show the frames in a window where the mouse is the finger,",
            "                          with the sound on the speakers (pipa play)",
            "  --rate R                the host sets the playing rate (0.25 to 1.5) once a song plays",
            "  --loop P                ... and plays its passage P on a loop (-1: the whole song)",
            "  --trainer S:STEP:T      ... and the speed trainer of practice",
            "  --as-performed          the host chooses the performed reading before any song is",
            "                          chosen: repeats played out, jumps and every tempo mark followed",
            "Each option is given once; the scripted events (--tap, --swipe, --back, --background,",
            "--song, --setting-end, --callback, --snapshot) as often as they happen.");

    /**
     * The options of a tool that runs the host come first, each replacing an earlier one (the
     * runner's defaults, then the tool's), up to {@link #USER_OPTIONS}; those after it, or all
     * of them without it, are the user's: each replaces the tool's, and one given twice is refused.
     */
    static DesktopOptions parse(String[] args) {
        DesktopOptions o = new DesktopOptions();
        boolean byUser = !java.util.Arrays.asList(args).contains(USER_OPTIONS);
        java.util.Map<String, String> givenByUser = new java.util.HashMap<>();
        for (int i = 0; i < args.length; ++i) {
            String flag = args[i];
            switch (flag) {
                case "--accelerated": o.accelerated = true; continue;
                case "--realtime": o.accelerated = false; continue;
                case "--quiet-calls": o.printCalls = false; continue;
                case "--quiet": o.quiet = true; continue;
                case "--tour": o.tour = true; continue;
                case "--window": o.window = true; continue;
                case "--as-performed": o.asPerformed = true; continue;
                case "--help": case "-h": throw new HelpRequested();
                default: break;
            }
            if (flag.equals(USER_OPTIONS)) {
                if (byUser) throw new IllegalArgumentException(USER_OPTIONS + " is given twice; give it once");
                byUser = true;
                continue;
            }
            if (!flag.startsWith("--") || !KNOWN.contains(flag)) {
                throw new IllegalArgumentException("unknown option " + flag);
            }
            if (byUser && !REPEATED.contains(flag)) {
                String option = flag.equals("--frame") ? "--frame-size" : flag;
                String earlier = givenByUser.putIfAbsent(option, flag);
                if (earlier != null) {
                    throw new IllegalArgumentException(earlier.equals(flag)
                            ? flag + " is given twice; give it once"
                            : earlier + " and " + flag + " are one option; give it once");
                }
            }
            if (i + 1 >= args.length) throw new IllegalArgumentException("missing value for " + flag);
            String v = args[++i];
            try {
                o.set(flag, v);
            } catch (NumberFormatException | ArrayIndexOutOfBoundsException e) {
                throw new IllegalArgumentException("bad value for " + flag + ": \"" + v + "\"");
            }
        }
        return o;
    }

    /** Where a tool's own options end and its user's begin. */
    static final String USER_OPTIONS = "--user-options";

    /** The scripted events: each one given is one more event. */
    private static final java.util.Set<String> REPEATED = java.util.Set.of("--tap", "--swipe",
            "--back", "--background", "--song", "--setting-end", "--callback", "--snapshot");

    /** --help or -h: the caller prints the usage and succeeds. */
    static final class HelpRequested extends IllegalArgumentException {
        private static final long serialVersionUID = 1L;

        HelpRequested() {
            super("help");
        }
    }

    private static final java.util.Set<String> KNOWN = java.util.Set.of("--program", "--writable",
            "--assets", "--frame", "--frame-size", "--fps", "--seconds", "--tuning", "--novice", "--review",
            "--user-id", "--edge", "--strength", "--timbre", "--ads", "--tips", "--ad-tips",
            "--nickname", "--necessary-load", "--all-load", "--agreement-after", "--server",
            "--trace", "--wav", "--tap", "--swipe", "--song", "--snapshot", "--callback",
            "--background", "--back", "--setting-end", "--library", "--tour-song", "--library-song", "--out",
            "--summary", "--manifest", "--request-timeout", "--trace-skip", "--rate", "--loop", "--trainer");

    private void set(String flag, String v) {
        switch (flag) {
            case "--program": program = v; break;
            case "--writable": writablePath = folder(v); break;
            case "--assets": resourceRoot = folder(v); break;
            case "--frame":
            case "--frame-size": {
                String[] wh = v.split("x", -1);
                if (wh.length != 2) throw new NumberFormatException(v);
                frameWidth = Integer.parseInt(wh[0]);
                frameHeight = Integer.parseInt(wh[1]);
                if (frameWidth < 16 || frameHeight < 16 || frameWidth > 8192 || frameHeight > 8192) {
                    throw new IllegalArgumentException("bad value for " + flag + ": \"" + v
                            + "\" (each side 16 to 8192 pixels)");
                }
                break;
            }
            case "--fps": fps = positive(flag, Double.parseDouble(v)); break;
            case "--seconds": seconds = positive(flag, Double.parseDouble(v)); break;
            case "--tuning": tuning = Integer.parseInt(v); break;
            case "--novice": novice = bool(flag, v); break;
            case "--review": review = bool(flag, v); break;
            case "--user-id": userId = Integer.parseInt(v); break;
            case "--edge": edgeTB = Integer.parseInt(v); break;
            case "--strength": strength = Integer.parseInt(v); break;
            case "--timbre": timbre = Integer.parseInt(v); break;
            case "--ads": systemAds = v; break;
            case "--tips": configTips = v; break;
            case "--ad-tips": adTipsLoading = v; break;
            case "--nickname": nickname = v; break;
            case "--necessary-load": necessarySeconds = Double.parseDouble(v); break;
            case "--all-load": allSeconds = Double.parseDouble(v); break;
            case "--agreement-after": agreementSeconds = Double.parseDouble(v); break;
            case "--server": server = v; break;
            case "--request-timeout":
                requestTimeout = positive(flag, Double.parseDouble(v));
                if (requestTimeout > 86400) throw new NumberFormatException(v);
                break;
            case "--trace": tracePath = v; break;
            case "--wav": wavPath = v; break;
            case "--library": libraryPath = v; break;
            case "--tour-song": tourSong = SongLibrary.Song.parse(v); break;
            case "--library-song": librarySong = SongLibrary.Song.parse(v); break;
            case "--out": outDir = v.endsWith("/") ? v : v + "/"; break;
            case "--summary": summaryPath = v; break;
            case "--manifest": manifestPath = v; break;
            case "--rate": rate = (float) rateValue(flag, v); break;
            case "--loop": loop = Integer.parseInt(v); if (loop < -1) throw new NumberFormatException(v); break;
            case "--trainer": {
                String[] t = v.split(":", -1);
                if (t.length != 3) throw new NumberFormatException(v);
                trainer = new float[] {(float) rateValue(flag, t[0]), Float.parseFloat(t[1]),
                    (float) rateValue(flag, t[2])};
                if (!(trainer[1] > 0)) throw new NumberFormatException(v);
                break;
            }
            case "--trace-skip": traceSkip = new java.util.HashSet<>(java.util.Arrays.asList(v.split(","))); break;
            case "--back": events.add(new Event(time(v), "back")); break;
            case "--setting-end": events.add(new Event(time(v), "callback", "onSettingEnd")); break;
            default: addEvent(flag, v); break;
        }
    }

    /** T:ARGS of a scripted event, checked now so that a bad one never starts the run. */
    private void addEvent(String flag, String v) {
        int colon = v.indexOf(':');
        if (colon < 0) throw new IllegalArgumentException(flag + " needs T:... (got \"" + v + "\")");
        double t = time(v.substring(0, colon));
        String rest = v.substring(colon + 1);
        String kind = flag.substring(2);
        String[] parts = kind.equals("song") ? new String[] {rest} : rest.split(":", -1);
        switch (kind) {
            case "tap": point(parts[0]); break;
            case "swipe": point(parts[0]); point(parts[1]); break;
            case "background": positive(flag, Double.parseDouble(parts[0])); break;
            case "song": SongLibrary.Song.parse(rest); break;
            case "snapshot": case "callback":
                if (rest.isEmpty()) throw new NumberFormatException(v);
                parts = new String[] {rest};
                break;
            default: throw new IllegalArgumentException("unknown option " + flag);
        }
        events.add(new Event(t, kind, parts));
    }

    /** A folder as the platform hands it to the engine: absolute, ending with a separator. */
    static String folder(String path) {
        String absolute = java.nio.file.Paths.get(path).toAbsolutePath().normalize().toString();
        return absolute.endsWith("/") ? absolute : absolute + "/";
    }

    static float[] point(String xy) {
        String[] p = xy.split(",", -1);
        if (p.length != 2) throw new NumberFormatException(xy);
        return new float[] {Float.parseFloat(p[0]), Float.parseFloat(p[1])};
    }

    private static double time(String text) {
        double t = Double.parseDouble(text);
        if (!(t >= 0) || Double.isInfinite(t)) throw new NumberFormatException(text);
        return t;
    }

    private static double rateValue(String flag, String v) {
        double rate = Double.parseDouble(v);
        if (!(rate >= 0.25 && rate <= 1.5)) {
            throw new IllegalArgumentException("bad value for " + flag + ": \"" + v + "\" (rates 0.25 to 1.5)");
        }
        return rate;
    }

    private static boolean bool(String flag, String v) {
        if (v.equals("true") || v.equals("1")) return true;
        if (v.equals("false") || v.equals("0")) return false;
        throw new IllegalArgumentException("bad value for " + flag + ": \"" + v + "\" (true or false)");
    }

    private static double positive(String flag, double value) {
        if (!(value > 0)) throw new IllegalArgumentException(flag + " must be positive");
        return value;
    }
}
