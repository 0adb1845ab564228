#pragma once

#include <cstddef>
#include <cstdint>

class PFHTTPRequestImplAndroid;

// The live host-backed requests. The host answers with a raw address; only an
// address listed here is turned back into an object, so a stale or forged one
// is dropped without being dereferenced. Main thread only.
class PFHTTPRequestRegistry {
public:
    static void add(PFHTTPRequestImplAndroid* request);
    static void remove(PFHTTPRequestImplAndroid* request);
    // nullptr unless `address` is a live request.
    static PFHTTPRequestImplAndroid* find(int64_t address);
    static size_t size();
};
