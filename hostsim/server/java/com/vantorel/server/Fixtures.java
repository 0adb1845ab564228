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
    private final java.util.Map<String, Path> extraAttachments = new java.util.HashMap<>();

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

    /** Serves a file outside the root as an attachment; false for a bad id or unreadable file. */
    boolean addAttachment(String id, Path file) {
        if (!PLAIN_ID.matcher(id).matches() || !Files.isRegularFile(file) || !Files.isReadable(file)) {
            return false;
        }
        extraAttachments.put(id, file);
        return true;
    }

    /** The attachment's bytes: the sized variant when there is one, else the plain one; or null. */
    byte[] attachment(String id, String size) throws IOException {
        if (id == null || !PLAIN_ID.matcher(id).matches()) return null;
        Path extra = extraAttachments.get(id);
        if (extra != null) return Files.readAllBytes(extra);
        if (size != null && PLAIN_ID.matcher(size).matches()) {
            byte[] sized = firstWithStem(root.resolve("attachments"), id + "_" + size);
            if (sized != null) return sized;
        }
        return firstWithStem(root.resolve("attachments"), id);
    }

    byte[] picture(String name) throws IOException {
        return picture(name, null);
    }

    /** NAME, or its sized variant STEM_SIZE.EXT when one exists; null for 404. */
    byte[] picture(String name, String size) throws IOException {
        if (name == null || !PLAIN_NAME.matcher(name).matches() || name.startsWith(".")) return null;
        Path dir = root.resolve("pictures");
        int dot = name.lastIndexOf('.');
        if (size != null && dot > 0 && PLAIN_ID.matcher(size).matches()) {
            Path sized = dir.resolve(name.substring(0, dot) + "_" + size + name.substring(dot));
            if (Files.isRegularFile(sized)) return Files.readAllBytes(sized);
        }
        Path file = dir.resolve(name);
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
