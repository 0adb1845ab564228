#pragma once

// Plucked-string notes made by formula, for tests that need no renderer: a
// sharp attack, decaying harmonics with a weak fundamental (as low plucked
// notes have), at an exact sample.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace pipa::listen::testing {

struct Pluck {
    double onset = 0;  // seconds
    int key = 60;
    double amplitude = 0.3;
};

// A string struck again stops sounding its earlier note (as a real string
// does); other keys ring on.
inline std::vector<float> synthesise(const std::vector<Pluck>& plucks, double seconds,
                                     int rate = 44100) {
    std::vector<float> out(static_cast<size_t>(seconds * rate), 0.0f);
    for (size_t n = 0; n < plucks.size(); ++n) {
        const Pluck& p = plucks[n];
        size_t stop = out.size();
        for (size_t later = n + 1; later < plucks.size(); ++later)
            if (plucks[later].key == p.key && plucks[later].onset > p.onset) {
                stop = std::min(stop, static_cast<size_t>(plucks[later].onset * rate + 0.5));
                break;
            }
        const double f0 = 440.0 * std::pow(2.0, (p.key - 69) / 12.0);
        const size_t start = static_cast<size_t>(p.onset * rate + 0.5);
        const size_t fade = static_cast<size_t>(0.002 * rate);
        for (int h = 1; h <= 12 && f0 * h < rate / 2.5; ++h) {
            // Partials fall off as 1/h, the fundamental at a third of that.
            const double level = p.amplitude * (h == 1 ? 0.3 : 1.0) / h;
            const double decay = 2.0 + 0.8 * h;
            const double w = 2 * M_PI * f0 * h / rate;
            for (size_t i = start; i < stop; ++i) {
                const double t = double(i - start) / rate;
                const double damping = stop - i < fade ? double(stop - i) / fade : 1.0;
                out[i] += static_cast<float>(level * damping * std::exp(-decay * t) *
                                             std::sin(w * (i - start)));
            }
        }
    }
    return out;
}

}  // namespace pipa::listen::testing
