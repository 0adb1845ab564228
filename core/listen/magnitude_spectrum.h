#pragma once

#include <vector>

struct kiss_fftr_state;

namespace pipa::listen {

// Magnitudes of a Hann-windowed stretch of samples, zero-padded to a fixed
// transform size. Everything is allocated by the constructor, so compute()
// allocates nothing. A full-scale sinusoid centred on a bin reads about 1.
class MagnitudeSpectrum {
public:
    MagnitudeSpectrum(int windowLength, int fftSize);
    ~MagnitudeSpectrum();
    MagnitudeSpectrum(const MagnitudeSpectrum&) = delete;
    MagnitudeSpectrum& operator=(const MagnitudeSpectrum&) = delete;

    // `samples` holds windowLength samples; the result has fftSize / 2 + 1 bins.
    void compute(const float* samples);

    const float* magnitudes() const { return magnitudes_.data(); }
    int bins() const { return static_cast<int>(magnitudes_.size()); }
    int windowLength() const { return static_cast<int>(window_.size()); }
    int fftSize() const { return fftSize_; }

private:
    int fftSize_;
    kiss_fftr_state* plan_;
    std::vector<float> window_;
    std::vector<float> frame_;
    std::vector<float> spectrum_;  // interleaved re, im
    std::vector<float> magnitudes_;
};

}  // namespace pipa::listen
