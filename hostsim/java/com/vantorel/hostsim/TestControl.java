package com.vantorel.hostsim;

import com.vantorel.jni.DefaultHost;
import com.vantorel.jni.HostBridge;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** Static helpers that native tests call over JNI to set up and inspect the host. */
public final class TestControl {
    private static ScriptedHost scripted;

    private TestControl() {}

    /** Loads the native core into Java's view, so calls to NativeHelper's natives resolve. */
    public static boolean loadCore() {
        String path = System.getProperty("pipa.core.library");
        if (path == null || path.isEmpty()) return false;
        System.load(path);
        return true;
    }

    public static void installRecording() {
        scripted = new ScriptedHost();
        HostBridge.setHost(scripted.host());
    }

    public static void installThrowing() {
        scripted = null;
        HostBridge.setHost(ThrowingHost.create());
    }

    public static void installDefault() {
        scripted = null;
        HostBridge.setHost(new DefaultHost());
    }

    /** Appends one answer for the method (see {@link ScriptedHost}). */
    public static void script(String method, String answer) {
        recording().script(method, answer);
    }

    /** Like {@link #script}, with the answer given in ASCII with \\uXXXX escapes. */
    public static void scriptEscaped(String method, String escaped) {
        recording().script(method, unescape(escaped));
    }

    public static void clearScript(String method) {
        recording().clearScript(method);
    }

    /** The recorded calls, one per line, oldest first. */
    public static String calls() {
        StringBuilder out = new StringBuilder();
        for (String line : recording().calls()) out.append(line).append('\n');
        return out.toString();
    }

    /** The recorded calls with every character beyond ASCII written as \\uXXXX. */
    public static String escapedCalls() {
        return escape(calls());
    }

    public static void clearCalls() {
        recording().clearCalls();
    }

    /** Every public static method of HostBridge as "name signature", one per line, sorted. */
    public static String bridgeSignatures() {
        List<String> lines = new ArrayList<>();
        for (Method method : HostBridge.class.getDeclaredMethods()) {
            int mods = method.getModifiers();
            if (!Modifier.isPublic(mods) || !Modifier.isStatic(mods)) continue;
            if (method.getName().equals("setHost") || method.getName().equals("getHost")) continue;
            lines.add(method.getName() + " " + CallFormat.jniSignature(method));
        }
        Collections.sort(lines);
        StringBuilder out = new StringBuilder();
        for (String line : lines) out.append(line).append('\n');
        return out.toString();
    }

    static String escape(String text) {
        StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c < 0x80) {
                out.append(c);
            } else {
                out.append(String.format("\\u%04x", (int) c));
            }
        }
        return out.toString();
    }

    static String unescape(String text) {
        StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c == '\\' && i + 5 < text.length() && text.charAt(i + 1) == 'u') {
                out.append((char) Integer.parseInt(text.substring(i + 2, i + 6), 16));
                i += 5;
            } else {
                out.append(c);
            }
        }
        return out.toString();
    }

    private static ScriptedHost recording() {
        if (scripted == null) throw new IllegalStateException("no recording host installed");
        return scripted;
    }
}
