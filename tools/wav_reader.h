#pragma once

#include <string>
#include <vector>

namespace pipa::tools {

// The samples of a WAV file, mixed down to one channel, full scale 1.
struct WavSamples {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> mono;
};

// Reads 16-bit PCM or 32-bit float WAV (any number of channels, mixed down).
// False with `problem` set (one line, without the file name) for anything
// else: no such file, not a RIFF WAVE, another encoding, a cut-off file.
bool readWav(const std::string& path, WavSamples& out, std::string& problem);

// Writes 16-bit mono PCM (tests and benchmarks make their material with it).
bool writeWav(const std::string& path, const std::vector<float>& mono, int sampleRate);

}  // namespace pipa::tools
