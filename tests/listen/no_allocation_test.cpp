// The block path allocates nothing once started: this test program counts
// every allocation made through operator new while the listening runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/listen/note_listener.h"
#include "tests/listen/synthetic_plucks.h"

// The replacements below pair malloc with free, which GCC cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
// Off until the listening loop starts, so allocations by static set-up, gtest and the test's own
// vectors are not counted.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would end in the bad_alloc below; asking for one byte keeps
    // a zero-sized new valid.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Forwards to the plain form, so an array allocation is counted once, there.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// The library's own nothrow forms (std::stable_sort's buffer) must be these
// too, or a sanitizer's allocation would be freed here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using pipa::listen::testing::synthesise;

TEST(ListenBlockPath, AllocatesNothingWhileHearingAndJudging) {
    // 24 plucks 0.15 s apart run through keys 45, 52, 59, 66, 73 and 80 and start over, as 7 * 6 =
    // 42; then six strokes on key 64, 1/12 s apart, make a tremolo.
    std::vector<pipa::listen::testing::Pluck> plucks;
    for (int i = 0; i < 24; ++i) plucks.push_back({0.2 + i * 0.15, 45 + (i * 7) % 42, 0.3});
    for (int s = 0; s < 6; ++s) plucks.push_back({4.0 + s / 12.0, 64, 0.25});
    const std::vector<float> samples = synthesise(plucks, 5.0);
    std::vector<int16_t> shorts(samples.size());
    // A factor of 30000 stays under the 16-bit limit of 32767 for samples up to about 1.09.
    for (size_t i = 0; i < samples.size(); ++i) shorts[i] = static_cast<int16_t>(samples[i] * 30000);
    pipa::listen::NoteListener listener;
    ASSERT_TRUE(listener.start(44100));
    pipa::listen::ExpectedNote expected;
    expected.keys[0] = 52;
    expected.count = 1;
    pipa::listen::ExpectedNote next = expected;
    next.keys[0] = 59;
    pipa::listen::HeardNote taken[8];
    int heard = 0;

    counting = true;
    for (size_t at = 0; at < samples.size(); at += 256) {
        const size_t n = std::min<size_t>(256, samples.size() - at);
        // Blocks alternate between the 16-bit and the float overload of push, so one run covers
        // both.
        if ((at / 256) % 2)
            listener.push(samples.data() + at, n);
        else
            listener.push(shorts.data() + at, n);
        heard += listener.takeNotes(taken, 8);
        if (listener.judgement().verdict != pipa::listen::Verdict::NothingYet)
            listener.expect(expected, &next);
    }
    // Switched off before the checks, since gtest may allocate when it reports.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    // A listener that heard nothing could pass the check above without doing the work, so more
    // than 20 notes must come out of the 30 plucks.
    EXPECT_GT(heard, 20);
}

}  // namespace
