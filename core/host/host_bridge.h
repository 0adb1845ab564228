#pragma once

#include <cstdint>
#include <string>

#include "stage/jni_helper.h"

// The host is reached only through static methods of one Java class. These
// wrappers fix that class so that callers name just the method and signature;
// every lookup happens again at each call and a missing method gives the
// caller's default.
struct HostBridge {
    static constexpr const char* kClassPath = "com/vantorel/jni/HostBridge";

    template <class... Args>
    static bool callVoid(const char* method, const char* sig, Args... args) {
        return stage::JniHelper::callStaticVoidMethod(kClassPath, method, sig, args...);
    }
    template <class... Args>
    static int callInt(int fallback, const char* method, const char* sig, Args... args) {
        return stage::JniHelper::callStaticIntMethod(fallback, kClassPath, method, sig, args...);
    }
    template <class... Args>
    static bool callBool(bool fallback, const char* method, const char* sig, Args... args) {
        return stage::JniHelper::callStaticBooleanMethod(fallback, kClassPath, method, sig,
                                                         args...);
    }
    template <class... Args>
    static int64_t callLong(int64_t fallback, const char* method, const char* sig, Args... args) {
        return stage::JniHelper::callStaticLongMethod(fallback, kClassPath, method, sig, args...);
    }
    template <class... Args>
    static std::string callString(const char* method, const char* sig, Args... args) {
        return stage::JniHelper::callStaticStringMethod(std::string(), kClassPath, method, sig,
                                                        args...);
    }
    // For callers whose failure path differs from a default value (for example a request
    // that must report failure to its delegate when the host lacks the method).
    template <class... Args>
    [[nodiscard]] static bool tryCallInt(int& out, const char* method, const char* sig,
                                         Args... args) {
        return stage::JniHelper::tryCallStaticIntMethod(out, kClassPath, method, sig, args...);
    }
    template <class... Args>
    [[nodiscard]] static bool tryCallLong(int64_t& out, const char* method, const char* sig,
                                          Args... args) {
        return stage::JniHelper::tryCallStaticLongMethod(out, kClassPath, method, sig, args...);
    }
};
