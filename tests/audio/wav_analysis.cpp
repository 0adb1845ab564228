/*
 * Reads a rendered WAV file into float samples and measures level and pitch in stretches of it. A
 * Wav keeps rate 0 until a data chunk has been read after an accepted format chunk, so callers
 * check valid() before they measure. The measurements turn seconds into indices through Wav::at,
 * which clamps to the file, and a stretch that is empty or lies past the end yields 0.
 * strongestPeaks runs magnitudeAt over the whole stretch for each frequency it tries, so its cost
 * grows with both the range and the length.
 */
#include "tests/audio/wav_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace pipa::test {

namespace {

uint32_t le32(const unsigned char* p) {
    // The top byte is widened before the shift, since a value of 0x80 or more moved up 24 bits
    // does not fit a signed int. The bytes 44 AC 00 00 give 44100.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

size_t Wav::at(double seconds) const {
    if (seconds <= 0)
        return 0;
    // Rounded, so a product a hair under a whole number does not lose a sample: 0.05 s at 44100 is
    // index 2205. The comparison with the size is made in double, before a cast that could not
    // hold a huge value.
    const double index = std::round(seconds * rate);
    return index >= static_cast<double>(samples.size()) ? samples.size()
                                                        : static_cast<size_t>(index);
}

Wav readWav(const std::string& path) {
    Wav wav;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return wav;
    int rate = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t size = le32(&bytes[pos + 4]);
        const unsigned char* body = &bytes[pos + 8];
        // The size in the header may claim more than the file holds, so reading stops at the bytes
        // present. The loop condition keeps the subtraction from wrapping.
        const size_t available = std::min<size_t>(size, bytes.size() - pos - 8);
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && available >= 16) {
            const bool pcm16Mono = le16(body) == 1 && le16(body + 2) == 1 && le16(body + 14) == 16;
            if (!pcm16Mono)
                return wav;
            rate = static_cast<int>(le32(body + 4));
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0 && rate > 0) {
            // An odd last byte is dropped. The cast to int16_t restores the sign, and dividing by
            // 32768 maps -32768 to exactly -1.
            for (size_t i = 0; i + 1 < available; i += 2)
                wav.samples.push_back(static_cast<int16_t>(le16(body + i)) / 32768.0f);
            // Set only now, so a file with a format chunk but no data chunk stays invalid.
            wav.rate = rate;
            return wav;
        }
        pos += 8 + size + (size & 1);
    }
    return wav;
}

double rms(const Wav& wav, double begin, double end) {
    const size_t from = wav.at(begin), to = wav.at(end);
    if (to <= from)
        return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += wav.samples[i] * wav.samples[i];
    return std::sqrt(sum / (to - from));
}

double peak(const Wav& wav, double begin, double end) {
    double largest = 0;
    for (size_t i = wav.at(begin), to = wav.at(end); i < to; ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(wav.samples[i])));
    return largest;
}

double magnitudeAt(const Wav& wav, double begin, double end, double hz) {
    const size_t from = wav.at(begin), to = wav.at(end);
    const size_t n = to > from ? to - from : 0;
    // With a single sample the window below would divide by n - 1 = 0.
    if (n < 2)
        return 0;
    const double pi = std::acos(-1.0);
    const double coefficient = 2 * std::cos(2 * pi * hz / wav.rate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        // The window falls to zero at both ends of the stretch, which keeps a strong tone from
        // leaking into distant frequencies.
        const double window = 0.5 - 0.5 * std::cos(2 * pi * i / (n - 1));
        const double s0 = wav.samples[from + i] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push the sum slightly below zero, and its root would be NaN. Dividing by n
    // makes stretches of different length comparable: a steady sine of amplitude A reads about A /
    // 4 at its own frequency.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / n;
}

std::vector<double> strongestPeaks(const Wav& wav, double begin, double end, double lowHz,
                                   double highHz, size_t count) {
    const double step = 1.0;
    std::vector<double> spectrum;
    for (double hz = lowHz; hz <= highHz; hz += step)
        spectrum.push_back(magnitudeAt(wav, begin, end, hz));
    std::vector<std::pair<double, double>> peaks;  // magnitude, frequency
    // The two ends of the range have only one neighbour and are never peaks, so lowHz and highHz
    // must lie outside the tones looked for.
    for (size_t i = 1; i + 1 < spectrum.size(); ++i) {
        if (spectrum[i] < spectrum[i - 1] || spectrum[i] < spectrum[i + 1])
            continue;
        // Refine around the coarse peak.
        const double coarseHz = lowHz + i * step;
        double bestHz = coarseHz, best = spectrum[i];
        for (double hz = coarseHz - step; hz <= coarseHz + step; hz += 0.1) {
            const double m = magnitudeAt(wav, begin, end, hz);
            if (m > best) {
                best = m;
                bestHz = hz;
            }
        }
        peaks.emplace_back(best, bestHz);
    }
    // Pairs compare by magnitude first, so the strongest comes first and equal ones go by higher
    // frequency.
    std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<double> frequencies;
    for (size_t i = 0; i < peaks.size() && i < count; ++i) frequencies.push_back(peaks[i].second);
    return frequencies;
}

}  // namespace pipa::test
