package com.vantorel.hostsim;

import com.vantorel.jni.DefaultHost;
import com.vantorel.jni.Host;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * A host for tests: records every call as a line "name(args)" and answers from a script. A scripted
 * method takes its answers in order and keeps repeating the last one; "!throw" makes it throw and
 * "!null" makes a text method return null. Unscripted methods answer as {@link DefaultHost}.
 */
public final class ScriptedHost implements InvocationHandler {
    public static final String THROW = "!throw";
    public static final String NULL = "!null";

    private final Host fallback = new DefaultHost();
    private final Map<String, ArrayDeque<String>> answers = new HashMap<>();
    private final List<String> calls = new ArrayList<>();
    private final Host proxy;

    public ScriptedHost() {
        proxy = (Host) Proxy.newProxyInstance(
                Host.class.getClassLoader(), new Class<?>[] {Host.class}, this);
    }

    public Host host() {
        return proxy;
    }

    public synchronized void script(String method, String answer) {
        answers.computeIfAbsent(method, k -> new ArrayDeque<>()).addLast(answer);
    }

    public synchronized void clearScript(String method) {
        answers.remove(method);
    }

    public synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public synchronized void clearCalls() {
        calls.clear();
    }

    @Override
    public Object invoke(Object self, Method method, Object[] args) throws Throwable {
        if (method.getDeclaringClass() == Object.class) return method.invoke(this, args);
        String answer;
        synchronized (this) {
            calls.add(CallFormat.call(method.getName(), args));
            ArrayDeque<String> queue = answers.get(method.getName());
            answer = queue == null ? null : (queue.size() > 1 ? queue.pollFirst() : queue.peekFirst());
        }
        if (answer == null) {
            try {
                return method.invoke(fallback, args);
            } catch (InvocationTargetException e) {
                throw e.getCause();
            }
        }
        if (answer.equals(THROW)) {
            throw new IllegalStateException("scripted failure in " + method.getName());
        }
        return parse(answer, method.getReturnType());
    }

    private static Object parse(String answer, Class<?> type) {
        if (type == void.class) return null;
        if (type == String.class) return answer.equals(NULL) ? null : answer;
        if (type == int.class) return Integer.parseInt(answer.trim());
        if (type == long.class) return Long.parseLong(answer.trim());
        if (type == boolean.class) return Boolean.parseBoolean(answer.trim());
        if (type == float.class) return Float.parseFloat(answer.trim());
        throw new IllegalArgumentException("cannot script answers of type " + type);
    }
}
