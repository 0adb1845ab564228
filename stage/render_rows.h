#pragma once

#include <cstdint>
#include <cstring>

// Writing runs of frame pixels (RGBA, 8 bits per channel) for the renderer's
// fast paths. Every function gives exactly the bytes that blending one pixel
// at a time gives; they only move the per-pixel decisions out of the loops.
// `allowed` (one byte per pixel of the run, 0 = leave the pixel) may be null.
namespace stage::render_rows {

inline uint8_t mul255(unsigned x, unsigned y) {
    return static_cast<uint8_t>((x * y + 127) / 255);
}

// Source-over of a straight-alpha colour into one pixel.
inline void blend(uint8_t* p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (a == 0)
        return;
    if (a == 255) {
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        return;
    }
    unsigned keep = 255u - a;
    p[0] = static_cast<uint8_t>((r * a + p[0] * keep + 127) / 255);
    p[1] = static_cast<uint8_t>((g * a + p[1] * keep + 127) / 255);
    p[2] = static_cast<uint8_t>((b * a + p[2] * keep + 127) / 255);
    p[3] = static_cast<uint8_t>(a + (p[3] * keep + 127) / 255);
}

// f(i) for every allowed pixel i of a run, with the test out of the loop when
// everything is allowed.
template <class F>
inline void eachAllowed(int count, const uint8_t* allowed, F&& f) {
    if (allowed == nullptr) {
        for (int i = 0; i < count; ++i) f(i);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (allowed[i] != 0)
            f(i);
    }
}

// One colour over a run.
inline void fill(uint8_t* p, int count, const uint8_t* allowed, uint8_t r, uint8_t g, uint8_t b,
                 uint8_t a) {
    if (a == 255) {
        const uint8_t colour[4] = {r, g, b, 255};
        eachAllowed(count, allowed, [&](int i) { std::memcpy(p + i * 4, colour, 4); });
        return;
    }
    const unsigned keep = 255u - a;
    const unsigned ra = r * a + 127u, ga = g * a + 127u, ba = b * a + 127u;
    eachAllowed(count, allowed, [&](int i) {
        uint8_t* q = p + i * 4;
        q[0] = static_cast<uint8_t>((ra + q[0] * keep) / 255);
        q[1] = static_cast<uint8_t>((ga + q[1] * keep) / 255);
        q[2] = static_cast<uint8_t>((ba + q[2] * keep) / 255);
        q[3] = static_cast<uint8_t>(a + (q[3] * keep + 127) / 255);
    });
}

// Where pixel i of a run takes its texel: the next one along a picture row
// (an unscaled picture), or a column looked up for it (any other scale).
struct Stretch {
    const uint8_t* first;
    const uint8_t* operator()(int i) const { return first + static_cast<size_t>(i) * 4; }
};
struct Gather {
    const uint8_t* row;
    const uint32_t* columns;
    const uint8_t* operator()(int i) const { return row + static_cast<size_t>(columns[i]) * 4; }
};

// Texels as they are; `opaque` says every one has alpha 255.
template <class Texels>
inline void copyTexels(uint8_t* p, int count, const uint8_t* allowed, Texels texels, bool opaque) {
    if (opaque) {
        eachAllowed(count, allowed, [&](int i) { std::memcpy(p + i * 4, texels(i), 4); });
        return;
    }
    eachAllowed(count, allowed, [&](int i) {
        const uint8_t* t = texels(i);
        blend(p + i * 4, t[0], t[1], t[2], t[3]);
    });
}

inline void copyTexels(uint8_t* p, int count, const uint8_t* allowed, Stretch texels, bool opaque) {
    if (opaque && allowed == nullptr) {
        std::memcpy(p, texels.first, static_cast<size_t>(count) * 4);
        return;
    }
    copyTexels<Stretch>(p, count, allowed, texels, opaque);
}

// Texels multiplied by a tint.
template <class Texels>
inline void tintTexels(uint8_t* p, int count, const uint8_t* allowed, Texels texels, uint8_t r,
                       uint8_t g, uint8_t b, uint8_t a) {
    eachAllowed(count, allowed, [&](int i) {
        const uint8_t* t = texels(i);
        blend(p + i * 4, mul255(t[0], r), mul255(t[1], g), mul255(t[2], b), mul255(t[3], a));
    });
}

// A row of a coverage mask painted in one colour: pixel i takes the mask's
// column columns[i].
inline void paintCoverage(uint8_t* p, int count, const uint8_t* allowed, const uint8_t* maskRow,
                          const uint32_t* columns, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    eachAllowed(count, allowed, [&](int i) {
        const uint8_t coverage = maskRow[columns[i]];
        if (coverage != 0)
            blend(p + i * 4, r, g, b, mul255(coverage, a));
    });
}

}  // namespace stage::render_rows
