#include "core/net/pf_http_request_registry.h"

#include <unordered_set>

namespace {

// Addresses as numbers: looking one up never reads the memory it names.
std::unordered_set<uintptr_t>& liveRequests() {
    static std::unordered_set<uintptr_t> live;
    return live;
}

}  // namespace

void PFHTTPRequestRegistry::add(PFHTTPRequestImplAndroid* request) {
    liveRequests().insert(reinterpret_cast<uintptr_t>(request));
}

void PFHTTPRequestRegistry::remove(PFHTTPRequestImplAndroid* request) {
    liveRequests().erase(reinterpret_cast<uintptr_t>(request));
}

PFHTTPRequestImplAndroid* PFHTTPRequestRegistry::find(int64_t address) {
    auto key = static_cast<uintptr_t>(address);
    // On 32 bits the cast keeps only the low half: a number with other upper
    // bits was never handed out, though its low half may be a live request.
    if (key == 0 || static_cast<int64_t>(static_cast<intptr_t>(key)) != address ||
        liveRequests().count(key) == 0)
        return nullptr;
    return reinterpret_cast<PFHTTPRequestImplAndroid*>(key);
}

size_t PFHTTPRequestRegistry::size() {
    return liveRequests().size();
}
