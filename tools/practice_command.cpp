// `pipa practice FILE`: a perfect learner plays the song in practice mode.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "core/score/pipa_strings.h"
#include "core/score/song_book.h"
#include "stage/log.h"
#include "stage/sprite.h"
#include "tools/song_session.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"
#include "tools/user_score.h"

namespace {

// The JSON names and exit statuses described here are those runPractice prints and returns, so
// keep the two in step. As an example of the index rule, 38 is 2 * 13 + 12: string 2, open.
const char* const kHelp =
    "usage: pipa practice FILE [--as-performed] [--verbose]\n"
    "\n"
    "Loads the MusicXML score FILE as `pipa timeline` does, starts practice before\n"
    "any frame runs and plays it as a perfect learner would: for each tip it\n"
    "touches and releases the expected position (one frame each); for a\n"
    "wheel-finger note it first holds the wheel-finger button and lifts it last.\n"
    "Prints on stdout one JSON object per expected position:\n"
    "  note    index of the note in the note list sorted by start time, the line\n"
    "          number of `pipa notes` from 0 (not its noteId, which is the reading\n"
    "          order within a part)\n"
    "  key     MIDI note number of the note (middle C = 60)\n"
    "  index   main press index: string * 13 + code, code 0..11 for frets 1..12 and\n"
    "          12 for the open string\n"
    "  string  0..3, from the lowest string\n"
    "  fret    0 for the open string\n"
    "  sample  the sample number sent to the host when the position was played: a\n"
    "          pluck of key K is K - 39, its wheel-finger sound K - 2; -1 for none\n"
    "  wheel   true when the wheel-finger sound was played (the \"WheelFinger\"\n"
    "          mark, see `pipa notes --help`)\n"
    "then {\"tips\": N, \"completed\": true|false}. Practice has no clock: it waits\n"
    "for each note. Rests, tied continuations and keys outside 57 to 81 get no\n"
    "tip.\n"
    "\n"
    "Options:\n"
    "  --loop P        practise passage P (from 0) on a loop, --passes times (1 to\n"
    "                  10000, default 3); passages are the --segment ranges\n"
    "                  (\"1-8,9-16\"), else 4 measures each. After each pass prints\n"
    "                  {\"pass\": K, \"cleanPasses\": C, \"rate\": R, \"toast\": T|null}\n"
    "  --trainer S:STEP:TARGET   the speed trainer: the rate starts at S and rises\n"
    "                  by STEP after each clean pass, up to TARGET (0.25 to 1.5)\n"
    "  --mistakes F    the learner first touches a wrong position before a share F\n"
    "                  (0 to 1) of the tips, printed as {\"wrong\": INDEX, \"note\": N};\n"
    "                  the choice is seeded (--seed N, default 1), so runs repeat\n"
    "  --as-performed  read the score as it is performed, as `pipa timeline\n"
    "                  --as-performed` does\n"
    "  --verbose    also print the engine's log lines on stderr\n"
    "  -h, --help   print this help\n"
    "\n"
    "Exit status: 0 when the practice was completed; 1 when the score reads but\n"
    "has nothing to play, or a tip was not accepted; 2 for a usage error or a bad\n"
    "score file (one that cannot be read or is refused). One line on stderr says\n"
    "why. FILE is only read, never changed.\n";

// Two different touch ids, so that the wheel-finger button can stay held while the other finger
// touches and releases a position.
constexpr int kPositionFinger = 1;
constexpr int kWheelFinger = 2;
// Simulated seconds per frame; each touch event of the learner is followed by one such frame.
const float kFrame = 1.0f / 60;

// The middle of a node's box, in design coordinates.
stage::Vec2 centreOf(stage::Node* node) {
    // The box is in the parent's space, so the parent and not the node itself converts its middle;
    // a node without a parent needs no conversion.
    stage::Rect box = node->getBoundingBox();
    stage::Vec2 middle(box.getMidX(), box.getMidY());
    return node->getParent() != nullptr ? node->getParent()->convertToWorldSpace(middle) : middle;
}

// Plays the learner against the real scene: it reads which position the scene expects, touches it
// through the session, and judges the result from the scene's state and the calls made to the
// host. Ends with 0 only when the song, or the asked number of passes, was played through.
int runPractice(const std::vector<std::string>& args) {
    pipa::tools::ToolCommandLine line(
        "pipa practice", {"--loop", "--passes", "--trainer", "--mistakes", "--seed", "--segment"},
        {"--verbose", "--as-performed"});
    if (int status = line.parse(args, kHelp, {"FILE"}); status >= 0)
        return status;
    const std::string& file = line.operand(0);
    // A loop of -1 means the song is practised once from start to end; passages count from 0.
    int loop = -1, passes = 3, seed = 1;
    double mistakes = 0;
    // Start, step and target rate. They reach the scene only when --trainer was given.
    float trainer[3] = {1, 0, 1};
    // The chain stops at the first bad value, so the score file is looked at only when these
    // numbers are good.
    if (!line.intValue("--loop", 0, 100000, loop) || !line.intValue("--passes", 1, 10000, passes) ||
        !line.intValue("--seed", 0, 1 << 30, seed) ||
        !line.numberValue("--mistakes", 0, 1, "a share from 0 to 1", mistakes) ||
        !line.inputScore(file))
        return 2;
    // All three numbers must convert. The range test is written as a negated whole so that a NaN,
    // which fails every comparison, is refused too. "0.5:0.25:1" passes; "1:0.25:0.5" does not, as
    // its target lies below its start.
    if (line.has("--trainer") &&
        (std::sscanf(line.value("--trainer").c_str(), "%f:%f:%f", &trainer[0], &trainer[1],
                     &trainer[2]) != 3 ||
         !(trainer[0] >= 0.25f && trainer[0] <= 1.5f && trainer[1] > 0 && trainer[1] <= 1.25f &&
           trainer[2] >= trainer[0] && trainer[2] <= 1.5f)))
        return line.usageError("bad value '" + line.value("--trainer") +
                               "' for --trainer (START:STEP:TARGET, rates 0.25 to 1.5)");
    if ((line.has("--passes") || line.has("--trainer")) && !line.has("--loop"))
        return line.usageError("--passes and --trainer need --loop");
    stage::setPlatformLogMuted(!line.has("--verbose"));

    pipa::tools::UserScore score;
    score.setPerformed(line.has("--as-performed"));
    if (!score.readToPlay("pipa practice", file))
        return score.failureStatus();
    // Declared after score and so destroyed before it: the score that supplied the notes is still
    // there while the session is taken down.
    pipa::tools::SongSession session;
    if (!session.start("pipa practice"))
        return 1;
    MainPlayScene* scene = session.scene();
    // The passage ranges of --segment travel with the song choice, which is set before playSong
    // starts the song.
    scene->setChosenSong(SongChoice::ownScore(line.value("--segment")));
    session.playSong(score.notes());

    scene->onStaffViewBtn(StaffViewLayerDelegate::kPracticeButton);  // the practice button
    if (loop >= 0) {
        // The trainer is set before the loop starts, so its start rate is in place for the first
        // pass.
        if (line.has("--trainer"))
            scene->setSpeedTrainer(trainer[0], trainer[1], trainer[2]);
        scene->setPassageLoop(loop);
        // setPassageLoop's result is not used, so a passage that does not exist shows as a loop
        // that never started. With three passages, 0 to 2 are valid.
        if (!scene->state().practice().isLooping()) {
            std::fprintf(stderr, "pipa practice: %s: no passage %d (the song has %zu)\n",
                         file.c_str(), loop, scene->state().practice().passages().size());
            return 1;
        }
    }
    // Throws away the host calls made during set-up, so that the first tip is judged only by what
    // its own touches caused.
    session.takeHostCalls();
    // The seed fixes the sequence of draws, so the same options give the same mistakes again.
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_real_distribution<double> share(0.0, 1.0);
    long passesDone = 0;

    const int count = static_cast<int>(scene->state().performance().notes()->count());
    long tips = 0;
    bool completed = false;
    stage::Node* wheelButton = scene->getChildByTag(MainPlayScene::kTagSkillWheel);
    // One round per expected position. Only the two tests at the top set completed; every other
    // break leaves it false and leads to status 1.
    for (;;) {
        // playIndex is the note being waited for: with 10 notes they are 0 to 9, and 10 means the
        // song is finished. A loop keeps returning to its passage, so it is ended by counting
        // passes instead.
        if (loop < 0 && scene->state().performance().playIndex >= count) {
            completed = true;
            break;
        }
        if (loop >= 0 && passesDone >= passes) {
            completed = true;
            break;
        }
        // Both indexes are read before any touch, because an accepted touch moves them on; the
        // check at the end of the round compares against these old values.
        const int expected = scene->state().performance().soundingIndex;
        const int noteIndex = scene->state().performance().playIndex;
        const SongBook* note =
            scene->state().performance().notes()->at<SongBook>(static_cast<size_t>(noteIndex));
        auto* segment =
            scene->state().stringSegments()->at<stage::Node>(static_cast<size_t>(expected));
        // Without a note or a position on the string there is nothing to touch, so the run ends as
        // not completed.
        if (note == nullptr || segment == nullptr)
            break;
        const bool wheel = note->technique == "WheelFinger";

        std::vector<std::string> calls;
        // Performs one touch event, runs one frame so the scene can react, and gathers the host
        // calls that resulted. A plain tip takes two frames, a wheel-finger tip four, and a
        // mistake adds two more.
        auto step = [&](auto&& touch) {
            touch();
            session.frame(kFrame);
            for (auto& call : session.takeHostCalls()) calls.push_back(call);
        };
        const stage::Vec2 at = centreOf(segment);
        const stage::Vec2 button = wheelButton != nullptr ? centreOf(wheelButton) : stage::Vec2();
        // Draws lie from 0 up to 1, so F is the chance of a mistake at each tip. With F at 0 no
        // number is drawn at all.
        if (mistakes > 0 && share(random) < mistakes) {
            // A neighbouring position of the same string, or the next string's.
            const PipaViewSpec& strings = PipaViewSpec::main();
            // With 13 codes per string and 52 positions, 14 (string 1, code 1) gives 13 on the
            // same string. Code 0 has no lower neighbour on its string, so the same code on the
            // next string is taken; the remainder wraps the last string round: 39 becomes (39 +
            // 13) % 52 = 0.
            const int wrong = strings.codeOf(expected) > 0
                                  ? expected - 1
                                  : (expected + strings.segments) % strings.pressIndexCount();
            auto* other =
                scene->state().stringSegments()->at<stage::Node>(static_cast<size_t>(wrong));
            const stage::Vec2 where = centreOf(other);
            step([&] { session.touchBegin(kPositionFinger, where.x, where.y); });
            step([&] { session.touchEnd(kPositionFinger, where.x, where.y); });
            std::printf("{\"wrong\": %d, \"note\": %d}\n", wrong, noteIndex);
        }
        // The button goes down a frame before the position is touched and is lifted a frame after
        // its release, so it is held for the whole pluck.
        if (wheel)
            step([&] { session.touchBegin(kWheelFinger, button.x, button.y); });
        step([&] { session.touchBegin(kPositionFinger, at.x, at.y); });
        step([&] { session.touchEnd(kPositionFinger, at.x, at.y); });
        if (wheel)
            step([&] { session.touchEnd(kWheelFinger, button.x, button.y); });

        // Stays -1 when no call was a sample being played. By the help text's rule, key 60 gives
        // 60 - 39 = 21 plucked and 60 - 2 = 58 with the wheel finger.
        int sample = -1;
        bool wheelSound = false;
        for (const std::string& call : calls) {
            if (pipa::tools::parsePlaySimple(call, sample, wheelSound))
                break;
        }
        // Printed and counted before the tip is judged, so a tip that was not accepted still has
        // its line and is included in "tips".
        std::printf(
            "{\"note\": %d, \"key\": %d, \"index\": %d, \"string\": %d, \"fret\": %d, \"sample\": "
            "%d, "
            "\"wheel\": %s}\n",
            noteIndex, note->key, expected, pressIndexString(PipaView::Main, expected),
            pressIndexFret(PipaView::Main, expected), sample, wheelSound ? "true" : "false");
        ++tips;
        if (loop >= 0) {
            std::string toast = "null";
            // Found before the progress calls are handled, so a toast is reported whichever of the
            // two calls came first; with several toasts the last one stands.
            for (const std::string& call : calls) {
                // "showToast(" is 10 characters long, and the 11 taken off the length also drop
                // the closing bracket: showToast(X) has 12 characters and leaves X. The argument
                // goes into the JSON line as it stands, so it must already be valid JSON.
                if (call.rfind("showToast(", 0) == 0)
                    toast = call.substr(10, call.size() - 11);
            }
            for (const std::string& call : calls) {
                int passage = 0, clean = 0;
                float rate = 0;
                // Three converted values mark a finished pass; other calls do not match the text.
                // "onPassageProgress(2, 1, 0.75)" gives passage 2, one clean pass and rate 0.75.
                // The printed "pass" is the count kept here, not the passage number.
                if (std::sscanf(call.c_str(), "onPassageProgress(%d, %d, %f)", &passage, &clean,
                                &rate) == 3) {
                    ++passesDone;
                    std::printf("{\"pass\": %ld, \"cleanPasses\": %d, \"rate\": %s, \"toast\": %s}\n",
                                passesDone, clean, pipa::tools::jsonFloat(rate).c_str(),
                                toast.c_str());
                }
            }
            // In a loop the indexes are no proof: a passage of a single note could bring both back
            // to the values they had. Here the sound tells whether the touch was accepted.
            if (sample < 0)
                break;  // not accepted
        } else if (scene->state().performance().playIndex == noteIndex &&
                   scene->state().performance().soundingIndex == expected) {
            break;  // not accepted
        }
    }
    // The summary is printed for a failed run too, and flushed so that it comes before the line on
    // stderr.
    std::printf("{\"tips\": %ld, \"completed\": %s}\n", tips, completed ? "true" : "false");
    std::fflush(stdout);
    if (completed)
        return 0;
    std::fprintf(stderr, "pipa practice: %s: the play of note %d was not accepted\n", file.c_str(),
                 scene->state().performance().playIndex);
    return 1;
}

// Makes runPractice reachable as `pipa practice`; no other code here calls it.
pipa::tools::Registration registration({"practice",
                                        "play a song in practice mode as a perfect learner would",
                                        runPractice});

}  // namespace
