/*
 * Makes a fade at full volume; the caller sets soundId before adding it.
 */
#include "core/audio/volume_data.h"

VolumeData* VolumeData::create() {
    return stage::createWithInit<VolumeData>();
}
