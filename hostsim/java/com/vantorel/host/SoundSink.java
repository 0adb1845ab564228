package com.vantorel.host;

import java.io.Closeable;
import java.io.IOException;

/** Where the sample player's mix goes as it is made: a WAV file, the speakers, or both. */
interface SoundSink extends Closeable {
    /** The next samples of the mix, -1 to 1, at {@link PluckSynth#RATE}. */
    void write(float[] samples) throws IOException;

    /** Both sinks in turn; either may be null. */
    static SoundSink both(SoundSink first, SoundSink second) {
        if (first == null) return second;
        if (second == null) return first;
        return new SoundSink() {
            @Override
            public void write(float[] samples) throws IOException {
                first.write(samples);
                second.write(samples);
            }

            @Override
            public void close() throws IOException {
                try {
                    first.close();
                } finally {
                    second.close();
                }
            }
        };
    }

    /** 16-bit little-endian PCM, as the WAV file and the audio line take it. */
    static byte[] pcm16(float[] samples) {
        byte[] bytes = new byte[samples.length * 2];
        for (int i = 0; i < samples.length; ++i) {
            float clamped = Math.max(-1.0f, Math.min(1.0f, samples[i]));
            int value = Math.round(clamped * 32767.0f);
            bytes[2 * i] = (byte) value;
            bytes[2 * i + 1] = (byte) (value >> 8);
        }
        return bytes;
    }
}
