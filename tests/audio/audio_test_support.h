#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/audio/pipa_audio_engine.h"
#include "tests/support/jvm_env.h"

namespace pipa::test {

// A recorded host call split into its name and argument texts.
struct HostCall {
    std::string name;
    std::vector<std::string> args;

    float floatArg(size_t index) const;
    int intArg(size_t index) const;
};
HostCall parseCall(const std::string& line);

// A fresh pipa engine of its own (not the app's singleton) over a recording
// host; its update is driven by the test, frame by frame.
class AudioEngineTest : public JvmTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The calls recorded since the last take, and forgets them.
    std::vector<std::string> takeCalls();
    // Runs `frames` updates of `dt` and returns each frame's calls.
    std::vector<std::vector<std::string>> runFrames(int frames, float dt);

    std::unique_ptr<RecordingHost> host;
    PipaAudioEngine* engine = nullptr;
};

}  // namespace pipa::test
