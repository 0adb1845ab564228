package com.vantorel.hostsim;

/** Writes host calls and their values as short, exact text, the same way for every recorder. */
public final class CallFormat {
    private CallFormat() {}

    /** A call as "name(arg, arg)", with texts quoted. */
    public static String call(String name, Object[] args) {
        StringBuilder line = new StringBuilder(name).append('(');
        if (args != null) {
            for (int i = 0; i < args.length; ++i) {
                if (i > 0) line.append(", ");
                line.append(value(args[i]));
            }
        }
        return line.append(')').toString();
    }

    /** One value: texts as JSON strings, null as null, numbers and flags as Java prints them. */
    public static String value(Object v) {
        if (v == null) return "null";
        if (v instanceof String) return quote((String) v);
        return String.valueOf(v);
    }

    public static String quote(String text) {
        StringBuilder out = new StringBuilder(text.length() + 2).append('"');
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            switch (c) {
                case '"': out.append("\\\""); break;
                case '\\': out.append("\\\\"); break;
                case '\n': out.append("\\n"); break;
                case '\r': out.append("\\r"); break;
                case '\t': out.append("\\t"); break;
                default:
                    if (c < 0x20) {
                        out.append(String.format("\\u%04x", (int) c));
                    } else {
                        out.append(c);
                    }
            }
        }
        return out.append('"').toString();
    }

    /** The JNI signature of a method, e.g. "(IF)V". */
    public static String jniSignature(java.lang.reflect.Method method) {
        StringBuilder sig = new StringBuilder("(");
        for (Class<?> type : method.getParameterTypes()) sig.append(jniType(type));
        return sig.append(')').append(jniType(method.getReturnType())).toString();
    }

    public static String jniType(Class<?> type) {
        if (type == void.class) return "V";
        if (type == int.class) return "I";
        if (type == float.class) return "F";
        if (type == boolean.class) return "Z";
        if (type == long.class) return "J";
        if (type == double.class) return "D";
        if (type == byte.class) return "B";
        if (type == char.class) return "C";
        if (type == short.class) return "S";
        if (type.isArray()) return "[" + jniType(type.getComponentType());
        return "L" + type.getName().replace('.', '/') + ";";
    }
}
