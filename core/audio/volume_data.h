#pragma once

#include <cstdint>

#include "stage/ref.h"

// One pending volume fade of a host sound; the fade list of BaseAudioEngine
// holds the only reference.
class VolumeData : public stage::Ref {
public:
    static VolumeData* create();  // autoreleased
    bool init() { return true; }

    int32_t soundId = -1;      // host sound being faded
    float startVolume = 1.0f;  // volume at the start of the fade
    float volume = 1.0f;       // volume last sent to the host
    float elapsed = 0.0f;      // seconds of fading so far
    float delay = 0.0f;        // seconds to wait before fading starts

private:
    VolumeData() = default;
    friend VolumeData* stage::createWithInit<VolumeData>();
};
