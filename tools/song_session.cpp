/*
 * Runs the app's play scene inside a command-line tool, with a Java host that records the calls
 * made to it. A session is started once, is given a song, and is then moved on by the caller one
 * frame at a time; between frames the caller collects the recorded calls as text lines. The
 * director, the file settings and the VM are shared by the whole process, while the session itself
 * owns the scratch directory. Two helpers turn a recorded call into numbers and a float into JSON
 * text.
 */
#include "tools/song_session.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/app/pipa_app.h"
#include "core/play/main_play_scene.h"
#include "hostsim/launcher/jvm_launcher.h"
#include "stage/array.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/jni_helper.h"
#include "tools/tool_jvm.h"

namespace pipa::tools {

namespace {
constexpr const char* kControl = "com/vantorel/hostsim/TestControl";
}

// A directory that could not be made shows as an empty path, which start reports.
SongSession::SongSession() : workDir_("pipa-tool") {}

SongSession::~SongSession() {
    // The scene goes before its writable directory does.
    stage::Director::getInstance()->end();
}

// The order matters: VM, recording host, scripted inset, paths and frame size are in place before
// the scene is created. After a false return the session must not be given a song, as scene_ may
// still be null.
bool SongSession::start(const char* tool, int frameWidth, int frameHeight, int edgeInset) {
    if (workDir_.path().empty()) {
        std::fprintf(stderr, "%s: cannot make a temporary directory\n", tool);
        return false;
    }
    hostsim::JvmOptions options = toolJvmOptions();
    if (hostsim::startJvm(options) == nullptr) {
        std::fprintf(stderr, "%s: the Java VM could not be started\n", tool);
        return false;
    }
    // The first call into the host's classes, so its failure also tells that they are absent.
    if (!stage::JniHelper::callStaticVoidMethod(kControl, "installRecording", "()V")) {
        std::fprintf(stderr, "%s: the desktop host is missing\n", tool);
        return false;
    }
    stage::JniHelper::callStaticVoidMethod(kControl, "script",
                                           "(Ljava/lang/String;Ljava/lang/String;)V", "getEdgeTB",
                                           std::to_string(edgeInset));
    stage::FileUtils& files = stage::FileUtils::getInstance();
    // What the app writes goes to the scratch directory and disappears with the session.
    files.setWritablePath(workDir_.path());
    files.setResourceRoot(PIPA_BINARY_DIR "/assets");
    stage::Director* director = stage::Director::getInstance();
    director->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    PipaApp::configureScreenAndAssets();
    scene_ = MainPlayScene::createScene();
    if (scene_ == nullptr) {
        std::fprintf(stderr, "%s: the play scene could not be made\n", tool);
        return false;
    }
    director->runWithScene(scene_);
    // One pass of zero seconds lets the director take up the scene before a song is handed over.
    director->mainLoop(0);
    return true;
}

// Needs a start that returned true, because scene_ is used unchecked.
void SongSession::playSong(const stage::Array* notes) {
    scene_->setSongNotes(notes);
    scene_->showMode(SceneMode::Listening);
    // A score of the learner's own has no pages on the content server (no puId):
    // the score panel says so, as the app's does for such a song.
    scene_->getStaff();
    // Plays the list held by the scene's performance, not the argument, so note indexes refer to
    // that list.
    scene_->notesAutoPlay(scene_->state().performance().notes());
    // Throws away the calls made while setting up; the next caller sees just those of the frames
    // that follow.
    takeHostCalls();
}

void SongSession::frame(float dt) {
    stage::Director::getInstance()->mainLoop(dt);
}

void SongSession::touchBegin(int id, float x, float y) {
    stage::Director::getInstance()->getEventDispatcher().touchesBegan({{id, stage::Vec2(x, y)}});
}

void SongSession::touchEnd(int id, float x, float y) {
    stage::Director::getInstance()->getEventDispatcher().touchesEnded({{id, stage::Vec2(x, y)}});
}

std::vector<std::string> SongSession::takeHostCalls() {
    std::string text;
    // A failed call leaves `text` empty: no calls to take.
    (void)stage::JniHelper::tryCallStaticStringMethod(text, kControl, "calls",
                                                      "()Ljava/lang/String;");
    // Clearing after the read means a call is handed out once.
    stage::JniHelper::callStaticVoidMethod(kControl, "clearCalls", "()V");
    std::vector<std::string> calls;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
}

// Reads "playSimple(21, 1, 1, true)" as sample 21 with the wheel flag set. For other calls it
// returns false and leaves both outputs alone.
bool parsePlaySimple(const std::string& call, int& sample, bool& wheel) {
    const std::string prefix = "playSimple(";
    if (call.compare(0, prefix.size(), prefix) != 0)
        return false;
    char* end = nullptr;
    long value = std::strtol(call.c_str() + prefix.size(), &end, 10);
    // No digits were read after the bracket.
    if (end == call.c_str() + prefix.size())
        return false;
    sample = static_cast<int>(value);
    wheel = call.find("true)") != std::string::npos;
    return true;
}

std::string jsonFloat(float value) {
    char text[32];
    // Tries more digits until the text reads back equal; nine are enough for any finite float.
    // 0.1f stops at "0.1" since %g drops trailing zeros, while 1.0f / 60 needs eight digits:
    // "0.016666668".
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

}  // namespace pipa::tools
