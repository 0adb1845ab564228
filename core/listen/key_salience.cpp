#include "core/listen/key_salience.h"

#include <algorithm>
#include <cmath>

namespace pipa::listen {

namespace {

constexpr float kCompression = 0.33f;
// Share of the spectrum before the onset taken away from the one after it.
constexpr float kPreviousShare = 0.6f;
constexpr float kLowestPeakHz = 70.0f;
constexpr float kHighestPeakHz = 5500.0f;
// A peak counts when it stands above both of these (compressed units).
constexpr float kPeakOfStrongest = 0.2f;
constexpr float kPeakOfNoise = 1.6f;
// A peak lies on a harmonic when within this many cents of it.
constexpr float kMatchCents = 40.0f;
// Penalties, in shares of the peaks' total weight.
constexpr float kMissingPenalty = 0.04f;
constexpr float kExtraKeyPenalty = 0.15f;
// Each key of a chord explains at least this share of the peaks alone.
constexpr float kOwnShare = 0.12f;
// A missing fundamental counts for less than another missing harmonic: low
// plucked notes often have a weak one.
constexpr float kMissingFundamental = 0.6f;

float centsBetween(float frequency, float reference) {
    return 1200.0f * std::log2(frequency / reference);
}

}  // namespace

float keyFrequency(int key) {
    return 440.0f * std::exp2(static_cast<float>(key - 69) / 12.0f);
}

void KeySalience::analyse(const float* magnitudes, const float* previous, int bins, int fftSize,
                          int sampleRate) {
    peakCount_ = 0;
    keys_.fill(KeyMatch{});
    const float binHz = static_cast<float>(sampleRate) / static_cast<float>(fftSize);
    const int first = std::max(2, static_cast<int>(kLowestPeakHz / binHz));
    const int last = std::min(bins - 3, static_cast<int>(kHighestPeakHz / binHz));
    if (last <= first + 2)
        return;

    // The compressed magnitude of bin b, after taking away the earlier sound.
    auto compressed = [&](int b) {
        float value = magnitudes[b];
        if (previous)
            value = std::max(0.0f, value - kPreviousShare * previous[b]);
        return std::pow(value, kCompression);
    };
    // The noise level: the mean bin between the first and last (peaks are
    // few and narrow, so it stays near the noise's own level).
    float strongest = 0;
    double sum = 0;
    for (int b = first; b <= last; ++b) {
        const float value = compressed(b);
        strongest = std::max(strongest, value);
        sum += value;
    }
    const float mean = static_cast<float>(sum / (last - first + 1));
    if (!(strongest > 1e-4f))
        return;
    const float floor = std::max(kPeakOfStrongest * strongest, kPeakOfNoise * mean);

    // Peaks: local maxima above the floor, their frequency and height from a
    // parabola through the three bins. The weakest go when there are too many.
    float before = compressed(first - 1);
    float here = compressed(first);
    for (int b = first; b <= last; ++b) {
        const float after = compressed(b + 1);
        if (here > floor && here > before && here >= after) {
            const float denominator = before - 2 * here + after;
            const float offset = denominator < 0 ? 0.5f * (before - after) / denominator : 0.0f;
            const float height = here - 0.25f * (before - after) * offset;
            const float frequency = (static_cast<float>(b) + offset) * binHz;
            int slot = peakCount_;
            if (peakCount_ == kMostPeaks) {
                slot = static_cast<int>(std::min_element(peakWeight_.begin(), peakWeight_.end()) -
                                        peakWeight_.begin());
                if (peakWeight_[slot] >= height)
                    slot = -1;
            } else {
                ++peakCount_;
            }
            if (slot >= 0) {
                peakFrequency_[slot] = frequency;
                peakWeight_[slot] = height;
            }
        }
        before = here;
        here = after;
    }
    float total = 0;
    for (int p = 0; p < peakCount_; ++p) total += peakWeight_[p];
    if (total <= 0) {
        peakCount_ = 0;
        return;
    }
    for (int p = 0; p < peakCount_; ++p) peakWeight_[p] /= total;

    // Each key's harmonics against the peaks.
    for (int k = 0; k < kKeyCount; ++k) {
        KeyMatch& match = keys_[k];
        const float fundamental = keyFrequency(kLowestKey + k);
        const int harmonics =
            std::min(kMostHarmonics, static_cast<int>(kHighestPeakHz / fundamental));
        float centsSum = 0;
        float centsWeight = 0;
        int highestMatched = 0;
        uint32_t matchedHarmonics = 0;
        for (int h = 1; h <= harmonics; ++h) {
            const float target = fundamental * static_cast<float>(h);
            int closest = -1;
            float closestCents = kMatchCents;
            for (int p = 0; p < peakCount_; ++p) {
                const float cents = std::fabs(centsBetween(peakFrequency_[p], target));
                if (cents < closestCents) {
                    closestCents = cents;
                    closest = p;
                }
            }
            if (closest < 0)
                continue;
            match.peaks |= uint64_t{1} << closest;
            matchedHarmonics |= 1u << h;
            ++match.harmonics;
            highestMatched = h;
            // Higher partials place the pitch more finely; the first few suffice.
            if (h <= 6) {
                const float weight = peakWeight_[closest] * static_cast<float>(h);
                centsSum += weight * centsBetween(peakFrequency_[closest], target);
                centsWeight += weight;
            }
        }
        // A string's partials run on from the fundamental: each harmonic
        // missing below the highest one found speaks against the key (a key an
        // octave or a twelfth too low leaves every other one out).
        for (int h = 1; h < highestMatched; ++h)
            if (!(matchedHarmonics & (1u << h)))
                match.missing += h == 1 ? kMissingFundamental : 1.0f;
        match.cents = centsWeight > 0 ? centsSum / centsWeight : 0.0f;
    }
}

float KeySalience::explained(uint64_t peaks) const {
    float sum = 0;
    while (peaks) {
        const int p = __builtin_ctzll(peaks);
        sum += peakWeight_[p];
        peaks &= peaks - 1;
    }
    return sum;
}

float KeySalience::scoreOf(const KeySet& set) const {
    if (set.count == 0 || peakCount_ == 0)
        return -1e9f;
    uint64_t peaks = 0;
    float missing = 0;
    for (int i = 0; i < set.count; ++i) {
        const int key = set.keys[i];
        if (key < kLowestKey || key > kHighestKey)
            return -1e9f;
        peaks |= keys_[key - kLowestKey].peaks;
        missing += keys_[key - kLowestKey].missing;
    }
    if (set.count > 1) {
        // Every key of a chord is a note of its own: two partials at least,
        // and a share of the peaks no other key of the set explains.
        for (int i = 0; i < set.count; ++i) {
            const KeyMatch& match = keys_[set.keys[i] - kLowestKey];
            if (match.harmonics < 2)
                return -1e9f;
            uint64_t others = 0;
            for (int j = 0; j < set.count; ++j)
                if (j != i)
                    others |= keys_[set.keys[j] - kLowestKey].peaks;
            if (explained(match.peaks & ~others) < kOwnShare)
                return -1e9f;
        }
    }
    return explained(peaks) - kMissingPenalty * missing -
           kExtraKeyPenalty * static_cast<float>(set.count - 1);
}

KeySet KeySalience::best(int mostKeys) const {
    KeySet bestSet;
    if (peakCount_ == 0)
        return bestSet;
    KeySet trial;
    trial.count = 1;
    for (int a = kLowestKey; a <= kHighestKey; ++a) {
        trial.keys[0] = a;
        trial.score = scoreOf(trial);
        if (trial.score > bestSet.score)
            bestSet = trial;
    }
    if (mostKeys < 2)
        return bestSet;
    // Every pair, since a fourth or a fifth looks like one lower key.
    trial.count = 2;
    KeySet bestPair;
    for (int a = kLowestKey; a <= kHighestKey; ++a) {
        for (int b = a + 1; b <= kHighestKey; ++b) {
            trial.keys[0] = a;
            trial.keys[1] = b;
            trial.score = scoreOf(trial);
            if (trial.score > bestPair.score)
                bestPair = trial;
        }
    }
    if (bestPair.score > bestSet.score)
        bestSet = bestPair;
    // Three and four keys grow from the best pair, one key at a time.
    KeySet grown = bestPair;
    while (grown.count < std::min(mostKeys, kMostKeys)) {
        KeySet next;
        for (int c = kLowestKey; c <= kHighestKey; ++c) {
            if (grown.contains(c))
                continue;
            // c goes in at its place, so the keys stay lowest first.
            trial = grown;
            int at = trial.count++;
            for (; at > 0 && trial.keys[at - 1] > c; --at) trial.keys[at] = trial.keys[at - 1];
            trial.keys[at] = c;
            trial.score = scoreOf(trial);
            if (trial.score > next.score)
                next = trial;
        }
        if (next.count == 0 || next.score <= bestSet.score)
            break;
        bestSet = next;
        grown = next;
    }
    return bestSet;
}

float KeySalience::centsOf(int key) const {
    if (key < kLowestKey || key > kHighestKey)
        return 0;
    return keys_[key - kLowestKey].cents;
}

float KeySalience::supportOf(int key) const {
    if (key < kLowestKey || key > kHighestKey)
        return 0;
    return explained(keys_[key - kLowestKey].peaks);
}

}  // namespace pipa::listen
