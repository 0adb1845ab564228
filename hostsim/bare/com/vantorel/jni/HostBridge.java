package com.vantorel.jni;

/** A host bridge with no methods at all: every call of the core must fall back to its default. */
public final class HostBridge {
    private HostBridge() {}
}
