// `pipa timeline FILE`: every strike of the demonstration, frame by frame.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "core/score/pipa_strings.h"
#include "core/score/song_book.h"
#include "stage/log.h"
#include "tools/song_session.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"
#include "tools/user_score.h"

namespace {

const char* const kHelp =
    "usage: pipa timeline FILE [--fps N] [--as-performed] [--verbose]\n"
    "\n"
    "Reads the MusicXML score FILE, hands it to the play scene as a loaded song\n"
    "(listening mode), runs frames of 1/N s until the demonstration ends and prints\n"
    "on stdout one JSON object per strike:\n"
    "  frame   frame number, from 1 at the start of the demonstration\n"
    "  clock   the demonstration clock at the strike, in seconds. It starts at -1,\n"
    "          so a note with startTime T (`pipa notes`, from 0) is struck in the\n"
    "          first frame whose clock reaches T, T + 1 s after the start\n"
    "  note    index of the note in the note list sorted by start time, the line\n"
    "          number of `pipa notes` from 0 (not its noteId, which is the reading\n"
    "          order within a part)\n"
    "  key     MIDI note number of the note (middle C = 60)\n"
    "  index   extended press index: string * 30 + code, code 0..28 for frets 1..29\n"
    "          and 29 for the open string\n"
    "  string  0..3, from the lowest string\n"
    "  fret    0 for the open string\n"
    "  sample  the sample number sent to the host: a pluck of key K is K - 39, its\n"
    "          wheel-finger sound K - 2\n"
    "  wheel   true for a wheel-finger note (the \"WheelFinger\" mark, see\n"
    "          `pipa notes --help`)\n"
    "then {\"strikes\": N, \"endFrame\": F}, F the frame in which the demonstration\n"
    "ended: the first whose clock is past the endTime of the last note. Rests and\n"
    "tied continuations are not struck; at most one note starts per frame, so the\n"
    "notes of a chord are struck in consecutive frames.\n"
    "\n"
    "Options:\n"
    "  --fps N      frames per second, a whole number from 1 to 1000 (default 60)\n"
    "  --rate R     the playing rate, 0.25 to 1.5 (default 1): the demonstration's\n"
    "               clock advances R seconds per second\n"
    "  --loop P     play passage P (from 0) on a loop; passages are the --segment\n"
    "               ranges, else 4 measures each (see `pipa notes`'s measure)\n"
    "  --passes N   with --loop: the passes to play, 1 to 10000 (default 1); the\n"
    "               last line is then {\"strikes\": N, \"passes\": N, \"endFrame\": F}\n"
    "  --segment T  the song's passages as measure ranges, as \"1-8,9-16\"\n"
    "  --as-performed\n"
    "               read the score as it is performed (see `pipa notes --help`):\n"
    "               repeats played out, each performed note its own strike, a\n"
    "               song too long to perform a bad file\n"
    "  --verbose    also print the engine's log lines on stderr\n"
    "  -h, --help   print this help\n"
    "\n"
    "Exit status: 0 when the demonstration ended; 1 when the score reads but has\n"
    "nothing to play, or the run failed; 2 for a usage error or a bad score file\n"
    "(one that cannot be read or is refused). One line on stderr says why. FILE is\n"
    "only read, never changed.\n";

// Prepares the song, works out how many frames the run may take, then steps the session and prints
// a line for each strike found among the host calls of a frame. The scene is asked for the note
// behind a strike, as the call itself carries no note index.
int runTimeline(const std::vector<std::string>& args) {
    pipa::tools::ToolCommandLine line("pipa timeline",
                                      {"--fps", "--rate", "--loop", "--passes", "--segment"},
                                      {"--verbose", "--as-performed"});
    if (int status = line.parse(args, kHelp, {"FILE"}); status >= 0)
        return status;
    // A loop of -1 means that no passage loop was asked for; the option itself accepts 0 and up.
    int fps = 60, loop = -1, passes = 1;
    double rate = 1.0;
    const std::string& file = line.operand(0);
    // A check that fails has already printed its message and stops the chain, so one line reaches
    // stderr. Options that were not given keep the defaults above.
    if (!line.intValue("--fps", 1, 1000, fps) ||
        !line.numberValue("--rate", PassagePractice::kMinPlaybackRate,
                          PassagePractice::kMaxPlaybackRate, "a rate from 0.25 to 1.5", rate) ||
        !line.intValue("--loop", 0, 100000, loop) || !line.intValue("--passes", 1, 10000, passes) ||
        !line.inputScore(file))
        return 2;
    if (line.has("--passes") && !line.has("--loop"))
        return line.usageError("--passes needs --loop");
    stage::setPlatformLogMuted(!line.has("--verbose"));

    pipa::tools::UserScore score;
    // Has to be set before readToPlay, which does the reading.
    score.setPerformed(line.has("--as-performed"));
    if (!score.readToPlay("pipa timeline", file))
        return score.failureStatus();
    pipa::tools::SongSession session;
    if (!session.start("pipa timeline"))
        return 1;
    MainPlayScene* scene = session.scene();
    // The song choice with its passage ranges, and the rate below, are set before playSong starts
    // the demonstration.
    scene->setChosenSong(SongChoice::ownScore(line.value("--segment")));
    // Left alone when not given, so the scene keeps its own rate; the run length below asks the
    // scene for the rate rather than using the option.
    if (line.has("--rate"))
        scene->setPlaybackRate(static_cast<float>(rate));
    session.playSong(score.notes());
    if (loop >= 0) {
        scene->setPassageLoop(loop);
        // How many passages the song has is known only after loading, so a number that is too high
        // shows as a loop that did not start.
        if (!scene->state().practice().isLooping()) {
            std::fprintf(stderr, "pipa timeline: %s: no passage %d (the song has %zu)\n",
                         file.c_str(), loop, scene->state().practice().passages().size());
            return 1;
        }
    }
    const SongBook* last = scene->state().performance().notes()->at<SongBook>(
        scene->state().performance().notes()->count() - 1);
    // The run covers the song's time at its rate plus one frame per note (a
    // chord strikes one note a frame), and stops at once past six hours.
    constexpr double kMaxSeconds = 6 * 3600.0;
    double songSeconds = static_cast<double>(last->endTime);
    long strikesToCome = static_cast<long>(scene->state().performance().notes()->count());
    if (scene->state().practice().isLooping()) {
        const Passage& p = scene->state().practice().passages()[static_cast<size_t>(loop)];
        // A loop lasts as long as its passage times the passes, and endNote is one past the last
        // note. A passage of 8 s with notes 10 to 18 played 3 times gives 24 s and 24 strikes.
        songSeconds = static_cast<double>(p.endTime - p.startTime) * passes;
        strikesToCome = static_cast<long>(p.endNote - p.firstNote) * passes;
    }
    // The extra second is for the lead-in, as the clock starts at -1. A song of 60 s at rate 0.5
    // gives 60 / 0.5 + 1 = 121 s.
    const double runSeconds = songSeconds / scene->state().practice().playbackRate() + 1.0;
    // Written as a negated "<=" so that a NaN length is refused too. The limit also keeps the
    // frame count below within the range of a long.
    if (!(runSeconds <= kMaxSeconds)) {
        std::fprintf(stderr,
                     "pipa timeline: %s: the demonstration would last %.0f s, past the %.0f s "
                     "a run may take\n",
                     file.c_str(), runSeconds, kMaxSeconds);
        return 1;
    }
    // A generous upper bound that stops a demonstration which never ends. With 121 s, 60 fps and
    // 100 notes it is 181 * 60 + 100 + 600 = 11560 frames; the spare minute also covers a lead-in
    // stretched by a slow rate.
    const long maxFrames = static_cast<long>((runSeconds + 60.0) * fps) + strikesToCome + 600;
    const float dt = 1.0f / static_cast<float>(fps);

    long frame = 0;
    long strikes = 0;
    long endFrame = -1;
    long passesDone = 0;
    while (frame < maxFrames) {
        // Counted before the frame runs, so the first frame is 1 and an endFrame of -1 can mean
        // "not ended".
        ++frame;
        session.frame(dt);
        // Taking the calls also clears them, so a strike is not printed again in the next frame.
        for (const std::string& call : session.takeHostCalls()) {
            int sample = 0;
            bool wheel = false;
            // The host is told of progress once a pass, which is how passes are counted. Such a
            // call is not a strike, so the test below skips it.
            if (call.rfind("onPassageProgress(", 0) == 0)
                ++passesDone;
            if (!pipa::tools::parsePlaySimple(call, sample, wheel))
                continue;
            const int index = scene->state().performance().soundingIndex;
            // By the time the frame has run, playIndex has moved past the struck note, hence the
            // -1. This and soundingIndex describe the latest strike, so the match relies on at
            // most one note starting per frame.
            const int noteIndex = scene->state().performance().playIndex - 1;
            const SongBook* note =
                scene->state().performance().notes()->at<SongBook>(static_cast<size_t>(noteIndex));
            // The press index holds string and fret together: the open string 2 is 2 * 30 + 29 =
            // 89. Clock and indexes are read from the scene, sample and wheel from the call.
            std::printf(
                "{\"frame\": %ld, \"clock\": %s, \"note\": %d, \"key\": %d, \"index\": %d, "
                "\"string\": %d, "
                "\"fret\": %d, \"sample\": %d, \"wheel\": %s}\n",
                frame, pipa::tools::jsonFloat(scene->state().performance().playClock).c_str(),
                noteIndex, note != nullptr ? note->key : -1, index,
                pressIndexString(PipaView::Extended, index),
                pressIndexFret(PipaView::Extended, index), sample, wheel ? "true" : "false");
            ++strikes;
        }
        // A plain run is over when the scene no longer has its timer scheduled; a loop starts over
        // by itself and is ended here by the count of passes. Testing after the calls keeps the
        // strikes of the last frame in the output.
        if (!scene->isScheduled("onTimer") ||
            (scene->state().practice().isLooping() && passesDone >= passes)) {
            endFrame = frame;
            break;
        }
    }
    // The closing line is printed for a run that hit the frame limit as well, then with endFrame
    // -1.
    if (scene->state().practice().isLooping())
        std::printf("{\"strikes\": %ld, \"passes\": %ld, \"endFrame\": %ld}\n", strikes,
                    passesDone, endFrame);
    else
        std::printf("{\"strikes\": %ld, \"endFrame\": %ld}\n", strikes, endFrame);
    // Pushes the JSON lines out before an error line may go to stderr.
    std::fflush(stdout);
    if (endFrame > 0)
        return 0;
    std::fprintf(stderr, "pipa timeline: %s: the demonstration did not end within %ld frames\n",
                 file.c_str(), maxFrames);
    return 1;
}

// The dispatcher finds the tool through this entry; the middle text is its line in the general
// help.
pipa::tools::Registration registration(
    {"timeline", "print every strike of a song's demonstration as JSON lines", runTimeline});

}  // namespace
