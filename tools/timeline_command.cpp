// `pipa timeline FILE [--fps N]`: every strike of the demonstration, frame by frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "core/score/pipa_strings.h"
#include "core/score/song_book.h"
#include "tools/song_session.h"
#include "tools/subcommand.h"

namespace {

const char* const kHelp =
    "usage: pipa timeline FILE [--fps N]\n"
    "\n"
    "Reads the MusicXML score FILE, hands it to the play scene as a loaded song\n"
    "(listening mode), runs frames of 1/N s (default 60) until the demonstration\n"
    "ends and prints one JSON object per strike:\n"
    "  frame  frame number from 1, counted from the start of the demonstration\n"
    "  clock  the demonstration clock at the strike (seconds; the song starts at -1)\n"
    "  note   index of the note in the sorted note list\n"
    "  key    its key number\n"
    "  index  extended press index (string * 30 + code; code 29 = open string)\n"
    "  string, fret, sample (the number sent to the host), wheel (wheel-finger sound)\n"
    "then {\"strikes\": N, \"endFrame\": F} with the frame in which the demonstration\n"
    "ended. FILE is read through a copy and never changed.\n";

int runTimeline(const std::vector<std::string>& args) {
    std::string file;
    int fps = 60;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (args[i] == "--fps") {
            if (i + 1 >= args.size()) {
                std::fputs(kHelp, stderr);
                return 2;
            }
            fps = std::atoi(args[++i].c_str());
        } else if (file.empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            std::fputs(kHelp, stderr);
            return 2;
        }
    }
    if (file.empty() || fps < 1 || fps > 1000) {
        std::fputs(kHelp, stderr);
        return 2;
    }

    pipa::tools::SongSession session;
    if (!session.start("pipa timeline") || !session.loadSong("pipa timeline", file))
        return 1;
    MainPlayScene* scene = session.scene();
    const SongBook* last = scene->notes->at<SongBook>(scene->notes->count() - 1);
    // The demonstration ends one second after the last note; a hostile score
    // with an absurd length still ends the tool within six hours of clock.
    const double songSeconds = std::min(static_cast<double>(last->endTime), 6 * 3600.0);
    const long maxFrames = static_cast<long>((songSeconds + 60.0) * fps) + 600;
    const float dt = 1.0f / static_cast<float>(fps);

    long frame = 0;
    long strikes = 0;
    long endFrame = -1;
    while (frame < maxFrames) {
        ++frame;
        session.frame(dt);
        for (const std::string& call : session.takeHostCalls()) {
            int sample = 0;
            bool wheel = false;
            if (!pipa::tools::parsePlaySimple(call, sample, wheel))
                continue;
            const int index = scene->soundingIndex;
            const int noteIndex = scene->playIndex - 1;
            const SongBook* note = scene->notes->at<SongBook>(static_cast<size_t>(noteIndex));
            std::printf(
                "{\"frame\": %ld, \"clock\": %s, \"note\": %d, \"key\": %d, \"index\": %d, "
                "\"string\": %d, "
                "\"fret\": %d, \"sample\": %d, \"wheel\": %s}\n",
                frame, pipa::tools::jsonFloat(scene->playClock).c_str(), noteIndex,
                note != nullptr ? note->key : -1, index,
                pressIndexString(PipaView::Extended, index),
                pressIndexFret(PipaView::Extended, index), sample, wheel ? "true" : "false");
            ++strikes;
        }
        if (!scene->isScheduled("onTimer")) {
            endFrame = frame;
            break;
        }
    }
    std::printf("{\"strikes\": %ld, \"endFrame\": %ld}\n", strikes, endFrame);
    std::fflush(stdout);
    return endFrame > 0 ? 0 : 1;
}

pipa::tools::Registration registration(
    {"timeline", "print every strike of a song's demonstration as JSON lines", runTimeline});

}  // namespace
