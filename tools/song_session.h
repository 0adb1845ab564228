#pragma once

#include <string>
#include <vector>

#include "tools/scratch_dir.h"

class MainPlayScene;
namespace stage {
class Array;
}

namespace pipa::tools {

// The app on the desktop host without its window: the JVM with a recording
// host, the play scene on a 720 x 1280 screen, and a song handed to the scene
// as a loaded song without score pages is (listening mode, the score panel's
// status, notesAutoPlay).
class SongSession {
public:
    SongSession();
    ~SongSession();
    SongSession(const SongSession&) = delete;
    SongSession& operator=(const SongSession&) = delete;

    // Starts the host and the scene on a frame of the given size with the host's
    // unsafe edge inset; false with a message on stderr when not.
    bool start(const char* tool, int frameWidth = 720, int frameHeight = 1280, int edgeInset = 0);
    // Gives the scene these records (see UserScore) and starts the demonstration.
    void playSong(const stage::Array* notes);

    void frame(float dt);
    void touchBegin(int id, float x, float y);
    void touchEnd(int id, float x, float y);
    // The host calls made since the last call of this, one "name(args)" each.
    std::vector<std::string> takeHostCalls();

    MainPlayScene* scene() const { return scene_; }

private:
    ScratchDir workDir_;
    MainPlayScene* scene_ = nullptr;
};

// A "playSimple(sample, factor, gain, wheel)" call's sample and flag.
bool parsePlaySimple(const std::string& call, int& sample, bool& wheel);
// Shortest text that reads back as the same float.
std::string jsonFloat(float value);

}  // namespace pipa::tools
