package com.vantorel.host;

import java.io.IOException;
import java.io.RandomAccessFile;

/** A 16-bit mono WAV file written as samples arrive; the header's sizes are fixed on close. */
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

    private void writeInt32(int v) throws IOException {
        file.write(new byte[] {(byte) v, (byte) (v >> 8), (byte) (v >> 16), (byte) (v >> 24)});
    }

    private void writeInt16(int v) throws IOException {
        file.write(new byte[] {(byte) v, (byte) (v >> 8)});
    }
}
