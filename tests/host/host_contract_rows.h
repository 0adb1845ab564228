#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "core/host/host_bridge.h"

// The rows of the host contract as the tests read them.
namespace pipa::test {

struct ContractRow {
    std::string javaClass;  // "com.vantorel.jni.NativeHelper"
    std::string name;
    std::string signature;
    std::string symbol;  // the native's exported name; empty for a host method
};

inline std::vector<ContractRow> hostMethodRows() {
    return {
#define PIPA_HOST_METHOD(name, signature, ...) \
    {"com.vantorel.jni.HostBridge", #name, signature, ""},
#define PIPA_JNI_NATIVE(...)
#include "core/host/host_contract.def"
#undef PIPA_JNI_NATIVE
#undef PIPA_HOST_METHOD
    };
}

inline std::vector<ContractRow> nativeRows() {
    return {
#define PIPA_HOST_METHOD(...)
#define PIPA_JNI_NATIVE(package, cls, name, thread, signature, ...) \
    {"com.vantorel." #package "." #cls, #name, signature,           \
     "Java_com_vantorel_" #package "_" #cls "_" #name},
#include "core/host/host_contract.def"
#undef PIPA_JNI_NATIVE
#undef PIPA_HOST_METHOD
    };
}

// Calls a generated host method with zeros, false and empty texts, the way
// its row allows (tried when it has no default). Returns whether the host
// took the call, and the result through `result` when there is one.
template <class Method>
bool callWithZeros(const Method& method) {
    return std::apply(
        [&method](const auto&... args) {
            using R = typename Method::Result;
            if constexpr (!Method::kHasDefault) {
                R out{};
                return method.tryCall(out, args...);
            } else if constexpr (std::is_void_v<R>) {
                return method(args...);
            } else {
                (void)method(args...);
                return true;
            }
        },
        typename Method::Arguments{});
}

}  // namespace pipa::test
