#pragma once

#include <cstdint>
#include <string>

#include "core/host/host_method.h"
#include "core/host/jni_signature.h"

// The host's static methods on "com/vantorel/jni/HostBridge", one typed call
// per row of host_contract.def: HostBridge::showToast("…") or
// HostBridge::playSimple(sample, 1.0f, gain, wheel). Only these reach the host.
struct HostBridge {
    static constexpr const char* kClassPath = kHostBridgeClass;

#define PIPA_HOST_METHOD(name, signature, fallback, ...)                              \
    static_assert(jni_signature::fits<__VA_ARGS__>(signature),                        \
                  #name ": the C++ types do not spell the JNI signature " signature); \
    static_assert(DefaultSuits<__VA_ARGS__, decltype(fallback)>::value,               \
                  #name ": the default does not suit the result");                    \
    static constexpr auto name = hostMethod<__VA_ARGS__>(#name, signature, fallback);
#define PIPA_JNI_NATIVE(...)
#include "core/host/host_contract.def"
#undef PIPA_JNI_NATIVE
#undef PIPA_HOST_METHOD
};
