package com.vantorel.server;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import com.sun.net.httpserver.HttpsConfigurator;
import com.sun.net.httpserver.HttpsServer;
import java.io.IOException;
import java.io.InputStream;
import java.io.PrintStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.URLDecoder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.Iterator;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * The content server on a loopback port: GET /song/pu?puId=, POST /song/favorite and
 * /song/unfavorite, GET /song/favorites?userId=, GET /attachment?id=[&size=], GET /pictures/NAME.
 *
 * <p>Faults on demand, per request: a query parameter "fault=KIND[:VALUE]" on any request, or one
 * armed through GET /control/fault?path=PREFIX&fault=KIND[:VALUE][&times=N] for the next requests
 * whose path and query start with PREFIX. GET /control/count?path=PREFIX tells how many such
 * requests arrived; GET /control/reset forgets counts, faults and favourites.
 *
 * <p>Usage: --root DIR [--port N] [--tls-dir DIR] [--attachment ID=FILE]; the last serves FILE
 * as the attachment ID (a user's own score). Prints "PORT n" once listening and stops when
 * its standard input closes, so it never outlives the process that started it.
 */
public final class ContentServer {
    private final Fixtures fixtures;
    private final Favourites favourites = new Favourites();
    private final List<String> seen = new ArrayList<>();
    private final List<Armed> armed = new ArrayList<>();
    private final String scheme;

    private static final class Armed {
        final String prefix;
        final Fault fault;
        int times;

        Armed(String prefix, Fault fault, int times) {
            this.prefix = prefix;
            this.fault = fault;
            this.times = times;
        }
    }

    private ContentServer(Path root, String scheme) {
        this.fixtures = new Fixtures(root);
        this.scheme = scheme;
    }

    public static void main(String[] args) throws Exception {
        Map<String, String> options = new HashMap<>();
        for (int i = 0; i + 1 < args.length; i += 2) options.put(args[i], args[i + 1]);
        Path root = Path.of(options.getOrDefault("--root", "examples/server"));
        int port = Integer.parseInt(options.getOrDefault("--port", "0"));
        String tlsDir = options.get("--tls-dir");
        String extra = options.get("--attachment");

        InetSocketAddress address = new InetSocketAddress(InetAddress.getLoopbackAddress(), port);
        HttpServer server;
        if (tlsDir != null) {
            HttpsServer https = HttpsServer.create(address, 64);
            https.setHttpsConfigurator(new HttpsConfigurator(SelfSignedTls.create(Path.of(tlsDir))));
            server = https;
        } else {
            server = HttpServer.create(address, 64);
        }
        ContentServer content = new ContentServer(root, tlsDir != null ? "https" : "http");
        if (extra != null) {
            int eq = extra.indexOf('=');
            if (eq <= 0 || !content.fixtures.addAttachment(extra.substring(0, eq), Path.of(extra.substring(eq + 1)))) {
                System.err.println("content server: bad --attachment " + extra + " (ID=FILE of a readable file)");
                System.exit(2);
            }
        }
        server.createContext("/", content::handle);
        ExecutorService workers = Executors.newCachedThreadPool();
        server.setExecutor(workers);
        server.start();

        PrintStream out = System.out;
        out.println("PORT " + server.getAddress().getPort());
        out.flush();

        InputStream in = System.in;
        while (in.read() >= 0) {
            // Keep serving until the starter closes our input (or goes away).
        }
        server.stop(0);
        workers.shutdownNow();
    }

    private void handle(HttpExchange exchange) throws IOException {
        try {
            String path = exchange.getRequestURI().getRawPath();
            String query = exchange.getRequestURI().getRawQuery();
            String target = query == null ? path : path + "?" + query;
            Map<String, String> params = parseQuery(query);
            if (path.startsWith("/control/")) {
                control(exchange, path, params);
                return;
            }
            synchronized (this) {
                seen.add(target);
            }
            Fault fault = Fault.parse(params.get("fault"));
            if (fault == null) fault = takeArmed(target);
            if (fault != null && fault.delayThenContinue()) fault = null;
            byte[] normal = normalBody(exchange, path, params);
            if (fault != null) {
                fault.answer(exchange, normal != null ? normal : new byte[0], fixtures.jpeg());
            } else if (normal == null) {
                Responses.send(exchange, 404, "text/plain", "not found".getBytes());
            } else {
                Responses.send(exchange, 200, contentType(path.replaceFirst("&.*$", "")), normal);
            }
        } catch (IOException e) {
            // The client went away (or a fault ended the connection); nothing to answer.
            exchange.close();
        }
    }

    /** The answer without faults; null for 404. */
    private byte[] normalBody(HttpExchange exchange, String path, Map<String, String> params)
            throws IOException {
        String method = exchange.getRequestMethod();
        switch (path) {
            case "/song/pu": {
                String record = fixtures.scorePages(params.get("puId"), base(exchange));
                String json = record != null ? record : "{\"errorCode\":404,\"msg\":\"no such score\"}";
                return json.getBytes(StandardCharsets.UTF_8);
            }
            case "/song/favorite":
            case "/song/unfavorite": {
                if (!method.equals("POST")) return null;
                String body = new String(exchange.getRequestBody().readAllBytes(),
                        StandardCharsets.UTF_8);
                boolean ok = favourites.apply(body, path.equals("/song/favorite"));
                return (ok ? "{\"errorCode\":0}" : "{\"errorCode\":1,\"msg\":\"bad body\"}")
                        .getBytes(StandardCharsets.UTF_8);
            }
            case "/song/favorites": {
                long user = parseLong(params.get("userId"), -1);
                return favourites.listJson(user).getBytes(StandardCharsets.UTF_8);
            }
            case "/attachment":
                return fixtures.attachment(params.get("id"), params.get("size"));
            default:
                if (path.startsWith("/pictures/")) {
                    // The app appends "&size=WIDTHx" to a picture's address without a "?", so
                    // the size arrives as part of the path.
                    String name = path.substring("/pictures/".length());
                    String size = params.get("size");
                    int amp = name.indexOf('&');
                    if (amp >= 0) {
                        Map<String, String> inPath = parseQuery(name.substring(amp + 1));
                        if (size == null) size = inPath.get("size");
                        name = name.substring(0, amp);
                    }
                    return fixtures.picture(name, size);
                }
                return null;
        }
    }

    private void control(HttpExchange exchange, String path, Map<String, String> params)
            throws IOException {
        switch (path) {
            case "/control/fault": {
                Fault fault = Fault.parse(params.get("fault"));
                if (fault == null) {
                    Responses.send(exchange, 400, "text/plain", "unknown fault".getBytes());
                    return;
                }
                int times = (int) parseLong(params.get("times"), 1);
                synchronized (this) {
                    armed.add(new Armed(params.getOrDefault("path", "/"), fault, times));
                }
                Responses.send(exchange, 200, "text/plain", "armed".getBytes());
                return;
            }
            case "/control/count": {
                String prefix = params.getOrDefault("path", "/");
                long count;
                synchronized (this) {
                    count = seen.stream().filter(s -> s.startsWith(prefix)).count();
                }
                Responses.send(exchange, 200, "text/plain", Long.toString(count).getBytes());
                return;
            }
            case "/control/reset":
                synchronized (this) {
                    seen.clear();
                    armed.clear();
                }
                favourites.clear();
                Responses.send(exchange, 200, "text/plain", "reset".getBytes());
                return;
            default:
                Responses.send(exchange, 404, "text/plain", "no such control".getBytes());
        }
    }

    private synchronized Fault takeArmed(String target) {
        for (Iterator<Armed> it = armed.iterator(); it.hasNext();) {
            Armed a = it.next();
            if (!target.startsWith(a.prefix)) continue;
            if (--a.times <= 0) it.remove();
            return a.fault;
        }
        return null;
    }

    private String base(HttpExchange exchange) {
        String host = exchange.getRequestHeaders().getFirst("Host");
        if (host == null) host = "127.0.0.1:" + exchange.getLocalAddress().getPort();
        return scheme + "://" + host;
    }

    private static String contentType(String path) {
        if (path.endsWith(".png")) return "image/png";
        if (path.endsWith(".jpg")) return "image/jpeg";
        if (path.startsWith("/song/")) return "application/json; charset=utf-8";
        return "application/octet-stream";
    }

    private static Map<String, String> parseQuery(String query) {
        Map<String, String> params = new HashMap<>();
        if (query == null) return params;
        for (String pair : query.split("&")) {
            int eq = pair.indexOf('=');
            String key = eq < 0 ? pair : pair.substring(0, eq);
            String value = eq < 0 ? "" : pair.substring(eq + 1);
            try {
                params.putIfAbsent(URLDecoder.decode(key, StandardCharsets.UTF_8),
                        URLDecoder.decode(value, StandardCharsets.UTF_8));
            } catch (IllegalArgumentException e) {
                // A broken escape: the parameter is ignored.
            }
        }
        return params;
    }

    private static long parseLong(String text, long fallback) {
        try {
            return text == null ? fallback : Long.parseLong(text);
        } catch (NumberFormatException e) {
            return fallback;
        }
    }
}
