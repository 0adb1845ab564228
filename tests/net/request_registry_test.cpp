// The host hands back a request's address as a 64-bit number; on a 32-bit
// phone only the number the request handed out may name it, not every number
// that shares its low half.
#include "core/net/pf_http_request_registry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/net/pf_http_request_impl_android.h"

namespace {

int64_t handedOut(const PFHTTPRequestImplAndroid& request) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(&request));
}

TEST(RequestRegistry, ALiveRequestIsFoundByItsAddressAndGoneOnceDestroyed) {
    int64_t address = 0;
    {
        PFHTTPRequestImplAndroid request(nullptr, "TAG");
        address = handedOut(request);
        EXPECT_EQ(PFHTTPRequestRegistry::find(address), &request);
    }
    EXPECT_EQ(PFHTTPRequestRegistry::find(address), nullptr);
}

TEST(RequestRegistry, NumbersThatDifferOnlyInTheUpperHalfNameNoRequest) {
    PFHTTPRequestImplAndroid request(nullptr, "TAG");
    const int64_t address = handedOut(request);
    const uint64_t bits = static_cast<uint64_t>(address);
    for (uint64_t upper :
         {uint64_t{1} << 32, uint64_t{1} << 47, uint64_t{1} << 63, uint64_t{0xFFFFFFFF} << 32}) {
        const auto forged = static_cast<int64_t>(bits ^ upper);
        EXPECT_EQ(PFHTTPRequestRegistry::find(forged), nullptr) << std::hex << forged;
    }
}

}  // namespace
