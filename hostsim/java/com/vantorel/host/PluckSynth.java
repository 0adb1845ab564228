package com.vantorel.host;

import java.util.Random;

/**
 * Synthesises the numbered pipa samples instead of shipping recordings: a plucked string
 * (Karplus-Strong with a fractional-delay tuning filter, a bright noise attack and a decay of
 * about 1.5 s) and the wheel finger, a tremolo of rapid re-plucks of the same string. Output is
 * deterministic for a given sample, so renders can be compared.
 */
final class PluckSynth {
    static final int RATE = 44100;
    static final double TREMOLO_RATE = 16.0;   // re-plucks per second
    static final double TREMOLO_SECONDS = 2.0; // the wheel finger's rolled part
    static final double PLUCK_T60 = 1.5;       // seconds to fall by 60 dB
    static final double TAIL_SECONDS = 2.5;    // length of a plain pluck sample

    private PluckSynth() {}

    /** Key number (MIDI numbering) of a sample: plain plucks are s + 39, the wheel finger s + 2. */
    static int keyOf(int sample, boolean wheel) {
        return wheel ? sample + 2 : sample + 39;
    }

    static double frequencyOf(int key) {
        return 440.0 * Math.pow(2.0, (key - 69) / 12.0);
    }

    /** The sample's waveform at its own pitch, or an empty one for keys no string can sound. */
    static float[] render(int sample, boolean wheel) {
        int key = keyOf(sample, wheel);
        if (key < 12 || key > 120) return new float[0];
        double seconds = wheel ? TREMOLO_SECONDS + TAIL_SECONDS : TAIL_SECONDS;
        return new KarplusStrong(frequencyOf(key), 31L * sample + (wheel ? 7 : 0))
                .run((int) (seconds * RATE), wheel);
    }

    /** One string: a delay line whose loop (delay + averaging filter + allpass) lasts one period. */
    private static final class KarplusStrong {
        private final float[] line;
        private final int length;
        private final double allpassCoef;
        private final double loss;
        private final Random noise;
        private int index = 0;
        private double previousIn = 0;    // averaging filter's memory
        private double allpassIn = 0;
        private double allpassOut = 0;

        KarplusStrong(double frequency, long seed) {
            double period = RATE / frequency;
            // The averaging filter delays by half a sample; the allpass supplies the fraction.
            int whole = (int) Math.floor(period - 0.5);
            double fraction = period - 0.5 - whole;
            if (fraction < 0.1) {
                whole -= 1;
                fraction += 1.0;
            }
            length = Math.max(2, whole);
            allpassCoef = (1.0 - fraction) / (1.0 + fraction);
            loss = Math.pow(10.0, -3.0 / (PLUCK_T60 * frequency)); // per period, 60 dB over T60
            line = new float[length];
            noise = new Random(seed);
            excite(1.0);
        }

        /** Fills the line with bright noise (a pick's attack), mixed over what still rings. */
        private void excite(double strength) {
            double mean = 0;
            double[] burst = new double[length];
            for (int i = 0; i < length; ++i) {
                burst[i] = noise.nextDouble() * 2.0 - 1.0;
                mean += burst[i];
            }
            mean /= length;
            for (int i = 0; i < length; ++i) {
                line[i] = (float) (line[i] * (1.0 - 0.6 * strength) + (burst[i] - mean) * strength);
            }
        }

        float[] run(int samples, boolean tremolo) {
            float[] out = new float[samples];
            int nextPluck = (int) (RATE / TREMOLO_RATE);
            int tremoloEnd = (int) (TREMOLO_SECONDS * RATE);
            for (int n = 0; n < samples; ++n) {
                if (tremolo && n == nextPluck && n < tremoloEnd) {
                    excite(0.55 + 0.1 * noise.nextDouble());
                    nextPluck += (int) (RATE / TREMOLO_RATE);
                }
                double current = line[index];
                double averaged = 0.5 * (current + previousIn);
                previousIn = current;
                double shifted = allpassCoef * averaged + allpassIn - allpassCoef * allpassOut;
                allpassIn = averaged;
                allpassOut = shifted;
                line[index] = (float) (shifted * loss);
                index = (index + 1) % length;
                out[n] = (float) current;
            }
            // A short fade at the very end, so a sample that runs out does not click.
            int fade = Math.min(samples, RATE / 100);
            for (int i = 0; i < fade; ++i) out[samples - 1 - i] *= (float) i / fade;
            return out;
        }
    }
}
