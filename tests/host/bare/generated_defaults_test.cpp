// Every generated host call against a bridge class without methods: each gives
// its row's default, and a call without a default reports that it failed.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/host_contract_rows.h"
#include "tests/support/jvm_env.h"

namespace {

template <class Method>
void expectDefault(const Method& method) {
    using R = typename Method::Result;
    if constexpr (!Method::kHasDefault || std::is_void_v<R>) {
        EXPECT_FALSE(pipa::test::callWithZeros(method)) << method.name();
    } else {
        EXPECT_EQ(std::apply([&method](const auto&... args) { return method(args...); },
                             typename Method::Arguments{}),
                  method.fallback())
            << method.name();
    }
}

TEST(BareHostCalls, EveryGeneratedCallGivesItsDefault) {
    JNIEnv* env = pipa::test::bareJvmEnv();
    ASSERT_NE(env, nullptr);
    const size_t mark = pipa::test::jvmOutputMark();
#define PIPA_HOST_METHOD(name, ...) expectDefault(HostBridge::name);
#define PIPA_JNI_NATIVE(...)
#include "core/host/host_contract.def"
#undef PIPA_JNI_NATIVE
#undef PIPA_HOST_METHOD
    EXPECT_FALSE(env->ExceptionCheck());
    auto warnings = pipa::test::jniWarnings(pipa::test::jvmOutputSince(mark));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
