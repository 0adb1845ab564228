package com.vantorel.host;

import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;

/**
 * The host's JSON requests, carried out for real. Transfers run on the HTTP client's threads;
 * every answer is handed to the engine's main thread and delivered there between frames, with
 * the handle the start returned.
 */
final class HttpRequests {
    private static final Duration TIMEOUT = Duration.ofSeconds(15);

    private final HttpClient client = HttpClient.newBuilder()
            .connectTimeout(TIMEOUT)
            .followRedirects(HttpClient.Redirect.NORMAL)
            .build();
    private final DesktopHost host;
    private final List<CompletableFuture<?>> inFlight = new ArrayList<>();  // engine thread only
    private long nextHandle = 1;
    private final List<String> outcomes = new ArrayList<>();  // engine thread only
    private final java.util.Map<String, String> replies = new java.util.HashMap<>();

    HttpRequests(DesktopHost host) {
        this.host = host;
    }

    /** Every answered request, as "GET url: 200, N chars" or "POST url: failed (why)". */
    List<String> outcomes() {
        return outcomes;
    }

    /** The body of the last successful reply from a URL, or null. */
    String replyFrom(String url) {
        return replies.get(url);
    }

    /** Starts a GET (body null) or a POST of a JSON body; returns the request's handle. */
    long start(long address, String url, String body) {
        long handle = nextHandle++;
        String verb = body == null ? "GET " : "POST ";
        HttpRequest request;
        try {
            HttpRequest.Builder builder = HttpRequest.newBuilder(URI.create(url)).timeout(TIMEOUT);
            if (body == null) {
                builder.GET();
            } else {
                builder.header("Content-Type", "application/json; charset=utf-8")
                        .POST(HttpRequest.BodyPublishers.ofString(body, StandardCharsets.UTF_8));
            }
            request = builder.build();
        } catch (IllegalArgumentException | NullPointerException e) {
            host.post(() -> failed(address, handle, verb + url, "bad URL: " + e.getMessage()));
            return handle;
        }
        CompletableFuture<?> done = client
                .sendAsync(request, HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8))
                .whenComplete((response, error) -> host.post(() -> {
                    if (error != null) {
                        failed(address, handle, verb + url, String.valueOf(error.getMessage()));
                    } else if (response.statusCode() / 100 != 2) {
                        failed(address, handle, verb + url, "status " + response.statusCode());
                    } else {
                        host.note("http", "reply " + handle + " " + url + " ("
                                + response.body().length() + " chars)");
                        outcomes.add(verb + url + ": " + response.statusCode() + ", "
                                + response.body().length() + " chars");
                        replies.put(url, response.body());
                        host.core().requestSucceeded(address, handle, url, response.body());
                    }
                }));
        inFlight.removeIf(CompletableFuture::isDone);
        inFlight.add(done);
        return handle;
    }

    /**
     * Waits until every started request has been answered (its answer is then queued for the
     * main thread). With an accelerated clock this keeps replies at a fixed frame, whatever the
     * network's speed.
     */
    void awaitAnswers() {
        for (CompletableFuture<?> future : inFlight) {
            try {
                future.get(TIMEOUT.toSeconds() + 5, TimeUnit.SECONDS);
            } catch (Exception ignored) {
                // failures are answered through the queue like any other reply
            }
        }
        inFlight.clear();
    }

    private void failed(long address, long handle, String request, String why) {
        host.note("http", "failed " + handle + " " + request + ": " + why);
        outcomes.add(request + ": failed (" + why + ")");
        String url = request.substring(request.indexOf(' ') + 1);
        host.core().requestFailed(address, handle, url);
    }
}
