/*
 * Appends the name of each sound request to one shared list, in call order, and plays nothing; the
 * list grows until clearRequests() empties it.
 */
#include "stage/engine_audio.h"

namespace stage {

EngineAudio& EngineAudio::getInstance() {
    static EngineAudio audio;
    return audio;
}

void EngineAudio::pauseAllEffects() {
    requests_.push_back("pauseAllEffects");
}
void EngineAudio::pauseBackgroundMusic() {
    requests_.push_back("pauseBackgroundMusic");
}
void EngineAudio::resumeAllEffects() {
    requests_.push_back("resumeAllEffects");
}
void EngineAudio::resumeBackgroundMusic() {
    requests_.push_back("resumeBackgroundMusic");
}
void EngineAudio::end() {
    requests_.push_back("end");
}

}  // namespace stage
