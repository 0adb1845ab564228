#pragma once

#include <string>
#include <vector>

namespace pipa::test {

// A mono 16-bit PCM WAV file read into samples in -1..1.
struct Wav {
    int rate = 0;
    std::vector<float> samples;
    bool valid() const { return rate > 0; }
    size_t at(double seconds) const;  // sample index of a time, clamped to the file
};
Wav readWav(const std::string& path);

// Root mean square of the samples in [begin, end) seconds.
double rms(const Wav& wav, double begin, double end);
// Largest absolute sample in [begin, end) seconds.
double peak(const Wav& wav, double begin, double end);
// Magnitude of one frequency in [begin, end) seconds, Hann-windowed (Goertzel).
double magnitudeAt(const Wav& wav, double begin, double end, double hz);
// The frequencies of the `count` strongest spectral peaks between lowHz and
// highHz in [begin, end) seconds, strongest first, each refined to a tenth of a hertz.
std::vector<double> strongestPeaks(const Wav& wav, double begin, double end, double lowHz,
                                   double highHz, size_t count);

}  // namespace pipa::test
