package com.vantorel.host;

import java.io.IOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.Iterator;
import java.util.List;
import java.util.Map;

/**
 * The host's sample player, rendered offline in step with the frame clock: every call takes
 * effect at the clock time it arrives, and {@link #renderUntil} mixes the sounding voices up to a
 * time. The result does not depend on the machine's speed and needs no sound device; a live
 * sink hears the same mix.
 */
final class SamplePlayer {
    private static final float MASTER = 0.5f;

    private static final class Voice {
        final int id;
        final float[] source;
        double position = 0;
        float pitch;
        float volume;
        boolean paused = false;

        Voice(int id, float[] source, float pitch, float volume) {
            this.id = id;
            this.source = source;
            this.pitch = pitch;
            this.volume = volume;
        }
    }

    private final Map<Long, float[]> samples = new HashMap<>();
    private final List<Voice> voices = new ArrayList<>();
    private final SoundSink out;  // null: calls are honoured but nothing is written
    private long rendered = 0;    // output samples mixed so far
    private int nextId = 1;

    SamplePlayer(SoundSink out) {
        this.out = out;
    }

    /** Starts a sample; returns its sound id (from 1 up, never reused). */
    int play(int sample, float factor, float gain, boolean wheel) {
        long key = ((long) sample << 1) | (wheel ? 1 : 0);
        float[] source = samples.computeIfAbsent(key, k -> PluckSynth.render(sample, wheel));
        int id = nextId++;
        voices.add(new Voice(id, source, sanePitch(factor), saneVolume(gain)));
        return id;
    }

    void setPitch(int id, float pitch) {
        Voice voice = find(id);
        if (voice != null) voice.pitch = sanePitch(pitch);
    }

    void setVolume(int id, float volume) {
        Voice voice = find(id);
        if (voice != null) voice.volume = saneVolume(volume);
    }

    void stop(int id) {
        voices.removeIf(v -> v.id == id);
    }

    void pauseAll() {
        for (Voice voice : voices) voice.paused = true;
    }

    void resumeAll() {
        for (Voice voice : voices) voice.paused = false;
    }

    int soundingCount() {
        return voices.size();
    }

    /** Mixes every sounding voice up to the given clock time. */
    void renderUntil(double seconds) throws IOException {
        long target = Math.round(seconds * PluckSynth.RATE);
        if (target <= rendered) return;
        int count = (int) (target - rendered);
        float[] mix = new float[count];
        for (Iterator<Voice> it = voices.iterator(); it.hasNext();) {
            Voice voice = it.next();
            if (voice.paused) continue;
            for (int n = 0; n < count; ++n) {
                int i = (int) voice.position;
                if (i + 1 >= voice.source.length) break;
                double frac = voice.position - i;
                double value = voice.source[i] * (1.0 - frac) + voice.source[i + 1] * frac;
                mix[n] += (float) (value * voice.volume);
                voice.position += voice.pitch;
            }
            if ((int) voice.position + 1 >= voice.source.length) it.remove();
        }
        if (out != null) {
            for (int n = 0; n < count; ++n) mix[n] = softClip(mix[n] * MASTER);
            out.write(mix);
        }
        rendered = target;
    }

    private Voice find(int id) {
        for (Voice voice : voices) {
            if (voice.id == id) return voice;
        }
        return null;
    }

    private static float sanePitch(float pitch) {
        if (!(pitch > 0.0f) || Float.isInfinite(pitch)) return 1.0f;
        return Math.min(pitch, 4.0f);
    }

    private static float saneVolume(float volume) {
        if (!(volume > 0.0f)) return 0.0f;
        return Math.min(volume, 1.0f);
    }

    private static float softClip(float x) {
        return (float) Math.tanh(x);
    }
}
