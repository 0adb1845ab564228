package com.vantorel.host;

import java.io.IOException;
import java.io.InputStream;
import java.net.HttpURLConnection;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/** What the tour did, in a few lines a person reads at the end of the run. */
final class TourSummary {
    private static final String[] SERVER_PATHS = {
        "/song/pu", "/attachment", "/pictures/", "/song/favorite", "/song/unfavorite"};

    private TourSummary() {}

    static List<String> lines(DemoTour tour, DesktopAnswers answers, DesktopOptions options) {
        List<String> out = new ArrayList<>();
        int reached = 0;
        for (DemoTour.Stage s : tour.stages()) reached += s.reachedAt >= 0 ? 1 : 0;
        out.add(String.format(Locale.ROOT, "stages reached: %d of %d", reached, tour.stages().size()));
        int number = 0;
        for (DemoTour.Stage s : tour.stages()) {
            ++number;
            out.add(s.reachedAt >= 0
                    ? String.format(Locale.ROOT, "  %02d %-22s at %8.3f s  %s", number, s.name,
                            s.reachedAt, s.file)
                    : String.format(Locale.ROOT, "  %02d %-22s NOT REACHED (%s)", number, s.name,
                            s.missed == null ? "not reached" : s.missed));
        }
        out.add("strikes played: " + answers.strikes());
        out.add(String.format(Locale.ROOT, "practice: %d tips completed of %d asked, %s",
                tour.practiceStrikes(), tour.practiceAttempts(),
                !tour.mistakeMade() ? "no mistake made"
                        : tour.mistakeSounded() ? "the mistake sounded (it should not)"
                                                : "1 mistake (nothing sounded)"));
        out.add("host requests:");
        for (String r : answers.requests().outcomes()) out.add("  " + r);
        String counts = serverCounts(options.server);
        if (counts != null) out.add("content server requests: " + counts);
        out.add("toasts: " + (answers.toasts().isEmpty() ? "none" : quoted(answers.toasts())));
        out.add("pages opened: " + (answers.pages().isEmpty() ? "none" : String.join(", ", answers.pages())));
        List<String> files = new ArrayList<>();
        for (DemoTour.Stage s : tour.stages()) {
            if (s.reachedAt >= 0 && Files.exists(Paths.get(s.file))) files.add(s.file);
        }
        if (options.wavPath != null) files.add(options.wavPath);
        if (options.tracePath != null) files.add(options.tracePath);
        out.add("files written: " + files.size());
        for (String f : files) out.add("  " + f);
        out.add(tour.failed() ? "tour: FAILED" : "tour: complete");
        return out;
    }

    private static String quoted(List<String> texts) {
        StringBuilder b = new StringBuilder();
        for (String t : texts) {
            if (b.length() > 0) b.append(", ");
            b.append('"').append(t).append('"');
        }
        return b.toString();
    }

    /** Our content server counts what it was asked; another server may not, then nothing. */
    private static String serverCounts(String server) {
        if (server.isEmpty()) return null;
        StringBuilder b = new StringBuilder();
        for (String path : SERVER_PATHS) {
            String count = get(server + "/control/count?path=" + path);
            if (count == null) return null;
            if (b.length() > 0) b.append(", ");
            b.append(path).append(' ').append(count.trim());
        }
        return b.toString();
    }

    private static String get(String url) {
        try {
            HttpURLConnection c = (HttpURLConnection) new URL(url).openConnection();
            c.setConnectTimeout(2000);
            c.setReadTimeout(2000);
            if (c.getResponseCode() != 200) return null;
            try (InputStream in = c.getInputStream()) {
                String body = new String(in.readNBytes(64), StandardCharsets.UTF_8).trim();
                return body.matches("\\d+") ? body : null;
            }
        } catch (IOException | IllegalArgumentException e) {
            return null;
        }
    }
}
