#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace stage {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

// The engine's way into Java: static methods of the host, looked up at every
// call. Every helper leaves no pending exception and no local reference behind,
// so a native entry may make any number of calls.
// Host calls belong on the renderer (engine main) thread: on Android a thread
// attached by native code sees only the system's classes through FindClass,
// so the host's classes are not found from it.
class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);  // from JNI_OnLoad, or by a test/tool that created the VM
    static JavaVM* getJavaVM();
    // The calling thread's env, attaching the thread if needed; nullptr without a VM.
    static JNIEnv* getEnv();

    // Looks up class (by path "a/b/C") and static method at every call (no caching). When missing:
    // logs, clears the pending NoSuchMethodError/ClassNotFound exception, returns false. On success
    // the caller owns info.classID (a local ref) - the call helpers below delete it.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature);

    // No text from Java is longer than this in UTF-8. Replies and settings are far smaller, and
    // converting a larger one would cost seconds and a gigabyte before anyone could refuse it.
    static constexpr size_t kMaxTextBytes = 16u * 1024u * 1024u;

    // UTF-8 <-> Java strings through UTF-16 (NewString / GetStringChars), so 4-byte sequences
    // (emoji) work under -Xcheck:jni; invalid UTF-8 becomes U+FFFD. jstringToUTF8(null) is "".
    // newStringUTF8 returns nullptr (with no exception pending) when Java is out of memory.
    static jstring newStringUTF8(JNIEnv* env, const std::string& utf8);
    // "" (and a log line) for a text longer than kMaxTextBytes.
    static std::string jstringToUTF8(JNIEnv* env, jstring text);
    // `text` in UTF-8 when that takes at most `maxBytes`; otherwise false with `out` empty and
    // a log line. The length is judged before anything is converted: from the string's length
    // in UTF-16 units when that decides, else by counting the UTF-8 bytes the units make.
    static bool jstringToUTF8(JNIEnv* env, jstring text, size_t maxBytes, std::string& out);

    // The conversions themselves, which need no VM: UTF-8 to UTF-16 units (invalid UTF-8 as
    // U+FFFD), UTF-16 units to UTF-8 (a lone surrogate as U+FFFD), and the length in bytes
    // that the second one gives, counted without building it.
    static std::vector<jchar> utf16FromUtf8(const std::string& utf8);
    static std::string utf8FromUtf16(const jchar* units, size_t count);
    static size_t utf8LengthOfUtf16(const jchar* units, size_t count);
    // Clears a pending exception, logging it; true when there was one.
    static bool checkAndClearException(JNIEnv* env);

    // One static host call: look up, convert arguments (std::string / const char* -> new Java
    // string; int and other integers up to 32 bits and enums -> I, float -> F, bool -> Z,
    // int64_t -> J; a jobject passes as is and stays the caller's), call, clear+log a thrown
    // exception, delete every local reference made for the call. Returns false (and leaves
    // `fallback` results) when the method is missing or threw. A double argument is refused at
    // compile time: the host contract has no D arguments, so it is almost surely a float literal
    // missing its f.
    template <class... Args>
    static bool callStaticVoidMethod(const char* cls, const char* method, const char* sig,
                                     Args... args);
    template <class... Args>
    static int callStaticIntMethod(int fallback, const char* cls, const char* method,
                                   const char* sig, Args... args);
    template <class... Args>
    static bool callStaticBooleanMethod(bool fallback, const char* cls, const char* method,
                                        const char* sig, Args... args);
    template <class... Args>
    static int64_t callStaticLongMethod(int64_t fallback, const char* cls, const char* method,
                                        const char* sig, Args... args);
    template <class... Args>
    static std::string callStaticStringMethod(const std::string& fallback, const char* cls,
                                              const char* method, const char* sig, Args... args);
    // Same, reporting whether the method was found and returned normally:
    template <class... Args>
    [[nodiscard]] static bool tryCallStaticIntMethod(int& out, const char* cls, const char* method,
                                       const char* sig, Args... args);
    template <class... Args>
    [[nodiscard]] static bool tryCallStaticLongMethod(int64_t& out, const char* cls, const char* method,
                                        const char* sig, Args... args);
    // A string result: true when the method was found and returned normally with a text of at
    // most kMaxTextBytes; a null result reads as "".
    template <class... Args>
    [[nodiscard]] static bool tryCallStaticStringMethod(std::string& out, const char* cls, const char* method,
                                          const char* sig, Args... args);

private:
    // The Java strings made for one call's arguments; deleted when the call is over.
    class ArgumentRefs {
    public:
        explicit ArgumentRefs(JNIEnv* env) : env_(env) {}
        ~ArgumentRefs();
        ArgumentRefs(const ArgumentRefs&) = delete;
        ArgumentRefs& operator=(const ArgumentRefs&) = delete;
        jstring add(const std::string& utf8);
        bool failed() const { return failed_; }

    private:
        JNIEnv* env_;
        jobject refs_[16] = {};
        int count_ = 0;
        bool failed_ = false;
    };

    template <class T>
    static jvalue toJValue(ArgumentRefs& refs, const T& arg);

    // Looks the method up and converts the arguments; `call` makes the typed JNI call with the
    // jvalue array. Returns false when the lookup failed or the method threw.
    template <class Call, class... Args>
    static bool invoke(const char* cls, const char* method, const char* sig, Call&& call,
                       const Args&... args);
};

template <class T>
jvalue JniHelper::toJValue(ArgumentRefs& refs, const T& arg) {
    using U = std::decay_t<T>;
    jvalue value;
    value.j = 0;
    if constexpr (std::is_same_v<U, bool>) {
        value.z = arg ? JNI_TRUE : JNI_FALSE;
    } else if constexpr (std::is_same_v<U, float>) {
        value.f = arg;
    } else if constexpr (std::is_same_v<U, double>) {
        static_assert(!std::is_same_v<U, double>,
                      "host calls take float (F), not double: write 1.0f, not 1.0");
    } else if constexpr (std::is_enum_v<U>) {
        value.i = static_cast<jint>(arg);
    } else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) {
        value.i = static_cast<jint>(arg);
    } else if constexpr (std::is_integral_v<U> && sizeof(U) == 8) {
        value.j = static_cast<jlong>(arg);
    } else if constexpr (std::is_same_v<U, std::string>) {
        value.l = refs.add(arg);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        value.l = refs.add(arg ? std::string(arg) : std::string());
    } else if constexpr (std::is_convertible_v<U, jobject>) {
        value.l = arg;
    } else {
        static_assert(std::is_same_v<U, bool>, "unsupported host call argument type");
    }
    return value;
}

template <class Call, class... Args>
bool JniHelper::invoke(const char* cls, const char* method, const char* sig, Call&& call,
                       const Args&... args) {
    JniMethodInfo info;
    if (!getStaticMethodInfo(info, cls, method, sig))
        return false;
    bool ok = false;
    {
        ArgumentRefs refs(info.env);
        jvalue values[sizeof...(Args) + 1] = {toJValue(refs, args)...};
        if (!refs.failed()) {
            call(info.env, info.classID, info.methodID, values);
            ok = !checkAndClearException(info.env);
        }
    }
    info.env->DeleteLocalRef(info.classID);
    return ok;
}

template <class... Args>
bool JniHelper::callStaticVoidMethod(const char* cls, const char* method, const char* sig,
                                     Args... args) {
    return invoke(
        cls, method, sig,
        [](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
            env->CallStaticVoidMethodA(c, m, v);
        },
        args...);
}

template <class... Args>
bool JniHelper::tryCallStaticIntMethod(int& out, const char* cls, const char* method,
                                       const char* sig, Args... args) {
    jint result = 0;
    bool ok = invoke(
        cls, method, sig,
        [&result](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
            result = env->CallStaticIntMethodA(c, m, v);
        },
        args...);
    if (ok)
        out = result;
    return ok;
}

template <class... Args>
int JniHelper::callStaticIntMethod(int fallback, const char* cls, const char* method,
                                   const char* sig, Args... args) {
    int out = fallback;
    (void)tryCallStaticIntMethod(out, cls, method, sig, args...);  // `out` keeps the fallback
    return out;
}

template <class... Args>
bool JniHelper::callStaticBooleanMethod(bool fallback, const char* cls, const char* method,
                                        const char* sig, Args... args) {
    jboolean result = JNI_FALSE;
    bool ok = invoke(
        cls, method, sig,
        [&result](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
            result = env->CallStaticBooleanMethodA(c, m, v);
        },
        args...);
    return ok ? result != JNI_FALSE : fallback;
}

template <class... Args>
bool JniHelper::tryCallStaticLongMethod(int64_t& out, const char* cls, const char* method,
                                        const char* sig, Args... args) {
    jlong result = 0;
    bool ok = invoke(
        cls, method, sig,
        [&result](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
            result = env->CallStaticLongMethodA(c, m, v);
        },
        args...);
    if (ok)
        out = static_cast<int64_t>(result);
    return ok;
}

template <class... Args>
int64_t JniHelper::callStaticLongMethod(int64_t fallback, const char* cls, const char* method,
                                        const char* sig, Args... args) {
    int64_t out = fallback;
    (void)tryCallStaticLongMethod(out, cls, method, sig, args...);  // `out` keeps the fallback
    return out;
}

template <class... Args>
bool JniHelper::tryCallStaticStringMethod(std::string& out, const char* cls, const char* method,
                                          const char* sig, Args... args) {
    std::string result;
    bool converted = false;
    bool ok = invoke(
        cls, method, sig,
        [&result, &converted](JNIEnv* env, jclass c, jmethodID m, const jvalue* v) {
            jobject text = env->CallStaticObjectMethodA(c, m, v);
            // The string is read only when the call returned normally.
            if (env->ExceptionCheck()) {
                if (text)
                    env->DeleteLocalRef(text);
                return;
            }
            converted = jstringToUTF8(env, static_cast<jstring>(text), kMaxTextBytes, result);
            if (text)
                env->DeleteLocalRef(text);
        },
        args...);
    if (ok && converted)
        out = std::move(result);
    return ok && converted;
}

template <class... Args>
std::string JniHelper::callStaticStringMethod(const std::string& fallback, const char* cls,
                                              const char* method, const char* sig, Args... args) {
    std::string out = fallback;
    (void)tryCallStaticStringMethod(out, cls, method, sig, args...);  // `out` keeps the fallback
    return out;
}

}  // namespace stage
