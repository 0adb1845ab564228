package com.vantorel.stage;

/**
 * The engine's own entry points, called by the host's renderer thread (the engine's main thread).
 * Touch coordinates are frame pixels with the origin at the top left, as Android delivers them.
 */
public final class Engine {
    private Engine() {}

    /** Creates the app and launches it. */
    public static native void nativeInit(
            int frameWidth, int frameHeight, String writablePath, String resourceRoot);

    /** One step of the main loop. */
    public static native void nativeFrame(float dt);

    /**
     * The engine's wall clock follows the frames from now on (true) or the system's (false), for a
     * host whose frame clock does not sleep: a rule timed by a person then holds in frame time.
     */
    public static native void nativeSetWallClockFollowsFrames(boolean follows);

    /**
     * Waits until every engine download has ended or the seconds have passed; true when none is
     * left. Between frames of a clock without sleeping, it keeps each answer at a fixed frame.
     */
    public static native boolean nativeAwaitTransfers(double seconds);

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    /** The back key, pressed and released. */
    public static native void nativeKeyBack();

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    /** Writes what the screen shows as a PNG; false when nothing could be written. */
    public static native boolean nativeSnapshot(String pngPath);

    /**
     * Draws what the screen shows into {@code rgb} (0xRRGGBB, rows from the top, frame width x
     * height); false when there is nothing to show or the array is too small.
     */
    public static native boolean nativeFramePixels(int[] rgb);

    /** The texts of the labels shown now. */
    public static native String[] nativeVisibleTexts();

    /**
     * Where a picture is shown: x, y pairs in frame pixels, in draw order (the last lies on top).
     */
    public static native float[] nativeVisiblePictures(String fileName);

    public static native void nativeShutdown();

    /**
     * A PEM file of certificate authorities that the engine's downloads trust besides those its
     * libcurl finds itself ("" for none); verification is never turned off. Before nativeInit.
     */
    public static native void nativeSetExtraCAFile(String pemPath);

    /** The content server's base URL, for a host that runs its own (the app's is built in). */
    public static native void nativeSetContentServer(String baseUrl);
}
