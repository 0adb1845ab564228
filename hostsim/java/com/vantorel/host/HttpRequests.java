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
import java.util.concurrent.CompletionException;
import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * The host's JSON requests, carried out for real. Transfers run on the HTTP client's threads;
 * every answer is handed to the engine's main thread and delivered there between frames, with
 * the handle the start returned. A request ends within its deadline, connection, headers and body
 * together, and a body larger than the core takes is never read past its limit: either way the
 * core hears of a failure.
 */
final class HttpRequests {
    /** The core's limit for a JSON reply, in bytes. */
    static final long MAX_REPLY_BYTES = 16L * 1024 * 1024;

    private static final ScheduledExecutorService DEADLINES =
            Executors.newSingleThreadScheduledExecutor(task -> {
                Thread thread = new Thread(task, "http-deadlines");
                thread.setDaemon(true);
                return thread;
            });

    private final Duration timeout;
    private final HttpClient client;
    private final DesktopHost host;
    private final List<CompletableFuture<?>> inFlight = new ArrayList<>();  // engine thread only
    private long nextHandle = 1;
    private final List<String> outcomes = new ArrayList<>();  // engine thread only
    private final java.util.Map<String, String> replies = new java.util.HashMap<>();

    HttpRequests(DesktopHost host, double timeoutSeconds) {
        this.host = host;
        this.timeout = Duration.ofMillis(Math.max(1, Math.round(timeoutSeconds * 1000)));
        this.client = HttpClient.newBuilder()
                .connectTimeout(timeout)
                .followRedirects(HttpClient.Redirect.NORMAL)
                .build();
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
            HttpRequest.Builder builder = HttpRequest.newBuilder(URI.create(url)).timeout(timeout);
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
        // Awaited once the answer is handed over, not only once it arrived.
        CompletableFuture<?> delivered = send(request).whenComplete((response, error) ->
                host.post(() -> answer(address, handle, verb, url, response, error)));
        inFlight.removeIf(CompletableFuture::isDone);
        inFlight.add(delivered);
        return handle;
    }

    /** On the engine thread: the core hears the reply or the failure. */
    private void answer(long address, long handle, String verb, String url,
            HttpResponse<String> response, Throwable error) {
        if (error != null) {
            failed(address, handle, verb + url, why(error));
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
    }

    /**
     * Waits until every started request has been answered (its answer is then queued for the
     * main thread). With an accelerated clock this keeps replies at a fixed frame, whatever the
     * network's speed.
     */
    void awaitAnswers() {
        for (CompletableFuture<?> future : inFlight) {
            try {
                future.get(timeout.toMillis() + 5000, TimeUnit.MILLISECONDS);
            } catch (Exception ignored) {
                // failures are answered through the queue like any other reply
            }
        }
        inFlight.clear();
    }

    /**
     * The exchange with its body capped and its deadline: the answer completes by then, and a
     * transfer still running is cancelled.
     */
    private CompletableFuture<HttpResponse<String>> send(HttpRequest request) {
        CappedBody[] body = new CappedBody[1];
        CompletableFuture<HttpResponse<String>> sent = client.sendAsync(request, info -> {
            CappedBody capped = new CappedBody(MAX_REPLY_BYTES, CappedBody.announcedLength(info));
            synchronized (body) {
                body[0] = capped;
            }
            return capped;
        });
        CompletableFuture<HttpResponse<String>> answered = new CompletableFuture<>();
        String late = "no complete reply within " + seconds(timeout);
        ScheduledFuture<?> deadline = DEADLINES.schedule(() -> {
            if (!answered.completeExceptionally(new TimeoutException(late))) return;
            sent.cancel(true);
            synchronized (body) {
                if (body[0] != null) body[0].abandon(late);
            }
        }, timeout.toMillis(), TimeUnit.MILLISECONDS);
        sent.whenComplete((response, error) -> {
            deadline.cancel(false);
            if (error != null) {
                answered.completeExceptionally(error);
            } else {
                answered.complete(response);
            }
        });
        return answered;
    }

    private static String seconds(Duration d) {
        long ms = d.toMillis();
        if (ms % 1000 == 0) return (ms / 1000) + " s";
        return String.format(java.util.Locale.ROOT, "%.3f s", ms / 1000.0);
    }

    /** What went wrong, without the wrappers the futures add. */
    private static String why(Throwable error) {
        Throwable cause = error;
        while (cause instanceof CompletionException && cause.getCause() != null) {
            cause = cause.getCause();
        }
        return cause.getMessage() != null ? cause.getMessage() : cause.toString();
    }

    private void failed(long address, long handle, String request, String why) {
        host.note("http", "failed " + handle + " " + request + ": " + why);
        outcomes.add(request + ": failed (" + why + ")");
        String url = request.substring(request.indexOf(' ') + 1);
        host.core().requestFailed(address, handle, url);
    }
}
