package com.vantorel.host;

import com.vantorel.jni.NativeHelper;
import com.vantorel.stage.Engine;

/**
 * Every call the host makes into the core on behalf of a person or the system (touches, keys,
 * the app's pauses, the library's choice, the agreement, request replies, callbacks), each first
 * written to the trace, so that a host call of the core can be matched with what caused it.
 * Engine thread only.
 */
final class ToCore {
    private final DesktopHost host;

    ToCore(DesktopHost host) {
        this.host = host;
    }

    private void record(String method, Object... args) {
        CallTrace trace = host.trace();
        if (trace != null) trace.recordIncoming(method, args);
    }

    void touchesBegin(int id, float x, float y) {
        record("nativeTouchesBegin", id, x, y);
        Engine.nativeTouchesBegin(id, x, y);
    }

    void touchesMove(int id, float x, float y) {
        record("nativeTouchesMove", id, x, y);
        Engine.nativeTouchesMove(new int[] {id}, new float[] {x}, new float[] {y});
    }

    void touchesEnd(int id, float x, float y) {
        record("nativeTouchesEnd", id, x, y);
        Engine.nativeTouchesEnd(id, x, y);
    }

    void keyBack() {
        record("nativeKeyBack");
        Engine.nativeKeyBack();
    }

    void onPause() {
        record("nativeOnPause");
        Engine.nativeOnPause();
    }

    void onResume() {
        record("nativeOnResume");
        Engine.nativeOnResume();
    }

    void agreementConfirm() {
        record("onAgreementConfirm");
        NativeHelper.onAgreementConfirm();
    }

    /** One of NativeHelper's callbacks without arguments, by name. */
    void callback(String name) throws ReflectiveOperationException {
        java.lang.reflect.Method method = NativeHelper.class.getMethod(name);
        record(name);
        method.invoke(null);
    }

    void songLibSelected(SongLibrary.Song s) {
        record("onSongLibSelected", s.songId, s.attachment, s.puId, s.courseId, 0.0f, s.favorite,
                0, 0, 0, 0, s.name, "", "", "", "", "");
        NativeHelper.onSongLibSelected(s.songId, s.attachment, s.puId, s.courseId, 0.0f, s.favorite,
                0, 0, 0, 0, s.name, "", "", "", "", "");
    }

    void performedReading(boolean performed) {
        record("setPerformedReading", performed);
        NativeHelper.setPerformedReading(performed);
    }

    void playbackRate(float rate) {
        record("setPlaybackRate", rate);
        NativeHelper.setPlaybackRate(rate);
    }

    void passageLoop(int passage) {
        record("setPassageLoop", passage);
        NativeHelper.setPassageLoop(passage);
    }

    void speedTrainer(float start, float step, float target) {
        record("setSpeedTrainer", start, step, target);
        NativeHelper.setSpeedTrainer(start, step, target);
    }

    void requestSucceeded(long address, long handle, String url, String body) {
        record("onRequestSuccess", address, handle, url, "", body, true);
        NativeHelper.onRequestSuccess(address, handle, url, "", body, true);
    }

    void requestFailed(long address, long handle, String url) {
        record("onRequestFailed", address, handle, url, "", false);
        NativeHelper.onRequestFailed(address, handle, url, "", false);
    }
}
