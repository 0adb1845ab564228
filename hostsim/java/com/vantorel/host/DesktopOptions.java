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

    String writablePath = "pipa-desktop-out/";
    String resourceRoot = "assets/";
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
    String tracePath = null;
    String wavPath = null;
    boolean printCalls = true;
    final List<Event> events = new ArrayList<>();

    static final String USAGE = String.join("\n",
            "usage: DesktopHost [options]",
            "  --writable DIR          the app's writable directory (default pipa-desktop-out/)",
            "  --assets DIR            asset root (default assets/)",
            "  --frame WxH             frame size in pixels (default 720x1280)",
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
            "  --trace FILE            every host call as one JSON object per line",
            "  --wav FILE              44.1 kHz 16-bit WAV of everything played",
            "  --quiet-calls           do not print host calls",
            "  --tap T:X,Y             a tap at clock time T, frame pixels from the top left",
            "  --swipe T:X1,Y1:X2,Y2   a touch moved over 0.2 s",
            "  --back T                the back key",
            "  --background T:D        the app goes to the background at T for D seconds",
            "  --song T:ID:ATTACHMENT:PUID:NAME[:FAVORITE[:COURSEID]]   the library chooses a song",
            "  --setting-end T         the host's settings page closes",
            "  --callback T:NAME       one of NativeHelper's callbacks without arguments",
            "  --snapshot T:FILE       write what the screen shows as a PNG");

    static DesktopOptions parse(String[] args) {
        DesktopOptions o = new DesktopOptions();
        for (int i = 0; i < args.length; ++i) {
            String flag = args[i];
            switch (flag) {
                case "--accelerated": o.accelerated = true; continue;
                case "--realtime": o.accelerated = false; continue;
                case "--quiet-calls": o.printCalls = false; continue;
                case "--help": case "-h": throw new IllegalArgumentException("");
                default: break;
            }
            if (i + 1 >= args.length) throw new IllegalArgumentException("missing value for " + flag);
            String v = args[++i];
            switch (flag) {
                case "--writable": o.writablePath = v.endsWith("/") ? v : v + "/"; break;
                case "--assets": o.resourceRoot = v.endsWith("/") ? v : v + "/"; break;
                case "--frame": {
                    String[] wh = v.split("x");
                    o.frameWidth = Integer.parseInt(wh[0]);
                    o.frameHeight = Integer.parseInt(wh[1]);
                    break;
                }
                case "--fps": o.fps = positive(flag, Double.parseDouble(v)); break;
                case "--seconds": o.seconds = Double.parseDouble(v); break;
                case "--tuning": o.tuning = Integer.parseInt(v); break;
                case "--novice": o.novice = Boolean.parseBoolean(v); break;
                case "--review": o.review = Boolean.parseBoolean(v); break;
                case "--user-id": o.userId = Integer.parseInt(v); break;
                case "--edge": o.edgeTB = Integer.parseInt(v); break;
                case "--strength": o.strength = Integer.parseInt(v); break;
                case "--timbre": o.timbre = Integer.parseInt(v); break;
                case "--ads": o.systemAds = v; break;
                case "--tips": o.configTips = v; break;
                case "--ad-tips": o.adTipsLoading = v; break;
                case "--nickname": o.nickname = v; break;
                case "--necessary-load": o.necessarySeconds = Double.parseDouble(v); break;
                case "--all-load": o.allSeconds = Double.parseDouble(v); break;
                case "--agreement-after": o.agreementSeconds = Double.parseDouble(v); break;
                case "--server": o.server = v; break;
                case "--trace": o.tracePath = v; break;
                case "--wav": o.wavPath = v; break;
                case "--tap": case "--swipe": case "--song": case "--snapshot": case "--callback":
                case "--background": {
                    int colon = v.indexOf(':');
                    if (colon < 0) throw new IllegalArgumentException(flag + " needs T:...");
                    double t = Double.parseDouble(v.substring(0, colon));
                    o.events.add(new Event(t, flag.substring(2), v.substring(colon + 1).split(":")));
                    break;
                }
                case "--back": o.events.add(new Event(Double.parseDouble(v), "back")); break;
                case "--setting-end":
                    o.events.add(new Event(Double.parseDouble(v), "callback", "onSettingEnd"));
                    break;
                default: throw new IllegalArgumentException("unknown option " + flag);
            }
        }
        return o;
    }

    private static double positive(String flag, double value) {
        if (!(value > 0)) throw new IllegalArgumentException(flag + " must be positive");
        return value;
    }
}
