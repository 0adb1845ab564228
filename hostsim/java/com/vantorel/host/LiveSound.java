package com.vantorel.host;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import javax.sound.sampled.AudioFormat;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.DataLine;
import javax.sound.sampled.LineUnavailableException;
import javax.sound.sampled.Mixer;
import javax.sound.sampled.SourceDataLine;

/**
 * The sample player's mix on the speakers, through the JDK's audio line. The frames hand it a
 * frame's worth of samples each; it keeps only a short queue in the line, because everything
 * queued is heard that much later than its click: a queue that ran dry (a slow frame) starts again
 * with a little silence, and samples that would make it too long (frames catching up after a
 * stall) are skipped. It also measures, for every sound a click started, when the line played its
 * first sample.
 */
final class LiveSound implements SoundSink {
    private static final int FRAME_SAMPLES = PluckSynth.RATE / 60;
    // A frame and a half of cushion against late frames, at most three frames queued; the
    // line's own buffer holds twice that, so writing never waits.
    private static final int CUSHION = FRAME_SAMPLES * 3 / 2;
    private static final int MOST_QUEUED = FRAME_SAMPLES * 3;
    private static final int LINE_BUFFER_BYTES = MOST_QUEUED * 2 * 2;

    /** A sound a click started: its first sample in the mix, and when the click came. */
    private static final class Click {
        final long mixSample;
        final long nanos;

        Click(long mixSample, long nanos) {
            this.mixSample = mixSample;
            this.nanos = nanos;
        }
    }

    private final SourceDataLine line;
    private final String device;
    private long mixed = 0;        // samples of the mix handed to us
    private long lineWritten = 0;  // samples written to the line (with silence, without drops)
    private final ArrayDeque<Click> clicks = new ArrayDeque<>();
    private final List<Double> latencies = new ArrayList<>();

    private LiveSound(SourceDataLine line, String device) {
        this.line = line;
        this.device = device;
    }

    /** The default audio line, started; null, with the reason on stderr, when there is none. */
    static LiveSound open(String program) {
        AudioFormat format = new AudioFormat(PluckSynth.RATE, 16, 1, true, false);
        try {
            SourceDataLine line = AudioSystem.getSourceDataLine(format);
            line.open(format, LINE_BUFFER_BYTES);
            line.start();
            return new LiveSound(line, mixerOf(format));
        } catch (LineUnavailableException | IllegalArgumentException | SecurityException e) {
            System.err.println(program + ": no audio device (" + e.getMessage()
                    + "); the window plays silently");
            return null;
        }
    }

    /** The name of the mixer the JDK gives such a line by default: the first that has one. */
    private static String mixerOf(AudioFormat format) {
        DataLine.Info wanted = new DataLine.Info(SourceDataLine.class, format);
        for (Mixer.Info info : AudioSystem.getMixerInfo()) {
            if (AudioSystem.getMixer(info).isLineSupported(wanted)) return info.getName();
        }
        return "the default mixer";
    }

    String device() {
        return device;
    }

    /** A click has just started a sound: it begins with the next samples of the mix. */
    void clickSounded(long clickNanos) {
        clicks.add(new Click(mixed, clickNanos));
    }

    @Override
    public void write(float[] samples) {
        long queued = lineWritten - line.getLongFramePosition();
        int silence = queued < FRAME_SAMPLES / 2 ? (int) (CUSHION - Math.max(0, queued)) : 0;
        int dropped = (int) Math.max(0, Math.min(samples.length, queued + samples.length - MOST_QUEUED));
        long chunkStart = lineWritten + silence;  // where the chunk's first kept sample goes
        long offset = chunkStart - dropped - mixed;  // mix sample -> line sample
        if (silence > 0) writeToLine(new byte[silence * 2]);
        if (dropped < samples.length) {
            byte[] pcm = SoundSink.pcm16(samples);
            writeToLine(java.util.Arrays.copyOfRange(pcm, dropped * 2, pcm.length));
        }
        mixed += samples.length;
        hear(offset, chunkStart);
    }

    private void writeToLine(byte[] pcm) {
        int done = 0;
        while (done < pcm.length) done += line.write(pcm, done, pcm.length - done);
        lineWritten += pcm.length / 2;
    }

    /** Clicks whose first sample is now in the line: when it plays, from the line's position. */
    private void hear(long offset, long chunkStart) {
        if (clicks.isEmpty()) return;
        long position = line.getLongFramePosition();
        long now = System.nanoTime();
        while (!clicks.isEmpty() && clicks.peek().mixSample < mixed) {
            Click click = clicks.poll();
            long lineSample = Math.max(chunkStart, click.mixSample + offset);
            double heard = now + (lineSample - position) * 1e9 / PluckSynth.RATE;
            latencies.add((heard - click.nanos) / 1e6);
        }
    }

    /** Click-to-sound figures, or null when no click made a sound. */
    String summary() {
        if (latencies.isEmpty()) return null;
        List<Double> sorted = new ArrayList<>(latencies);
        Collections.sort(sorted);
        return String.format(Locale.ROOT,
                "click to sound: %d sounds, median %.0f ms, at most %.0f ms (the audio line's position)",
                sorted.size(), sorted.get(sorted.size() / 2), sorted.get(sorted.size() - 1));
    }

    @Override
    public void close() {
        line.stop();
        line.flush();
        line.close();
    }
}
