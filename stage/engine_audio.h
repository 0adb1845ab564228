#pragma once

#include <string>
#include <vector>

namespace stage {

// The engine's own sound output. The app plays its music through the host, so
// on the desktop this only keeps what it was asked, for the demo and the tests.
class EngineAudio {
public:
    static EngineAudio& getInstance();
    void pauseAllEffects();
    void pauseBackgroundMusic();
    void resumeAllEffects();
    void resumeBackgroundMusic();
    void end();
    const std::vector<std::string>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

private:
    EngineAudio() = default;
    std::vector<std::string> requests_;
};

}  // namespace stage
