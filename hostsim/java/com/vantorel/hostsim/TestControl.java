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

    /**
     * Every method of a class that JNI reaches by name, as "name signature", one per line, sorted:
     * the natives for "natives", the public static methods (but the host's installation) for
     * "statics", every method of an interface for "interface".
     */
    public static String jniMethods(String className, String kind) throws ClassNotFoundException {
        List<String> lines = new ArrayList<>();
        for (Method method : Class.forName(className).getDeclaredMethods()) {
            int mods = method.getModifiers();
            boolean wanted;
            switch (kind) {
                case "natives": wanted = Modifier.isNative(mods); break;
                case "statics":
                    wanted = Modifier.isPublic(mods) && Modifier.isStatic(mods)
                            && !method.getName().equals("setHost")
                            && !method.getName().equals("getHost");
                    break;
                case "interface": wanted = !method.isSynthetic(); break;
                default: throw new IllegalArgumentException("no kind " + kind);
            }
            if (wanted) lines.add(method.getName() + " " + CallFormat.jniSignature(method));
        }
        Collections.sort(lines);
        StringBuilder out = new StringBuilder();
        for (String line : lines) out.append(line).append('\n');
        return out.toString();
    }

    /**
     * The code-shrinking keep rule of one method, written from the class itself, e.g. "public
     * static native void setPassageLoop(int);"; empty when the class has no such method.
     */
    public static String keepRule(String className, String name, String signature)
            throws ClassNotFoundException {
        Method method = find(className, name, signature);
        if (method == null) return "";
        StringBuilder rule = new StringBuilder(Modifier.toString(method.getModifiers()));
        rule.append(' ').append(method.getReturnType().getTypeName()).append(' ')
                .append(method.getName()).append('(');
        Class<?>[] parameters = method.getParameterTypes();
        for (int i = 0; i < parameters.length; ++i) {
            if (i > 0) rule.append(", ");
            rule.append(parameters[i].getTypeName());
        }
        return rule.append(");").toString();
    }

    /**
     * Calls a static method (a native, usually) on a thread of its own, with zeros, false and
     * nulls for its arguments, and waits for it: how a host that breaks the threading rule calls
     * the core. False when there is no such method or it threw.
     */
    public static boolean callOnOtherThread(String className, String name, String signature)
            throws ClassNotFoundException, InterruptedException {
        Method method = find(className, name, signature);
        if (method == null) return false;
        Class<?>[] parameters = method.getParameterTypes();
        Object[] args = new Object[parameters.length];
        for (int i = 0; i < parameters.length; ++i) args[i] = zeroOf(parameters[i]);
        boolean[] ok = new boolean[1];
        Thread other = new Thread(() -> {
            try {
                method.invoke(null, args);
                ok[0] = true;
            } catch (ReflectiveOperationException e) {
                ok[0] = false;
            }
        }, "not-the-engine");
        other.start();
        other.join();
        return ok[0];
    }

    private static Method find(String className, String name, String signature)
            throws ClassNotFoundException {
        for (Method method : Class.forName(className).getDeclaredMethods()) {
            if (method.getName().equals(name) && CallFormat.jniSignature(method).equals(signature)) {
                return method;
            }
        }
        return null;
    }

    private static Object zeroOf(Class<?> type) {
        if (type == int.class) return 0;
        if (type == long.class) return 0L;
        if (type == float.class) return 0.0f;
        if (type == double.class) return 0.0;
        if (type == boolean.class) return false;
        return null;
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
