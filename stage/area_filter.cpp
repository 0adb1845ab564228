#include "stage/area_filter.h"

#include <algorithm>
#include <cmath>

namespace stage::area_filter {

namespace {
uint32_t texelAt(double t, int size) {
    return static_cast<uint32_t>(std::clamp(t, 0.0, static_cast<double>(size - 1)));
}
}  // namespace

void appendTaps(double at, double footprint, double lo, double hi, int size,
                std::vector<Tap>& taps) {
    if (!shrinks(footprint)) {
        taps.push_back({texelAt(std::floor(at), size), kOne});
        return;
    }
    // On a grid of 1/256 texel, so that the last bits of the coordinate, which
    // may differ between the ways a pixel's centre is mapped back, do not
    // reach the weights.
    const double centre = std::round(at * 256) / 256;
    const double from = std::max(centre - footprint * 0.5, lo);
    const double to = std::min(centre + footprint * 0.5, hi);
    if (!(to > from)) {
        taps.push_back({texelAt(std::floor(at), size), kOne});
        return;
    }
    // Weights from the rounded running total, so that they add up to kOne
    // exactly and each is within one of its share.
    const double span = to - from;
    uint32_t before = 0;
    for (double t = std::floor(from); t < to; t += 1) {
        const double end = std::min(t + 1, to);
        const auto upTo = static_cast<uint32_t>(std::llround((end - from) / span * kOne));
        if (upTo > before)
            taps.push_back({texelAt(t, size), upTo - before});
        before = upTo;
    }
}

}  // namespace stage::area_filter
