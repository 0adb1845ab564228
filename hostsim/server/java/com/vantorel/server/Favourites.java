package com.vantorel.server;

import java.util.HashMap;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** Which songs each user has marked, kept for the server's lifetime. */
final class Favourites {
    private static final Pattern USER = Pattern.compile("\"userId\"\\s*:\\s*(-?\\d{1,18})");
    private static final Pattern SONG = Pattern.compile("\"songId\"\\s*:\\s*(-?\\d{1,18})");

    private final Map<Long, Set<Long>> byUser = new HashMap<>();

    /** Applies a {"userId","songId"} body; false when the body does not name both. */
    synchronized boolean apply(String body, boolean mark) {
        Long user = number(USER, body);
        Long song = number(SONG, body);
        if (user == null || song == null) return false;
        Set<Long> songs = byUser.computeIfAbsent(user, k -> new TreeSet<>());
        if (mark) {
            songs.add(song);
        } else {
            songs.remove(song);
        }
        return true;
    }

    synchronized String listJson(long user) {
        StringBuilder out = new StringBuilder("{\"errorCode\":0,\"songs\":[");
        Set<Long> songs = byUser.getOrDefault(user, Set.of());
        int i = 0;
        for (Long song : songs) {
            if (i++ > 0) out.append(',');
            out.append(song);
        }
        return out.append("]}").toString();
    }

    synchronized void clear() {
        byUser.clear();
    }

    private static Long number(Pattern pattern, String body) {
        Matcher m = pattern.matcher(body);
        return m.find() ? Long.valueOf(m.group(1)) : null;
    }
}
