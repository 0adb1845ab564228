#pragma once

#include <cstdint>

namespace pipa::listen {

// The sizes the analysis works with at one sample rate. Hops and windows are
// whole samples so that every onset is a sample count of the input.
struct ListenFormat {
    int sampleRate = 0;
    int hop = 0;           // onset frames advance by this many samples (about 5.8 ms)
    int onsetWindow = 0;   // the onset spectrum's window
    int pitchWindow = 0;   // audio after an onset that a heard note is named from
    int judgeWindow = 0;   // audio after an onset that an expected key is first checked on
    int fftSize = 0;       // the pitch spectra's transform (zero-padded windows)

    bool valid() const { return sampleRate > 0; }
    double seconds(int64_t samples) const { return static_cast<double>(samples) / sampleRate; }
    int samplesOf(double seconds) const { return static_cast<int>(seconds * sampleRate + 0.5); }
};

// The format for a host's rate: 44.1 and 48 kHz, and 16 and 22.05 kHz for
// hosts that can only open those. Any other rate gives an invalid format.
ListenFormat listenFormatFor(int sampleRate);

}  // namespace pipa::listen
