#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <type_traits>

// Whether a C++ function type spells a JNI signature: each parameter and the
// result, in order, must be the Java type the signature names. The contract's
// rows are checked with it at compile time, so a row whose C++ types and JNI
// text disagree does not build.
namespace jni_signature {

template <class T>
constexpr const char* codeOf() {
    using U = std::remove_cv_t<std::remove_reference_t<T>>;
    if constexpr (std::is_same_v<U, void>) {
        return "V";
    } else if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, jboolean>) {
        return "Z";
    } else if constexpr (std::is_same_v<U, float>) {
        return "F";
    } else if constexpr (std::is_same_v<U, double>) {
        return "D";
    } else if constexpr (std::is_same_v<U, std::int64_t> || std::is_same_v<U, jlong>) {
        return "J";
    } else if constexpr (std::is_same_v<U, int>) {
        return "I";
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, jstring>) {
        return "Ljava/lang/String;";
    } else if constexpr (std::is_same_v<U, jintArray>) {
        return "[I";
    } else if constexpr (std::is_same_v<U, jfloatArray>) {
        return "[F";
    } else if constexpr (std::is_same_v<U, jobjectArray>) {
        return "[Ljava/lang/String;";  // the contract's only object arrays are texts
    } else {
        static_assert(std::is_same_v<U, void>, "a type the host contract does not use");
        return "";
    }
}

// Advances `at` past `code` when the text starts with it.
constexpr bool consume(const char*& at, const char* code) {
    const char* here = at;
    for (; *code != '\0'; ++code, ++here) {
        if (*here != *code)
            return false;
    }
    at = here;
    return true;
}

template <class Fn>
struct Fits;

template <class R, class... P>
struct Fits<R(P...)> {
    static constexpr bool check(const char* signature) {
        const char* at = signature;
        bool ok = consume(at, "(");
        ((ok = ok && consume(at, codeOf<P>())), ...);
        return ok && consume(at, ")") && consume(at, codeOf<R>()) && *at == '\0';
    }
};

template <class Fn>
constexpr bool fits(const char* signature) {
    return Fits<Fn>::check(signature);
}

}  // namespace jni_signature
