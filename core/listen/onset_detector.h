#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pipa::listen {

// Finds plucks in a stream of onset spectra: the positive spectral flux of a
// log-magnitude spectrum, picked against an adaptive threshold (the median of
// the flux just before), with a minimum gap between onsets and a noise-floor
// gate so that steady noise gives none. Fixed storage, no allocation per frame.
class OnsetDetector {
public:
    // `bins` magnitudes per frame; `hop` samples between frames; `minGap`
    // samples at least between two onsets; `fluxBins` the bins the flux sums
    // (the rest lie above the strings' useful partials).
    void reset(int bins, int fluxBins, int hop, int minGap, int sampleRate);

    // One frame: its magnitudes and its level (mean square of its samples).
    // True when the frame before this one holds an onset: a peak of the flux
    // needs the next frame to be seen.
    bool addFrame(const float* magnitudes, float meanSquare);

    float lastFlux() const { return lastPeakFlux_; }

private:
    std::vector<float> previousLog_;
    std::vector<float> currentLog_;
    std::vector<float> binFloor_;
    int fluxBins_ = 0;
    int hop_ = 0;
    int minGap_ = 0;
    float floorRisePerFrame_ = 0;
    int64_t frames_ = 0;
    int64_t lastOnsetFrame_ = -1000000;
    static constexpr int kHistory = 12;
    std::array<float, kHistory> fluxHistory_{};
    float previousFlux_ = 0;  // the candidate frame's flux
    float beforeFlux_ = 0;    // the frame before the candidate
    float candidateLevelDb_ = -120;
    float levelBeforeDb_ = -120;  // the frame before the candidate
    float noiseFloorDb_ = -120;
    float lastPeakFlux_ = 0;
};

}  // namespace pipa::listen
