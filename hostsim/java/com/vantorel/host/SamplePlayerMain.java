package com.vantorel.host;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

/**
 * Renders a script of sample-player calls to a WAV file, so the player can be measured on its
 * own. One call per line, with its clock time first:
 *
 * <pre>
 *   0.0 play SAMPLE FACTOR GAIN WHEEL    (ids are given from 1 up, in order of play lines)
 *   0.5 pitch ID FACTOR | volume ID VOLUME | stop ID | pause | resume
 *   2.0 end
 * </pre>
 *
 * Usage: SamplePlayerMain OUT.wav SCRIPT_FILE (or "-" for standard input).
 */
public final class SamplePlayerMain {
    private SamplePlayerMain() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 2) {
            System.err.println("usage: SamplePlayerMain OUT.wav SCRIPT_FILE|-");
            System.exit(2);
        }
        String script = args[1].equals("-")
                ? new String(System.in.readAllBytes(), StandardCharsets.UTF_8)
                : Files.readString(Paths.get(args[1]));
        render(script, args[0]);
    }

    /** Renders the script into the WAV file; returns the number of sounds played. */
    public static int render(String script, String wavPath) throws IOException {
        int played = 0;
        try (WavWriter out = new WavWriter(wavPath, PluckSynth.RATE)) {
            SamplePlayer player = new SamplePlayer(out);
            double end = 0;
            for (String raw : script.split("\n")) {
                String line = raw.trim();
                if (line.isEmpty() || line.startsWith("#")) continue;
                String[] f = line.split("\\s+");
                double time = Double.parseDouble(f[0]);
                player.renderUntil(time);
                end = Math.max(end, time);
                switch (f[1]) {
                    case "play":
                        player.play(Integer.parseInt(f[2]), Float.parseFloat(f[3]),
                                Float.parseFloat(f[4]), Boolean.parseBoolean(f[5]));
                        ++played;
                        break;
                    case "pitch": player.setPitch(Integer.parseInt(f[2]), Float.parseFloat(f[3])); break;
                    case "volume": player.setVolume(Integer.parseInt(f[2]), Float.parseFloat(f[3])); break;
                    case "stop": player.stop(Integer.parseInt(f[2])); break;
                    case "pause": player.pauseAll(); break;
                    case "resume": player.resumeAll(); break;
                    case "end": break;
                    default: throw new IllegalArgumentException("unknown player call: " + line);
                }
            }
            player.renderUntil(end);
        }
        return played;
    }
}
