// `pipa snapshot OUT.png`: what the screen shows at a moment of the frame clock.
#include <jni.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "stage/jni_helper.h"
#include "stage/log.h"
#include "stage/snapshot.h"
#include "tools/desktop_host_runner.h"
#include "tools/song_session.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"
#include "tools/user_score.h"

namespace {

const char* const kHelp =
    "usage: pipa snapshot OUT.png [OPTIONS]\n"
    "\n"
    "Runs the app on the desktop host, headless, and writes what the screen shows\n"
    "at a moment as a PNG of the frame size.\n"
    "\n"
    "Without --song the app runs from its start (the loading scene, then the home\n"
    "screen) and --at counts seconds of the frame clock from that start.\n"
    "With --song FILE the play scene shows the score FILE as a loaded song. In\n"
    "listening mode --at counts seconds from the start of the demonstration, whose\n"
    "clock starts at -1: --at T shows the score at time T - 1, the startTime of\n"
    "`pipa notes` and the clock of `pipa timeline`, so the first note sounds at\n"
    "--at 1. With --mode practice the first practice tip is shown at once.\n"
    "\n"
    "Options:\n"
    "  --at SECONDS          when to take the picture, 0 to 3600 (default 3); not\n"
    "                        with --mode practice\n"
    "  --frame-size WxH      the frame in pixels, each side 1 to 8192 (default\n"
    "                        720x1280); --frame is the same option\n"
    "  --edge PIXELS         the host's unsafe top/bottom inset, 0 to less than half\n"
    "                        the frame height (default 0)\n"
    "  --song FILE           a MusicXML score shown as a loaded song\n"
    "  --mode listen|practice   with --song: the demonstration (default) or practice\n"
    "  --novice              the host's novice setting: the strings show the\n"
    "                        numbered-notation names of their natural notes\n"
    "  --verbose             also print the engine's log lines on stderr\n"
    "  -h, --help            print this help\n"
    "\n"
    "Exit status: 0 when the picture was written; 1 when the score reads but has\n"
    "nothing to play, or the picture could not be made or written; 2 for a usage\n"
    "error or a bad score file (one that cannot be read or is refused). One line\n"
    "on stderr says why. FILE is only read, never changed.\n";

// "WxH" with whole numbers of pixels from 1 to 8192.
bool parseFrameSize(const std::string& text, int& width, int& height) {
    // Checks the shape before any number is read: one 'x' with one to four digits on each side and
    // nothing else, so signs, blanks and a second 'x' are refused. For "720x1280" x is 3 and 8 - 3
    // - 1 = 4 digits follow it.
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size() ||
        text.find_first_not_of("0123456789x") != std::string::npos ||
        text.find('x', x + 1) != std::string::npos || x > 4 || text.size() - x - 1 > 4) {
        return false;
    }
    // Four digits at most reach std::stoi, so it cannot throw or overflow here.
    width = std::stoi(text.substr(0, x));
    height = std::stoi(text.substr(x + 1));
    // Zero and sizes such as 9999 pass the shape test and fail here; width and height have been
    // overwritten by then.
    return width >= 1 && width <= 8192 && height >= 1 && height <= 8192;
}

// Checks the whole command line first, then takes one of two ways: without --song a desktop host
// run takes the picture itself, with --song a SongSession is stepped here and the picture is
// written at the end.
int runSnapshot(const std::vector<std::string>& args) {
    pipa::tools::ToolCommandLine line("pipa snapshot",
                                      {"--frame-size", "--at", "--edge", "--song", "--mode"},
                                      {"--verbose", "--novice"});
    line.addAlias("--frame", "--frame-size");  // what demo and play call it
    // A status of 0 or more ends the tool (help printed or usage error); -1 means go on.
    if (int status = line.parse(args, kHelp, {"OUT.png"}); status >= 0)
        return status;
    const std::string& out = line.operand(0);
    const std::string song = line.value("--song");
    const std::string frameSize = line.value("--frame-size", "720x1280");
    std::string mode = "listen";
    double at = 3.0;
    int width = 0, height = 0, edge = 0;
    // This comes before --edge is read, because the limit of the inset is worked out from height.
    if (!parseFrameSize(frameSize, width, height)) {
        return line.badValueError("--frame-size", "WIDTHxHEIGHT, each 1 to 8192 pixels");
    }
    // The integer division keeps the inset below half the height: 639 for 1280, 0 for a height of
    // 1. The first bad value has printed its message, so the status is all that is left to return.
    if (!line.numberValue("--at", 0, 3600, "seconds from 0 to 3600", at) ||
        !line.intValue("--edge", 0, (height - 1) / 2, edge) ||
        !line.choiceValue("--mode", {"listen", "practice"}, mode)) {
        return 2;
    }
    if (line.has("--mode") && !line.has("--song"))
        return line.usageError("--mode needs --song");
    if (mode == "practice" && line.has("--at"))
        return line.usageError("--at does not apply to --mode practice");
    // Both paths are checked before a host or VM is started, so a mistyped name fails at once.
    if (!line.outputFile(out) || (line.has("--song") && !line.inputScore(song)))
        return 2;
    stage::setPlatformLogMuted(!line.has("--verbose"));

    if (!line.has("--song")) {
        // The picture is taken at the start of the first frame (of the host's
        // 60 fps) whose clock reaches SECONDS, so the run lasts that frame too.
        char atText[32], runText[32];
        std::snprintf(atText, sizeof atText, "%.4f", at);
        // Counts from the rounded text, the same number the host is given. For 3 s: 3 * 60 = 180
        // frames, plus the one that takes the picture, is 181, so the run lasts 3.016667 s. Taking
        // off 1e-6 keeps a product a hair above a whole number from costing an extra frame.
        const double frames = std::ceil(std::atof(atText) * 60 - 1e-6) + 1;
        std::snprintf(runText, sizeof runText, "%.6f", frames / 60);
        std::vector<std::string> host = {
            "--frame-size", frameSize, "--edge",     std::to_string(edge),
            "--seconds", runText,   "--snapshot", std::string(atText) + ":" + out,
            "--quiet"};
        if (line.has("--novice"))
            host.insert(host.end(), {"--novice", "true"});
        return pipa::tools::runDesktopHost(host);
    }

    // Declared before the session and so destroyed after it: the notes still exist while the
    // session takes the scene down.
    pipa::tools::UserScore score;
    if (!score.readToPlay("pipa snapshot", song))
        return score.failureStatus();
    pipa::tools::SongSession session;
    if (!session.start("pipa snapshot", width, height, edge))
        return 1;
    // Must stand between start, which installs the recording host, and playSong, where the setting
    // is read.
    if (line.has("--novice")) {
        // The scene reads the setting again when the song starts.
        stage::JniHelper::callStaticVoidMethod("com/vantorel/hostsim/TestControl", "script",
                                               "(Ljava/lang/String;Ljava/lang/String;)V",
                                               "isNoviceNo", "true");
    }
    session.playSong(score.notes());
    MainPlayScene* scene = session.scene();
    if (mode == "practice") {
        scene->onStaffViewBtn(StaffViewLayerDelegate::kPracticeButton);  // the practice button
        // A frame of zero seconds brings the screen up to date without moving the clock.
        session.frame(0);
    } else {
        const float dt = 1.0f / 60;
        // The half frame rounds to the nearest whole number of frames: 3 s runs 180 frames, 0.02 s
        // runs one and 0 s none.
        for (double t = 0; t + dt / 2 < at; t += dt) session.frame(dt);
    }
    // Has to happen while the session lives, since its destructor ends the director.
    if (!stage::writeSnapshot(out)) {
        std::fprintf(stderr, "pipa snapshot: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

// Constructing this static object adds the subcommand to the list before main looks anything up.
pipa::tools::Registration registration({"snapshot",
                                        "write what the screen shows at a moment as a PNG",
                                        runSnapshot});

}  // namespace
