/*
 * Splits recorded host calls into a name and argument texts, and sets up an engine over a
 * recording host for audio tests. The host gathers calls as lines; takeCalls copies and clears
 * them, so each take holds only what came since the last. runFrames relies on that to sort calls
 * by frame.
 */
#include "tests/audio/audio_test_support.h"

#include <cstdlib>

#include "stage/autorelease_pool.h"

namespace pipa::test {

// A missing argument reads as 0, just like a real zero, so tests compare the name or the number of
// calls as well.
float HostCall::floatArg(size_t index) const {
    return index < args.size() ? std::strtof(args[index].c_str(), nullptr) : 0.0f;
}

int HostCall::intArg(size_t index) const {
    return index < args.size() ? std::atoi(args[index].c_str()) : 0;
}

HostCall parseCall(const std::string& line) {
    HostCall call;
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    call.name = line.substr(0, open);
    // Without a bracket the whole line becomes the name; "pauseSoundAll()" ends here with no
    // arguments.
    if (open == std::string::npos || close == std::string::npos || close <= open + 1)
        return call;
    const std::string inside = line.substr(open + 1, close - open - 1);
    size_t start = 0;
    while (start <= inside.size()) {
        size_t comma = inside.find(", ", start);
        if (comma == std::string::npos) {
            call.args.push_back(inside.substr(start));
            break;
        }
        call.args.push_back(inside.substr(start, comma - start));
        // Skips the comma and its space: in "18, 1.0" the comma is at 2 and the next argument
        // starts at 4.
        start = comma + 2;
    }
    return call;
}

void AudioEngineTest::SetUp() {
    JvmTest::SetUp();
    if (HasFatalFailure())
        return;
    host = std::make_unique<RecordingHost>();
    engine = PipaAudioEngine::create();
    ASSERT_NE(engine, nullptr);
    engine->retain();
    // Drops whatever creating the engine recorded, so a test's first take starts empty.
    host->clearCalls();
}

void AudioEngineTest::TearDown() {
    if (engine != nullptr)
        engine->release();
    engine = nullptr;
    // Drained before the host goes, so an engine destroyed here still has its host.
    stage::AutoreleasePool::getInstance().drain();
    host.reset();
    JvmTest::TearDown();
}

std::vector<std::string> AudioEngineTest::takeCalls() {
    std::vector<std::string> calls = host->calls();
    host->clearCalls();
    return calls;
}

std::vector<std::vector<std::string>> AudioEngineTest::runFrames(int frames, float dt) {
    std::vector<std::vector<std::string>> perFrame;
    for (int i = 0; i < frames; ++i) {
        engine->update(dt);
        perFrame.push_back(takeCalls());
    }
    return perFrame;
}

}  // namespace pipa::test
