package com.vantorel.jni;

/**
 * The native core's callbacks. The host calls each of them on the engine's main thread only, never
 * from a UI or network thread.
 */
public final class NativeHelper {
    private NativeHelper() {}

    public static native void onRequestSuccess(
            long address, long handle, String url, String unused, String body, boolean flag);

    public static native void onRequestFailed(
            long address, long handle, String url, String unused, boolean flag);

    public static native void onAgreementConfirm();

    public static native void onSettingEnd();

    public static native void showSkillLoading();

    public static native void onSongPartSelected();

    public static native void onSystemConfigLoaded();

    public static native void onVideoGuideComplete();

    /** Passage practice: the demonstration's rate, 0.25 to 1.5 (1 as written). */
    public static native void setPlaybackRate(float rate);

    /** A passage to play on a loop, or -1 for the whole song. */
    public static native void setPassageLoop(int passage);

    /** The speed trainer of practice: from start, step after each clean pass, up to target. */
    public static native void setSpeedTrainer(float start, float step, float target);

    /**
     * How songs are read from the next one on: as performed (repeats played out, endings, jumps and
     * every tempo mark followed, transposing parts at sounding pitch) or, false, as written.
     */
    public static native void setPerformedReading(boolean performed);

    public static native void onSongLibSelected(long songId, String digitalAudio, long puId,
            long boutiqueCourseId, float unusedF, int favorite, int u1, int u2, int u3, int u4,
            String name, String subName, String videoLink, String segment, String unusedS,
            String groupingTags);
}
