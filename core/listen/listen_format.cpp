#include "core/listen/listen_format.h"

namespace pipa::listen {

ListenFormat listenFormatFor(int sampleRate) {
    ListenFormat format;
    int scale = 0;  // windows in units of the 44.1 kHz sizes
    switch (sampleRate) {
        case 44100:
        case 48000: scale = 4; break;
        case 22050: scale = 2; break;
        case 16000: scale = 1; break;  // 1024-sample pitch windows: 64 ms at this rate
        default: return format;
    }
    format.sampleRate = sampleRate;
    format.hop = 64 * scale;
    format.onsetWindow = 256 * scale;
    format.pitchWindow = 512 * scale;
    format.judgeWindow = 256 * scale;
    format.fftSize = 1024 * scale;
    if (sampleRate == 16000) {
        format.hop = 96;
        format.onsetWindow = 384;
        format.pitchWindow = 768;
        format.judgeWindow = 384;
        format.fftSize = 2048;
    }
    return format;
}

}  // namespace pipa::listen
