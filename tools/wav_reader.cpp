/*
 * Loads a whole WAV file into memory, walks its chunks to find the format and the samples, and
 * averages the channels into one float per frame; the other direction writes floats as 16-bit mono
 * PCM behind a 44-byte header. The walk ends at the data chunk, so the format chunk has to come
 * before it. Every check is done before `out` is touched, so a failed read leaves it as it was.
 * Numbers are put together and taken apart byte by byte, lowest first, whatever the host's byte
 * order.
 */
#include "tools/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pipa::tools {

namespace {

// The top byte is widened before its shift because 0x80 or more shifted by 24 does not fit a
// signed int. Bytes 44 AC 00 00 give 0xAC44, or 44100.
uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

}  // namespace

bool readWav(const std::string& path, WavSamples& out, std::string& problem) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = "cannot be opened";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        problem = "is not a WAV file (no RIFF WAVE header)";
        return false;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    // Eight bytes must remain for the chunk's name and size, which also keeps `available` from
    // going below zero.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const uint32_t size = le32(chunk + 4);
        const size_t available = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end 16 bytes into the chunk's body, so a shorter one would be
            // read past its end.
            if (size < 16 || size > available) {
                problem = "has a cut-off format chunk";
                return false;
            }
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            // The sub-format starts 24 bytes into the body, so its first two bytes need a size of
            // 26.
            if (format == kExtensible && size >= 26)
                format = le16(chunk + 32);  // the sub-format GUID's first two bytes
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // A writer that streams may leave the size open: take what is there.
            dataSize = std::min<size_t>(size, available);
            break;
        }
        // An odd-sized chunk is followed by one pad byte: a body of 5 bytes moves on by 14.
        at += 8 + size + (size & 1);
    }
    if (format == 0) {
        problem = "has no format chunk";
        return false;
    }
    const bool pcm16 = format == kPcm && bits == 16;
    const bool float32 = format == kFloat && bits == 32;
    if (!pcm16 && !float32) {
        problem = "is encoded as format " + std::to_string(format) + " with " +
                  std::to_string(bits) + " bits (16-bit PCM or 32-bit float are read)";
        return false;
    }
    // Zero channels would make the frame size below a division by zero, and the rate's limit lets
    // it fit an int.
    if (channels == 0 || rate == 0 || rate > 1000000) {
        problem = "has " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz";
        return false;
    }
    if (!data) {
        problem = "has no data chunk";
        return false;
    }
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2
    // frames.
    const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    const size_t frames = dataSize / frameBytes;
    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    out.mono.assign(frames, 0.0f);
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (uint16_t c = 0; c < channels; ++c) {
            const unsigned char* p = data + f * frameBytes + c * (bits / 8);
            if (pcm16) {
                // The signed cast brings back negative samples: 0x8000 becomes -32768 and so
                // exactly -1.
                sum += static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
            } else {
                float value;
                const uint32_t raw = le32(p);
                std::memcpy(&value, &raw, 4);
                // One NaN or infinity would spoil the whole frame's average, so it counts as
                // silence.
                sum += std::isfinite(value) ? value : 0.0f;
            }
        }
        out.mono[f] = sum / channels;
    }
    return true;
}

bool writeWav(const std::string& path, const std::vector<float>& mono, int sampleRate) {
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    const uint32_t dataBytes = static_cast<uint32_t>(mono.size() * 2);
    auto put32 = [&](uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 24)};
        file.write(reinterpret_cast<const char*>(b), 4);
    };
    auto put16 = [&](uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        file.write(reinterpret_cast<const char*>(b), 2);
    };
    file.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of data
    // header, then the samples.
    put32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(kPcm);
    put16(1);
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    file.write("data", 4);
    put32(dataBytes);
    for (float sample : mono) {
        const float clipped = std::clamp(std::isfinite(sample) ? sample : 0.0f, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1 within 16 bits; read back, it comes out as 32767/32768, just
        // under full scale.
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0f))));
    }
    return static_cast<bool>(file);
}

}  // namespace pipa::tools
