package com.vantorel.host;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The host's song library page: the songs it lists and the choice it hands to the core, with the
 * arguments in the order the app's library sends them.
 */
final class SongLibrary {
    /** One song as the library lists it. */
    static final class Song {
        final long songId;
        final String attachment;
        final long puId;
        final String name;
        final int favorite;
        final long courseId;

        Song(long songId, String attachment, long puId, String name, int favorite, long courseId) {
            this.songId = songId;
            this.attachment = attachment;
            this.puId = puId;
            this.name = name;
            this.favorite = favorite;
            this.courseId = courseId;
        }

        /** ID:ATTACHMENT:PUID:NAME[:FAVORITE[:COURSEID]], as --song and --tour-song write it. */
        static Song parse(String text) {
            String[] a = text.split(":", -1);
            if (a.length < 4 || a.length > 6) {
                throw new IllegalArgumentException(
                        "bad song \"" + text + "\" (ID:ATTACHMENT:PUID:NAME[:FAVORITE[:COURSEID]])");
            }
            return of(a, text);
        }

        /** From its fields in the order above; `text` names them in a message. */
        static Song of(String[] a, String text) {
            return new Song(number(a[0], text), a[1], number(a[2], text), a[3],
                    a.length > 4 ? (int) number(a[4], text) : 0, a.length > 5 ? number(a[5], text) : 0);
        }

        private static long number(String field, String text) {
            try {
                return Long.parseLong(field);
            } catch (NumberFormatException e) {
                throw new IllegalArgumentException("bad number \"" + field + "\" in song \"" + text + "\"");
            }
        }
    }

    private final List<Song> songs = new ArrayList<>();

    /**
     * Reads a listing: '#' starts a comment line, every other line is tab-separated songId,
     * attachment, puId, name, favorite, courseId.
     */
    static SongLibrary read(Path listing) throws IOException {
        SongLibrary library = new SongLibrary();
        int lineNumber = 0;
        for (String line : Files.readAllLines(listing, StandardCharsets.UTF_8)) {
            ++lineNumber;
            if (line.isBlank() || line.startsWith("#")) continue;
            String[] f = line.split("\t", -1);
            if (f.length != 6) {
                throw new IOException(listing + ":" + lineNumber + ": expected 6 tab-separated fields");
            }
            try {
                library.add(Song.of(f, line));
            } catch (IllegalArgumentException e) {
                throw new IOException(listing + ":" + lineNumber + ": " + e.getMessage());
            }
        }
        return library;
    }

    void add(Song song) {
        songs.add(song);
    }

    /** A song placed first, as the one the learner looks for. */
    void addFirst(Song song) {
        songs.add(0, song);
    }

    List<Song> songs() {
        return Collections.unmodifiableList(songs);
    }

    /** The learner taps a song: the library tells the core. */
    static void choose(DesktopHost host, Song s) {
        host.note("host", "song library selects " + s.songId + " \"" + s.name + "\"");
        host.core().songLibSelected(s);
    }
}
