/*
 * Gives native threads their way into the Java VM and converts text between UTF-8 and Java's
 * UTF-16. setJavaVM() has to come first: without a VM, getEnv() returns null and lookups fail. A
 * host call finds its method through getStaticMethodInfo(), makes its text arguments in
 * ArgumentRefs and ends in checkAndClearException(). The conversions work on plain UTF-16 units,
 * apart from the JNI calls that create or read Java strings.
 */
#include "stage/jni_helper.h"

#include <vector>

#include "stage/log.h"
#include "stage/utf8.h"

namespace stage {

namespace {

JavaVM* g_javaVM = nullptr;

// Threads the helper attached itself are detached when they end, so the VM
// does not wait for them at shut-down.
struct ThreadDetacher {
    JavaVM* vm = nullptr;
    ~ThreadDetacher() {
        if (vm)
            vm->DetachCurrentThread();
    }
};
thread_local ThreadDetacher t_detacher;

// The text of a throwable (its toString()), for the log; "" when even that fails.
std::string describeThrowable(JNIEnv* env, jthrowable error) {
    std::string text;
    // No exception may be pending here, since JNI does not allow these calls with one; the caller
    // clears it first.
    jclass throwableClass = env->FindClass("java/lang/Throwable");
    if (throwableClass == nullptr) {
        env->ExceptionClear();
        return text;
    }
    jmethodID toString = env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;");
    if (toString != nullptr) {
        jobject description = env->CallObjectMethod(error, toString);
        // toString() is Java code and may throw as well; that second exception is dropped, not
        // described in turn.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else {
            text = JniHelper::jstringToUTF8(env, static_cast<jstring>(description));
        }
        if (description)
            env->DeleteLocalRef(description);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(throwableClass);
    return text;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    g_javaVM = vm;
}

JavaVM* JniHelper::getJavaVM() {
    return g_javaVM;
}

JNIEnv* JniHelper::getEnv() {
    if (g_javaVM == nullptr)
        return nullptr;
    JNIEnv* env = nullptr;
    jint state = g_javaVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK)
        return env;
    // Attaching helps only a detached thread; any other state is a real failure.
    if (state != JNI_EDETACHED) {
        log("JniHelper: GetEnv failed (%d)", static_cast<int>(state));
        return nullptr;
    }
    if (g_javaVM->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        log("JniHelper: could not attach the thread to the Java VM");
        return nullptr;
    }
    // Reached only when this call did the attaching. Threads that were already attached returned
    // above and are not detached by the helper.
    t_detacher.vm = g_javaVM;
    return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className,
                                    const char* methodName, const char* signature) {
    JNIEnv* env = getEnv();
    if (env == nullptr) {
        log("JniHelper: no Java VM for %s.%s%s", className, methodName, signature);
        return false;
    }
    // A leftover exception would make every following JNI call undefined.
    checkAndClearException(env);
    jclass classID = env->FindClass(className);
    if (classID == nullptr) {
        env->ExceptionClear();
        log("JniHelper: class %s not found", className);
        return false;
    }
    jmethodID methodID = env->GetStaticMethodID(classID, methodName, signature);
    if (methodID == nullptr) {
        env->ExceptionClear();
        // The caller owns the class reference only on success, so it is released here.
        env->DeleteLocalRef(classID);
        log("JniHelper: static method %s.%s%s not found", className, methodName, signature);
        return false;
    }
    // Filled in only after both lookups succeeded, so a failed call leaves `info` as it was.
    info.env = env;
    info.classID = classID;
    info.methodID = methodID;
    return true;
}

std::vector<jchar> JniHelper::utf16FromUtf8(const std::string& utf8) {
    std::vector<jchar> units;
    // Valid text never makes more units than it has bytes (4 bytes make 2 units), so one
    // reservation is enough.
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // decodeUtf8() moves i past what it has read; the loop has no step of its own.
        char32_t c = decodeUtf8(utf8, i);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten, 0x200,
            // give 0xDE00.
            c -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(c));
        }
    }
    return units;
}

namespace {

bool isHighSurrogate(jchar unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(jchar unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Calls `take` with each character of the units, a lone surrogate as U+FFFD
// (it has no UTF-8 form).
template <class Take>
void eachCharacter(const jchar* units, size_t count, Take&& take) {
    for (size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (isHighSurrogate(units[i]) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            // The reverse of the split above: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i])) {
            // Only this one unit is replaced; the next is read on its own, so 0xD83D followed by
            // 'A' gives U+FFFD and 'A'.
            c = kUtf8Replacement;
        }
        take(c);
    }
}

}  // namespace

std::string JniHelper::utf8FromUtf16(const jchar* units, size_t count) {
    std::string out;
    out.reserve(count);
    eachCharacter(units, count, [&out](char32_t c) { appendUtf8(out, c); });
    return out;
}

size_t JniHelper::utf8LengthOfUtf16(const jchar* units, size_t count) {
    size_t bytes = 0;
    // Walking the units just as utf8FromUtf16() does keeps the count equal to what that writes: a
    // surrogate pair adds 4 bytes, a lone surrogate 3.
    eachCharacter(units, count, [&bytes](char32_t c) {
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    });
    return bytes;
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units = utf16FromUtf8(utf8);
    // NewString takes units and a length, so zero characters inside the text survive.
    jstring text = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (text == nullptr)
        checkAndClearException(env);
    return text;
}

std::string JniHelper::jstringToUTF8(JNIEnv* env, jstring text) {
    std::string out;
    // The result can be ignored, because `out` is empty whenever the text is refused.
    jstringToUTF8(env, text, kMaxTextBytes, out);
    return out;
}

bool JniHelper::jstringToUTF8(JNIEnv* env, jstring text, size_t maxBytes, std::string& out) {
    out.clear();
    if (text == nullptr)
        return true;
    // With kMaxTextBytes (16,777,216) as the limit, up to 5,592,405 units pass without counting,
    // more than 16,777,216 are refused unread, and lengths in between are counted.
    const jsize length = env->GetStringLength(text);
    const size_t count = length > 0 ? static_cast<size_t>(length) : 0;
    auto refuse = [count, maxBytes] {
        log("JniHelper: refusing a Java text of %zu units, more than %zu bytes in UTF-8", count,
            maxBytes);
        return false;
    };
    // Every unit makes at least one byte: most texts that are too long are
    // refused by their length alone, before anything is copied.
    if (count > maxBytes)
        return refuse();
    const jchar* units = env->GetStringChars(text, nullptr);
    if (units == nullptr) {
        checkAndClearException(env);
        return false;
    }
    // And at most three: only a text near the limit needs counting.
    const bool fits = count <= maxBytes / 3 || utf8LengthOfUtf16(units, count) <= maxBytes;
    if (fits)
        out = utf8FromUtf16(units, count);
    // Needed whether the text fits or not, since the VM may keep a copy or a pinned array until
    // then.
    env->ReleaseStringChars(text, units);
    return fits || refuse();
}

bool JniHelper::checkAndClearException(JNIEnv* env) {
    if (env == nullptr || !env->ExceptionCheck())
        return false;
    // The order matters: the reference can be had only while the exception is pending, and
    // describeThrowable() may run only once it is cleared.
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string description = error ? describeThrowable(env, error) : std::string();
    if (error)
        env->DeleteLocalRef(error);
    log("JniHelper: Java exception cleared: %s", description.c_str());
    return true;
}

JniHelper::ArgumentRefs::~ArgumentRefs() {
    // On a thread attached from native code, local references would otherwise pile up until it
    // detaches.
    for (int i = 0; i < count_; ++i) env_->DeleteLocalRef(refs_[i]);
}

jstring JniHelper::ArgumentRefs::add(const std::string& utf8) {
    // A failure sticks: the remaining arguments are still converted, but invoke() then sees
    // failed() and skips the call.
    if (failed_)
        return nullptr;
    // There is room for 16 texts; the 17th fails the whole call. Numbers and objects passed as
    // they are take no slot.
    if (count_ == static_cast<int>(sizeof(refs_) / sizeof(refs_[0]))) {
        log("JniHelper: too many text arguments for one host call");
        failed_ = true;
        return nullptr;
    }
    jstring text = newStringUTF8(env_, utf8);
    if (text == nullptr) {
        failed_ = true;
        return nullptr;
    }
    // A slot is taken only by a string that was made, so the destructor meets no null among the
    // first count_ entries.
    refs_[count_++] = text;
    return text;
}

}  // namespace stage
