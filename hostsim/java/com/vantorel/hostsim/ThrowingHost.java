package com.vantorel.hostsim;

import com.vantorel.jni.Host;
import java.lang.reflect.Proxy;

/** A host whose every method throws, to show that the core survives a failing host. */
public final class ThrowingHost {
    private ThrowingHost() {}

    public static Host create() {
        return (Host) Proxy.newProxyInstance(Host.class.getClassLoader(),
                new Class<?>[] {Host.class}, (self, method, args) -> {
                    switch (method.getName()) {
                        case "toString": return "ThrowingHost";
                        case "hashCode": return System.identityHashCode(self);
                        case "equals": return self == args[0];
                        default:
                            throw new UnsupportedOperationException(
                                    "host failure in " + method.getName());
                    }
                });
    }
}
