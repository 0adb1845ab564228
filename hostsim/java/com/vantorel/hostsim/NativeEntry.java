package com.vantorel.hostsim;

/**
 * A way for tests to run native code inside a real native method called from Java, the way the
 * host's callbacks run. The test registers {@link #run} with RegisterNatives.
 */
public final class NativeEntry {
    private NativeEntry() {}

    public static native long run(long token);

    public static long enter(long token) {
        return run(token);
    }
}
