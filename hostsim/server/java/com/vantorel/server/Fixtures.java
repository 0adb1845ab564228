package com.vantorel.server;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.regex.Pattern;

/**
 * The server's content: examples/server/ holds pu/ID.json (score pages; "{base}" stands for the
 * server's own address), attachments/ID.EXT or ID_SIZE.EXT (score files) and pictures/NAME.
 */
final class Fixtures {
    private static final Pattern PLAIN_ID = Pattern.compile("[A-Za-z0-9_-]{1,64}");
    private static final Pattern PLAIN_NAME = Pattern.compile("[A-Za-z0-9_.-]{1,128}");

    private final Path root;

    Fixtures(Path root) {
        this.root = root;
    }

    /** The score-pages record for the id, or null. */
    String scorePages(String puId, String base) throws IOException {
        if (puId == null || !PLAIN_ID.matcher(puId).matches()) return null;
        Path file = root.resolve("pu").resolve(puId + ".json");
        if (!Files.isRegularFile(file)) return null;
        return Files.readString(file).replace("{base}", base);
    }

    /** The attachment's bytes: the sized variant when there is one, else the plain one; or null. */
    byte[] attachment(String id, String size) throws IOException {
        if (id == null || !PLAIN_ID.matcher(id).matches()) return null;
        if (size != null && PLAIN_ID.matcher(size).matches()) {
            byte[] sized = firstWithStem(root.resolve("attachments"), id + "_" + size);
            if (sized != null) return sized;
        }
        return firstWithStem(root.resolve("attachments"), id);
    }

    byte[] picture(String name) throws IOException {
        if (name == null || !PLAIN_NAME.matcher(name).matches() || name.startsWith(".")) return null;
        Path file = root.resolve("pictures").resolve(name);
        return Files.isRegularFile(file) ? Files.readAllBytes(file) : null;
    }

    /** A real JPEG, for the fault that sends one where a score was asked for. */
    byte[] jpeg() throws IOException {
        byte[] page = picture("page1.jpg");
        return page != null ? page : new byte[] {(byte) 0xFF, (byte) 0xD8, (byte) 0xFF, (byte) 0xD9};
    }

    private static byte[] firstWithStem(Path dir, String stem) throws IOException {
        if (!Files.isDirectory(dir)) return null;
        try (DirectoryStream<Path> files = Files.newDirectoryStream(dir, stem + ".*")) {
            for (Path file : files) {
                if (Files.isRegularFile(file)) return Files.readAllBytes(file);
            }
        }
        return null;
    }
}
