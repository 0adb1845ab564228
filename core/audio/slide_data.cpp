/*
 * Makes a slide with default fields, which BaseAudioEngine::slideEffect fills before listing it.
 */
#include "core/audio/slide_data.h"

SlideData* SlideData::create() {
    return stage::createWithInit<SlideData>();
}
