package com.vantorel.server;

import com.sun.net.httpserver.HttpExchange;
import java.io.IOException;
import java.io.OutputStream;

/**
 * A misbehaviour the server shows instead of (or before) its normal answer: any status code, a
 * delay, a body cut off mid-transfer, a body dripped one byte at a time, a closed connection, a
 * JPEG where a score was asked for, a body that is not JSON, an empty body, a body without end,
 * headers followed by silence, a JSON body of a given size.
 */
final class Fault {
    enum Kind { STATUS, DELAY, CUT, DRIP, CLOSE, JPEG, NOTJSON, EMPTY, ENDLESS, SILENT, SIZED }

    final Kind kind;
    final long value;

    Fault(Kind kind, long value) {
        this.kind = kind;
        this.value = value;
    }

    /**
     * "status:503", "delay:3000", "cut", "drip:500", "close", "jpeg", "notjson", "empty",
     * "endless", "silent", "sized:BYTES"; null if unknown.
     */
    static Fault parse(String text) {
        if (text == null || text.isEmpty()) return null;
        int colon = text.indexOf(':');
        String name = colon < 0 ? text : text.substring(0, colon);
        long value = 0;
        if (colon >= 0) {
            try {
                value = Long.parseLong(text.substring(colon + 1));
            } catch (NumberFormatException e) {
                return null;
            }
        }
        try {
            return new Fault(Kind.valueOf(name.toUpperCase()), value);
        } catch (IllegalArgumentException e) {
            return null;
        }
    }

    /** Sleeps for a delay; true when the normal answer should follow. */
    boolean delayThenContinue() throws IOException {
        if (kind != Kind.DELAY) return false;
        try {
            Thread.sleep(value);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return true;
    }

    /** Answers the exchange in the faulty way (every kind but DELAY). */
    void answer(HttpExchange exchange, byte[] normalBody, byte[] jpeg) throws IOException {
        switch (kind) {
            case STATUS:
                Responses.send(exchange, (int) value, "text/plain", ("fault " + value).getBytes());
                break;
            case CUT:
                cut(exchange, normalBody);
                break;
            case DRIP:
                drip(exchange, normalBody, value);
                break;
            case CLOSE:
                // Closing before any header was sent drops the connection itself.
                exchange.close();
                break;
            case JPEG:
                Responses.send(exchange, 200, "image/jpeg", jpeg);
                break;
            case NOTJSON:
                Responses.send(exchange, 200, "text/html", "<html>not json</html>".getBytes());
                break;
            case EMPTY:
                Responses.send(exchange, 200, "application/octet-stream", new byte[0]);
                break;
            case ENDLESS:
                endless(exchange);
                break;
            case SILENT:
                silent(exchange);
                break;
            case SIZED:
                sized(exchange, value);
                break;
            default:
                throw new IllegalStateException("no faulty answer for " + kind);
        }
    }

    /**
     * A JSON text that never ends, in chunks without an announced length: "[0,0,0,..." until the
     * client goes away or the server stops.
     */
    private static void endless(HttpExchange exchange) throws IOException {
        exchange.getResponseHeaders().set("Content-Type", "application/json; charset=utf-8");
        exchange.sendResponseHeaders(200, 0);
        OutputStream out = exchange.getResponseBody();
        byte[] chunk = new byte[64 * 1024];
        for (int i = 0; i < chunk.length; i += 2) {
            chunk[i] = '0';
            chunk[i + 1] = ',';
        }
        out.write('[');
        while (!Thread.currentThread().isInterrupted()) out.write(chunk);
        exchange.close();
    }

    /** The headers of a JSON reply, then nothing until the server stops. */
    private static void silent(HttpExchange exchange) throws IOException {
        exchange.getResponseHeaders().set("Content-Type", "application/json; charset=utf-8");
        exchange.sendResponseHeaders(200, 0);
        exchange.getResponseBody().flush();
        try {
            Thread.sleep(Long.MAX_VALUE);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        exchange.close();
    }

    /**
     * A JSON array of spaces exactly `bytes` long (at least 2), in chunks without an announced
     * length, so only counting tells its size.
     */
    private static void sized(HttpExchange exchange, long bytes) throws IOException {
        exchange.getResponseHeaders().set("Content-Type", "application/json; charset=utf-8");
        exchange.sendResponseHeaders(200, 0);
        OutputStream out = exchange.getResponseBody();
        byte[] spaces = new byte[64 * 1024];
        java.util.Arrays.fill(spaces, (byte) ' ');
        out.write('[');
        for (long left = Math.max(0, bytes - 2); left > 0; left -= spaces.length) {
            out.write(spaces, 0, (int) Math.min(left, spaces.length));
        }
        out.write(']');
        exchange.close();
    }

    /** Announces the whole body, sends half of it and ends the connection. */
    private static void cut(HttpExchange exchange, byte[] body) throws IOException {
        byte[] full = body.length >= 2 ? body : "cut-off body".getBytes();
        exchange.getResponseHeaders().set("Content-Type", "application/octet-stream");
        exchange.sendResponseHeaders(200, full.length);
        OutputStream out = exchange.getResponseBody();
        out.write(full, 0, full.length / 2);
        out.flush();
        // The stream refuses to end short of the announced length and drops the connection,
        // which is the point.
        exchange.close();
    }

    /**
     * Announces the whole body and sends it one byte every `intervalMs`: fast enough that a
     * low-speed limit never ends the transfer, slow enough that it lasts for hours. Ends when the
     * body is out, the client goes away or the server stops.
     */
    private static void drip(HttpExchange exchange, byte[] body, long intervalMs)
            throws IOException {
        byte[] full = body.length > 0 ? body : "dripped body".getBytes();
        exchange.getResponseHeaders().set("Content-Type", "application/octet-stream");
        exchange.sendResponseHeaders(200, full.length);
        OutputStream out = exchange.getResponseBody();
        for (int i = 0; i < full.length; ++i) {
            out.write(full[i]);
            out.flush();
            if (i + 1 == full.length) break;
            try {
                Thread.sleep(Math.max(1, intervalMs));
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                exchange.close();
                return;
            }
        }
        exchange.close();
    }
}
