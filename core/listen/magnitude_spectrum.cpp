/*
 * Turns a stretch of samples into bin magnitudes: the constructor builds the plan and a scaled
 * window once, and each compute() reuses the same buffers, overwriting the previous result.
 */
#include "core/listen/magnitude_spectrum.h"

#include <kiss_fftr.h>

#include <cmath>

namespace pipa::listen {

MagnitudeSpectrum::MagnitudeSpectrum(int windowLength, int fftSize)
    : fftSize_(fftSize),
      plan_(kiss_fftr_alloc(fftSize, 0, nullptr, nullptr)),
      window_(static_cast<size_t>(windowLength)),
      frame_(static_cast<size_t>(fftSize), 0.0f),
      spectrum_(static_cast<size_t>(fftSize + 2), 0.0f),
      magnitudes_(static_cast<size_t>(fftSize / 2 + 1), 0.0f) {
    double sum = 0;
    for (int i = 0; i < windowLength; ++i) {
        // The half-sample offset keeps the window symmetric without zero end points; 1024 samples
        // sum to 512, a scale of 1/256.
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / windowLength));
        sum += window_[i];
    }
    // A sinusoid of amplitude 1 gives a peak of sum / 2 before this scale.
    const float scale = static_cast<float>(2.0 / sum);
    for (float& w : window_) w *= scale;
}

MagnitudeSpectrum::~MagnitudeSpectrum() {
    kiss_fftr_free(plan_);
}

void MagnitudeSpectrum::compute(const float* samples) {
    const size_t length = window_.size();
    // Only the first windowLength entries are written; the rest keep the constructor's zeros as
    // padding, so windowLength must not exceed fftSize.
    for (size_t i = 0; i < length; ++i) frame_[i] = samples[i] * window_[i];
    // The fftSize + 2 floats hold exactly fftSize / 2 + 1 complex bins.
    kiss_fft_cpx* out = reinterpret_cast<kiss_fft_cpx*>(spectrum_.data());
    kiss_fftr(plan_, frame_.data(), out);
    for (size_t b = 0; b < magnitudes_.size(); ++b) {
        const float re = out[b].r;
        const float im = out[b].i;
        const float magnitude = std::sqrt(re * re + im * im);
        // Non-finite input must not reach the analysis as NaN.
        magnitudes_[b] = std::isfinite(magnitude) ? magnitude : 0.0f;
    }
}

}  // namespace pipa::listen
