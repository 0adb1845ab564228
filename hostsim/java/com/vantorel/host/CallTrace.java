package com.vantorel.host;

import com.vantorel.hostsim.CallFormat;
import com.vantorel.jni.Host;
import java.io.IOException;
import java.io.Writer;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;
import java.util.HashMap;
import java.util.Locale;
import java.util.Map;
import java.util.Set;

/**
 * Sits between the bridge and the desktop host's answers: writes every host call the core made
 * to the trace file (one JSON object per line: frame time, method, arguments, result) and prints
 * the interesting ones as a person would watch them. Polling queries are printed only when their
 * answer changes (loading progress at each quarter), and the per-frame volume and pitch updates
 * are only counted.
 */
final class CallTrace implements InvocationHandler {
    private final Host target;
    private final DesktopHost host;
    private final Writer trace;  // null: no trace file
    private final boolean print;
    private final Map<String, String> lastAnswers = new HashMap<>();
    private final Map<String, Integer> counted = new java.util.TreeMap<>();
    private final Set<String> skipped;

    private CallTrace(Host target, DesktopHost host, Writer trace, boolean print, Set<String> skipped) {
        this.target = target;
        this.host = host;
        this.trace = trace;
        this.print = print;
        this.skipped = skipped;
    }

    /** `skipped` names the methods that are left out of the trace file (not of the counts). */
    static Host wrap(Host target, DesktopHost host, Writer trace, boolean print, Set<String> skipped) {
        return (Host) Proxy.newProxyInstance(Host.class.getClassLoader(),
                new Class<?>[] {Host.class}, new CallTrace(target, host, trace, print, skipped));
    }

    /** A call of the host into the core: traced, not printed (the host says what it does). */
    void recordIncoming(String method, Object[] args) {
        write("host->core", method, args, null, false, null);
    }

    @Override
    public Object invoke(Object self, Method method, Object[] args) throws Throwable {
        if (method.getDeclaringClass() == Object.class) return method.invoke(target, args);
        Object result;
        try {
            result = method.invoke(target, args);
        } catch (InvocationTargetException e) {
            record(method, args, null, e.getCause());
            throw e.getCause();
        }
        record(method, args, result, null);
        return result;
    }

    /** How many of the counted calls were made ("setSoundPitch 3, setSoundVolume 120"), or "". */
    String counts() {
        StringBuilder text = new StringBuilder();
        for (Map.Entry<String, Integer> e : counted.entrySet()) {
            if (text.length() > 0) text.append(", ");
            text.append(e.getKey()).append(' ').append(e.getValue());
        }
        return text.toString();
    }

    static CallTrace of(Host proxy) {
        return (CallTrace) Proxy.getInvocationHandler(proxy);
    }

    private void record(Method method, Object[] args, Object result, Throwable error) {
        String name = method.getName();
        write("core->host", name, args, result, method.getReturnType() != void.class, error);
        if (!print) return;
        if (name.equals("setSoundVolume") || name.equals("setSoundPitch")) {
            counted.merge(name, 1, Integer::sum);
            return;
        }
        String call = CallFormat.call(name, args);
        String answer = method.getReturnType() == void.class ? "" : " -> " + CallFormat.value(result);
        if (args == null && method.getReturnType() != void.class) {
            if (coarse(name, result).equals(lastAnswers.put(name, coarse(name, result)))) return;
        }
        host.note("host", call + answer);
    }

    /** One JSON object per line: t, frame, dir, method, args, and the result of a core->host call. */
    private void write(String dir, String name, Object[] args, Object result, boolean hasResult,
            Throwable error) {
        if (trace == null || skipped.contains(name)) return;
        StringBuilder json = new StringBuilder(112);
        json.append(String.format(Locale.ROOT, "{\"t\":%.4f,\"frame\":%d,\"dir\":\"%s\",\"method\":",
                host.clock(), host.frame(), dir)).append(CallFormat.quote(name)).append(",\"args\":[");
        if (args != null) {
            for (int i = 0; i < args.length; ++i) {
                if (i > 0) json.append(',');
                json.append(jsonValue(args[i]));
            }
        }
        json.append(']');
        if (dir.equals("core->host")) {
            json.append(",\"result\":").append(error == null && hasResult ? jsonValue(result) : "null");
        }
        if (error != null) json.append(",\"error\":").append(CallFormat.quote(error.toString()));
        json.append("}\n");
        try {
            trace.write(json.toString());
        } catch (IOException e) {
            System.err.println("trace: " + e.getMessage());
        }
    }

    /** What must change for a polled answer to be printed again: loading progress in quarters. */
    private static String coarse(String name, Object result) {
        if (name.startsWith("getSoundLoadingProgress") && result instanceof Integer) {
            int value = (Integer) result;
            return value >= 100 ? "done" : String.valueOf(Math.floorDiv(value, 25));
        }
        return CallFormat.value(result);
    }

    private static String jsonValue(Object v) {
        if (v instanceof Float && (((Float) v).isNaN() || ((Float) v).isInfinite())) {
            return CallFormat.quote(v.toString());
        }
        return CallFormat.value(v);
    }
}
