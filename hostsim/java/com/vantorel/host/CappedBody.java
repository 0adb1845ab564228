package com.vantorel.host;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.net.http.HttpResponse;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CompletionStage;
import java.util.concurrent.Flow;

/**
 * A reply body read as UTF-8 text up to a size: a body that announces more, or sends one byte
 * more, fails and its transfer is cancelled at once, so an endless reply costs at most the
 * limit. The reading can also be abandoned from outside (a deadline), which cancels it too.
 */
final class CappedBody implements HttpResponse.BodySubscriber<String> {
    private final long limit;
    private final CompletableFuture<String> text = new CompletableFuture<>();
    private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    private Flow.Subscription subscription;  // guarded by this
    private boolean ended = false;           // guarded by this

    CappedBody(long limit, long announced) {
        this.limit = limit;
        if (announced > limit) end(tooLarge());
    }

    /** The reply's size as its headers announce it, or -1. */
    static long announcedLength(HttpResponse.ResponseInfo info) {
        return info.headers().firstValueAsLong("Content-Length").orElse(-1L);
    }

    @Override
    public CompletionStage<String> getBody() {
        return text;
    }

    @Override
    public void onSubscribe(Flow.Subscription s) {
        synchronized (this) {
            if (!ended) {
                subscription = s;
                s.request(1);
                return;
            }
        }
        s.cancel();
    }

    @Override
    public void onNext(List<ByteBuffer> buffers) {
        synchronized (this) {
            if (ended) return;
            for (ByteBuffer buffer : buffers) {
                // Never more than one byte past the limit is kept.
                int take = (int) Math.min(buffer.remaining(), limit + 1 - bytes.size());
                byte[] chunk = new byte[take];
                buffer.get(chunk);
                bytes.write(chunk, 0, take);
                if (bytes.size() > limit) {
                    end(tooLarge());
                    return;
                }
            }
            subscription.request(1);
        }
    }

    @Override
    public void onError(Throwable error) {
        end(error);
    }

    @Override
    public void onComplete() {
        String body;
        synchronized (this) {
            if (ended) return;
            ended = true;
            body = new String(bytes.toByteArray(), StandardCharsets.UTF_8);
        }
        text.complete(body);
    }

    /** Stops reading: the transfer is cancelled and the body fails with `why`. */
    void abandon(String why) {
        end(new IOException(why));
    }

    private IOException tooLarge() {
        return new IOException("reply larger than " + limit + " bytes");
    }

    private void end(Throwable why) {
        Flow.Subscription s;
        synchronized (this) {
            if (ended) return;
            ended = true;
            s = subscription;
            subscription = null;
            bytes.reset();
        }
        if (s != null) s.cancel();
        text.completeExceptionally(why);
    }
}
