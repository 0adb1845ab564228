#pragma once

#include <array>
#include <cstdint>

namespace pipa::listen {

constexpr int kLowestKey = 45;   // A2, the pipa's open lowest string
constexpr int kHighestKey = 86;  // D6
constexpr int kKeyCount = kHighestKey - kLowestKey + 1;
constexpr int kMostKeys = 4;     // a strum sounds at most the four strings

// Keys sounding together, lowest first.
struct KeySet {
    std::array<int, kMostKeys> keys{};
    int count = 0;
    float score = -1e9f;

    bool contains(int key) const {
        for (int i = 0; i < count; ++i)
            if (keys[i] == key)
                return true;
        return false;
    }
};

// Which keys explain the partials of one spectrum. The magnitudes are
// compressed (a power of about a third) so that a weak fundamental still
// counts, and the peaks are matched to the harmonics of every key of the
// range. A set of keys scores the share of the peaks' weight it explains, less
// a penalty for each harmonic a key of it would have and the spectrum lacks,
// less a penalty for every key beyond the first. So a low key that only
// explains the peaks of a fourth or a fifth (its fundamental and odd partials
// missing) loses to the pair, while a note with a weak fundamental still beats
// its octave and twelfth. No allocation: all storage is fixed.
class KeySalience {
public:
    // `magnitudes` of `bins` bins from a transform of `fftSize` at
    // `sampleRate`; `previous`, when given, is the spectrum just before the
    // onset, of which a share is taken away so that a ringing earlier note
    // does not speak again.
    void analyse(const float* magnitudes, const float* previous, int bins, int fftSize,
                 int sampleRate);

    // The best set of at most `mostKeys` keys; count 0 when the spectrum has
    // no clear peak.
    KeySet best(int mostKeys) const;
    float scoreOf(const KeySet& set) const;
    // The key's deviation from equal temperament (A = 440 Hz) from its
    // matched partials, in cents.
    float centsOf(int key) const;
    // Share of the spectrum's peak weight the key alone explains.
    float supportOf(int key) const;
    int peakCount() const { return peakCount_; }

private:
    static constexpr int kMostPeaks = 48;
    static constexpr int kMostHarmonics = 16;
    struct KeyMatch {
        uint64_t peaks = 0;  // bit p: peak p lies on one of the key's harmonics
        float missing = 0;   // weighted count of the key's missing low harmonics
        int harmonics = 0;   // harmonics found
        float cents = 0;
    };
    float explained(uint64_t peaks) const;

    std::array<float, kMostPeaks> peakFrequency_{};
    std::array<float, kMostPeaks> peakWeight_{};
    int peakCount_ = 0;
    std::array<KeyMatch, kKeyCount> keys_{};
};

float keyFrequency(int key);

}  // namespace pipa::listen
