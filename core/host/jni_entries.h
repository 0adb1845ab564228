#pragma once

#include <jni.h>

#include "core/host/jni_signature.h"
#include "stage/main_thread.h"

// The native methods the host calls, declared from host_contract.def: an
// entry whose definition takes other parameters than its row does not build.
// Each entry of the core begins with PIPA_JNI_ENTRY(class, name), which checks
// (in builds with thread checks) that the host called it on the thread its row
// names. The engine's own entries in stage/ check the main thread themselves.

enum class JniThread { Main };

struct JniEntry {
    const char* place;  // "class.name", for the log
    JniThread thread;
};

template <class Fn>
struct JniEntryType;
template <class R, class... P>
struct JniEntryType<R(P...)> {
    using type = R(JNIEnv*, jclass, P...);
};
template <class Fn>
using JniEntryFunction = typename JniEntryType<Fn>::type;

namespace jni_entries {
#define PIPA_HOST_METHOD(...)
#define PIPA_JNI_NATIVE(package, cls, name, thread, signature, ...)                            \
    static_assert(jni_signature::fits<__VA_ARGS__>(signature),                                 \
                  #cls "." #name ": the C++ types do not spell the JNI signature " signature); \
    inline constexpr JniEntry cls##_##name{#cls "." #name, JniThread::thread};
#include "core/host/host_contract.def"
#undef PIPA_JNI_NATIVE
#undef PIPA_HOST_METHOD
}  // namespace jni_entries

extern "C" {
#define PIPA_HOST_METHOD(...)
#define PIPA_JNI_NATIVE(package, cls, name, thread, signature, ...) \
    JNIEXPORT JniEntryFunction<__VA_ARGS__> Java_com_vantorel_##package##_##cls##_##name;
#include "core/host/host_contract.def"
#undef PIPA_JNI_NATIVE
#undef PIPA_HOST_METHOD
}  // extern "C"

inline void enterJniEntry(const JniEntry& entry) {
    if (entry.thread == JniThread::Main)
        stage::checkMainThread(entry.place);
}

#define PIPA_JNI_ENTRY(cls, name) enterJniEntry(jni_entries::cls##_##name)
