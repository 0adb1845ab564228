package com.vantorel.host;

import java.io.IOException;
import java.io.RandomAccessFile;

/**
 * A 16-bit mono WAV file written as samples arrive. Its header's sizes follow every write, after
 * the samples they count, so a run that is interrupted still leaves a file that plays.
 */
final class WavWriter implements SoundSink {
    private final RandomAccessFile file;
    private final int rate;
    private long frames = 0;

    WavWriter(String path, int rate) throws IOException {
        this.rate = rate;
        file = new RandomAccessFile(path, "rw");
        file.setLength(0);
        writeHeader();
    }

    @Override
    public void write(float[] samples) throws IOException {
        file.write(SoundSink.pcm16(samples));
        frames += samples.length;
        writeSizes();
    }

    @Override
    public void close() throws IOException {
        writeHeader();
        file.close();
    }

    private void writeHeader() throws IOException {
        long dataBytes = frames * 2;
        file.seek(0);
        file.writeBytes("RIFF");
        writeInt32((int) (36 + dataBytes));
        file.writeBytes("WAVEfmt ");
        writeInt32(16);
        writeInt16(1);        // PCM
        writeInt16(1);        // mono
        writeInt32(rate);
        writeInt32(rate * 2); // bytes per second
        writeInt16(2);        // bytes per frame
        writeInt16(16);       // bits per sample
        file.writeBytes("data");
        writeInt32((int) dataBytes);
        file.seek(44 + dataBytes);
    }

    /** The two sizes of the header, then back to the end of the data. */
    private void writeSizes() throws IOException {
        long dataBytes = frames * 2;
        file.seek(4);
        writeInt32((int) (36 + dataBytes));
        file.seek(40);
        writeInt32((int) dataBytes);
        file.seek(44 + dataBytes);
    }

    private void writeInt32(int v) throws IOException {
        file.write(new byte[] {(byte) v, (byte) (v >> 8), (byte) (v >> 16), (byte) (v >> 24)});
    }

    private void writeInt16(int v) throws IOException {
        file.write(new byte[] {(byte) v, (byte) (v >> 8)});
    }
}
