#pragma once

#include <cstdint>

#include "stage/ref.h"

// One pending pitch slide of a host sound; the slide list of BaseAudioEngine
// holds the only reference.
class SlideData : public stage::Ref {
public:
    static SlideData* create();  // autoreleased
    bool init() { return true; }

    int32_t noteIndex = -1;  // press index of the note that started it, for the caller
    int32_t soundId = -1;    // host sound whose pitch slides
    float basePitch = 1.0f;  // pitch factor the slide is relative to
    int32_t semitones = 0;   // size and direction; the magnitude picks the ratio
    float delay = 0.0f;      // seconds from registration to the start of the slide
    float duration = 0.0f;   // length of the slide in seconds
    float curve = 0.0f;      // cubic coefficient (ratio - 1) / duration^3
    float elapsed = 0.0f;    // seconds since registration

private:
    SlideData() = default;
    friend SlideData* stage::createWithInit<SlideData>();
};
