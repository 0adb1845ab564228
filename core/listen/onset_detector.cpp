#include "core/listen/onset_detector.h"

#include <algorithm>
#include <cmath>

namespace pipa::listen {

namespace {

// Below this the input counts as silence whatever its flux (about -70 dBFS).
constexpr float kSilenceDb = -70.0f;
// An onset frame stands this far above the noise floor.
constexpr float kAboveFloorDb = 9.0f;
// The threshold is the recent flux's median times this, plus kFluxDelta.
constexpr float kMedianFactor = 1.4f;
constexpr float kFluxDelta = 0.05f;
// Compression of the magnitudes before the logarithm.
constexpr float kLogGain = 1000.0f;
// Magnitudes count above this many times their bin's noise floor.
constexpr float kFloorMultiple = 2.0f;

float toDb(float meanSquare) {
    return 10.0f * std::log10(meanSquare + 1e-14f);
}

}  // namespace

void OnsetDetector::reset(int bins, int fluxBins, int hop, int minGap, int sampleRate) {
    previousLog_.assign(static_cast<size_t>(bins), 0.0f);
    currentLog_.assign(static_cast<size_t>(bins), 0.0f);
    binFloor_.assign(static_cast<size_t>(bins), 0.0f);
    fluxBins_ = std::min(fluxBins, bins);
    hop_ = hop;
    minGap_ = minGap;
    // The floor falls at once to a quieter frame and rises by 3 dB a second.
    floorRisePerFrame_ = 3.0f * static_cast<float>(hop) / static_cast<float>(sampleRate);
    frames_ = 0;
    lastOnsetFrame_ = -1000000;
    fluxHistory_.fill(0.0f);
    previousFlux_ = beforeFlux_ = 0;
    candidateLevelDb_ = noiseFloorDb_ = levelBeforeDb_ = -120;
    lastPeakFlux_ = 0;
}

bool OnsetDetector::addFrame(const float* magnitudes, float meanSquare) {
    // Each bin's noise floor is a low quantile of its magnitude (it falls fast
    // and rises slowly); the flux is taken on what stands above it, so that
    // steady noise adds little and a soft pluck in noise still counts.
    float flux = 0;
    for (int b = 1; b < fluxBins_; ++b) {
        float& floor = binFloor_[b];
        if (frames_ == 0)
            floor = magnitudes[b];
        floor = magnitudes[b] < floor ? std::max(magnitudes[b], floor * 0.9f) : floor * 1.01f;
        floor = std::max(floor, 1e-7f);
        const float above = std::max(0.0f, magnitudes[b] - kFloorMultiple * floor);
        const float value = std::log1p(kLogGain * above);
        currentLog_[b] = value;
        flux += std::max(0.0f, value - previousLog_[b]);
    }
    flux /= static_cast<float>(std::max(1, fluxBins_ - 1));
    std::swap(previousLog_, currentLog_);
    const float levelDb = toDb(meanSquare);

    // The candidate is the previous frame: a local peak of the flux above the
    // threshold made of the frames before it.
    std::array<float, kHistory> sorted = fluxHistory_;
    std::nth_element(sorted.begin(), sorted.begin() + kHistory / 2, sorted.end());
    const float threshold = kMedianFactor * sorted[kHistory / 2] + kFluxDelta;
    const int64_t candidate = frames_ - 1;
    const bool peak = frames_ >= 2 && previousFlux_ > threshold && previousFlux_ >= beforeFlux_ &&
                      previousFlux_ > flux;
    // The gate: the louder of the candidate and this frame, against the quietest
    // recent level (the floor, which rises slowly while the music holds).
    const float loudest = std::max(candidateLevelDb_, levelDb);
    const bool loudEnough = loudest > kSilenceDb && loudest > noiseFloorDb_ + kAboveFloorDb;
    const bool apart = (candidate - lastOnsetFrame_) * hop_ >= minGap_;
    // A pluck makes the sound louder; a sound cut off (or a click as it
    // stops) has flux too, but less level than before.
    const bool louder = loudest > levelBeforeDb_ + 0.5f;
    const bool onset = peak && loudEnough && apart && louder;
    if (onset) {
        lastOnsetFrame_ = candidate;
        lastPeakFlux_ = previousFlux_;
    }

    // History: the candidate's flux joins the threshold's window.
    fluxHistory_[static_cast<size_t>(frames_ % kHistory)] = previousFlux_;
    noiseFloorDb_ = std::min(noiseFloorDb_ + floorRisePerFrame_, std::max(levelDb, -120.0f));
    if (frames_ == 0)
        noiseFloorDb_ = std::max(levelDb, -120.0f);
    levelBeforeDb_ = candidateLevelDb_;
    beforeFlux_ = previousFlux_;
    previousFlux_ = flux;
    candidateLevelDb_ = levelDb;
    ++frames_;
    return onset;
}

}  // namespace pipa::listen
