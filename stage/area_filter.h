#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pictures drawn smaller than they are: each frame pixel takes the mean of the
// texels its footprint covers (a box over the picture), so that a stroke
// thinner than the pixels it lands on fades to grey instead of dropping out or
// showing at full strength depending on where it falls. The weights are
// integers and every sum is exact, so the same draw gives the same bytes in
// whatever order the sums are taken, and on every machine.
namespace stage::area_filter {

// The weights of one axis add up to this.
constexpr uint32_t kOne = 1u << 16;

struct Tap {
    uint32_t texel;  // a column or a row of the picture
    uint32_t weight;
};

// A footprint (texels per frame pixel) above this shrinks the picture; up to
// it the nearest texel is taken, as for a picture drawn at its size or larger.
inline bool shrinks(double footprint) {
    return footprint > 1.0 + 1.0 / 1024;
}

// Appends the taps along one axis for a pixel whose centre falls on the texel
// coordinate `at` and whose footprint is `footprint` texels long: the box
// around `at` limited to the source part [lo, hi), with texels past the
// picture's [0, size) repeating its edge. A footprint that does not shrink
// takes the texel under `at`.
void appendTaps(double at, double footprint, double lo, double hi, int size,
                std::vector<Tap>& taps);

// Sums of one picture row under a pixel's column taps, four a pixel: the
// colours weighted by alpha and the alpha (for an opaque picture the plain
// colours, alpha left out). Each fits 32 bits: texel values of at most
// 255 * 255 times weights adding up to kOne.
template <bool kOpaque>
inline void sumColumns(const uint8_t* line, const Tap* taps, size_t tapCount, uint32_t sums[4]) {
    uint32_t r = 0, g = 0, b = 0, a = 0;
    for (size_t i = 0; i < tapCount; ++i) {
        const uint8_t* t = line + static_cast<size_t>(taps[i].texel) * 4;
        const uint32_t w = kOpaque ? taps[i].weight : t[3] * taps[i].weight;
        r += t[0] * w, g += t[1] * w, b += t[2] * w;
        if (!kOpaque)
            a += w;
    }
    sums[0] = r, sums[1] = g, sums[2] = b, sums[3] = a;
}

// The same for every pixel of a run: pixel i's taps are taps[starts[i]] up to
// taps[starts[i + 1]].
inline void sumRow(const uint8_t* line, const Tap* taps, const uint32_t* starts, size_t count,
                   bool opaque, uint32_t* sums) {
    if (opaque) {
        for (size_t i = 0; i < count; ++i) {
            const size_t tapCount = starts[i + 1] - starts[i];
            // Two taps are the common case of a picture drawn a little smaller.
            if (tapCount == 2)
                sumColumns<true>(line, taps + starts[i], 2, sums + i * 4);
            else
                sumColumns<true>(line, taps + starts[i], tapCount, sums + i * 4);
        }
    } else {
        for (size_t i = 0; i < count; ++i)
            sumColumns<false>(line, taps + starts[i], starts[i + 1] - starts[i], sums + i * 4);
    }
}

// The mean from the row sums weighted by the row taps (totals of weight
// kOne * kOne), in straight alpha.
template <bool kOpaque>
inline void finish(uint64_t r, uint64_t g, uint64_t b, uint64_t a, uint8_t out[4]) {
    constexpr uint64_t kHalf = uint64_t{1} << 31;
    if (kOpaque) {
        out[0] = static_cast<uint8_t>((r + kHalf) >> 32);
        out[1] = static_cast<uint8_t>((g + kHalf) >> 32);
        out[2] = static_cast<uint8_t>((b + kHalf) >> 32);
        out[3] = 255;
        return;
    }
    if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    out[0] = static_cast<uint8_t>((r + a / 2) / a);
    out[1] = static_cast<uint8_t>((g + a / 2) / a);
    out[2] = static_cast<uint8_t>((b + a / 2) / a);
    out[3] = static_cast<uint8_t>((a + kHalf) >> 32);
}

// The means of a run's pixels from the sums of the rows under them
// (rows[k], four values a pixel, weighted by weights[k]) into RGBA texels.
template <bool kOpaque>
inline void meanOfRows(const uint32_t* const* rows, const uint64_t* weights, size_t rowCount,
                       size_t count, uint8_t* out) {
    if (kOpaque && rowCount == 2) {
        // The common case of a picture drawn a little smaller.
        constexpr uint64_t kHalf = uint64_t{1} << 31;
        const uint64_t w0 = weights[0], w1 = weights[1];
        for (size_t i = 0; i < count; ++i) {
            const uint32_t *a = rows[0] + i * 4, *b = rows[1] + i * 4;
            uint8_t* o = out + i * 4;
            o[0] = static_cast<uint8_t>((a[0] * w0 + b[0] * w1 + kHalf) >> 32);
            o[1] = static_cast<uint8_t>((a[1] * w0 + b[1] * w1 + kHalf) >> 32);
            o[2] = static_cast<uint8_t>((a[2] * w0 + b[2] * w1 + kHalf) >> 32);
            o[3] = 255;
        }
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        uint64_t r = 0, g = 0, b = 0, a = 0;
        for (size_t k = 0; k < rowCount; ++k) {
            const uint32_t* t = rows[k] + i * 4;
            r += t[0] * weights[k], g += t[1] * weights[k], b += t[2] * weights[k];
            if (!kOpaque)
                a += t[3] * weights[k];
        }
        finish<kOpaque>(r, g, b, a, out + i * 4);
    }
}

// The mean of the texels at every row tap and column tap, pixel by pixel.
inline void average(const uint8_t* texels, size_t rowBytes, const Tap* rows, size_t rowCount,
                    const Tap* columns, size_t columnCount, bool opaque, uint8_t out[4]) {
    uint64_t r = 0, g = 0, b = 0, a = 0;
    for (size_t j = 0; j < rowCount; ++j) {
        uint32_t sums[4];
        const uint8_t* line = texels + rows[j].texel * rowBytes;
        if (opaque)
            sumColumns<true>(line, columns, columnCount, sums);
        else
            sumColumns<false>(line, columns, columnCount, sums);
        const uint64_t w = rows[j].weight;
        r += sums[0] * w, g += sums[1] * w, b += sums[2] * w, a += sums[3] * w;
    }
    if (opaque)
        finish<true>(r, g, b, a, out);
    else
        finish<false>(r, g, b, a, out);
}

}  // namespace stage::area_filter
