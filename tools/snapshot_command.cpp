// `pipa snapshot OUT.png`: what the screen shows at a moment of the frame clock.
#include <jni.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "stage/snapshot.h"
#include "tools/desktop_host_runner.h"
#include "tools/song_session.h"
#include "tools/subcommand.h"

namespace {

const char* const kHelp =
    "usage: pipa snapshot OUT.png [--frame-size WxH] [--at SECONDS] [--edge PIXELS]\n"
    "                             [--song FILE [--mode listen|practice]]\n"
    "\n"
    "Runs the app on the desktop host, headless, for SECONDS of the frame clock\n"
    "(default 3) and writes what the screen shows then as a PNG of the frame size\n"
    "(default 720x1280). --edge is the host's unsafe top/bottom inset in pixels.\n"
    "With --song, the play scene shows the score FILE as a loaded song: SECONDS\n"
    "are counted from the start of its demonstration (the first note sounds at\n"
    "1 s), or, with --mode practice, the first practice tip is shown.\n";

int runSnapshot(const std::vector<std::string>& args) {
    std::string out, song, mode = "listen", frameSize = "720x1280";
    double at = 3.0;
    int edge = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--frame-size" && hasValue) {
            frameSize = args[++i];
        } else if (a == "--at" && hasValue) {
            at = std::atof(args[++i].c_str());
        } else if (a == "--edge" && hasValue) {
            edge = std::atoi(args[++i].c_str());
        } else if (a == "--song" && hasValue) {
            song = args[++i];
        } else if (a == "--mode" && hasValue) {
            mode = args[++i];
        } else if (out.empty() && a[0] != '-') {
            out = a;
        } else {
            std::fputs(kHelp, stderr);
            return 2;
        }
    }
    int width = 0, height = 0;
    if (out.empty() || std::sscanf(frameSize.c_str(), "%dx%d", &width, &height) != 2 || width < 1 ||
        height < 1 || width > 8192 || height > 8192 || !(at >= 0 && at <= 3600) ||
        (mode != "listen" && mode != "practice")) {
        std::fputs(kHelp, stderr);
        return 2;
    }

    if (song.empty()) {
        // The picture is taken at the start of the first frame (of the host's
        // 60 fps) whose clock reaches SECONDS, so the run lasts that frame too.
        char atText[32], runText[32];
        std::snprintf(atText, sizeof atText, "%.4f", at);
        const double frames = std::ceil(std::atof(atText) * 60 - 1e-6) + 1;
        std::snprintf(runText, sizeof runText, "%.6f", frames / 60);
        return pipa::tools::runDesktopHost({"--frame", frameSize, "--edge", std::to_string(edge),
                                            "--seconds", runText, "--snapshot",
                                            std::string(atText) + ":" + out, "--quiet-calls"});
    }

    pipa::tools::SongSession session;
    if (!session.start("pipa snapshot", width, height, edge) ||
        !session.loadSong("pipa snapshot", song))
        return 1;
    MainPlayScene* scene = session.scene();
    if (mode == "practice") {
        scene->onStaffViewBtn(StaffViewLayerDelegate::kPracticeButton);  // the practice button
        session.frame(0);
    } else {
        const float dt = 1.0f / 60;
        for (double t = 0; t + dt / 2 < at; t += dt) session.frame(dt);
    }
    if (!stage::writeSnapshot(out)) {
        std::fprintf(stderr, "pipa snapshot: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

pipa::tools::Registration registration({"snapshot",
                                        "write what the screen shows at a moment as a PNG",
                                        runSnapshot});

}  // namespace
