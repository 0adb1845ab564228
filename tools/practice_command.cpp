// `pipa practice FILE`: a perfect learner plays the song in practice mode.
#include <cstdio>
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

const char* const kHelp =
    "usage: pipa practice FILE [--verbose]\n"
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
    "  --verbose    also print the engine's log lines on stderr\n"
    "  -h, --help   print this help\n"
    "\n"
    "Exit status: 0 when the practice was completed; 1 when the score cannot be\n"
    "played (one line on stderr says why) or a tip was not accepted; 2 for a\n"
    "usage error. FILE is only read, never changed.\n";

constexpr int kPositionFinger = 1;
constexpr int kWheelFinger = 2;
const float kFrame = 1.0f / 60;

// The middle of a node's box, in design coordinates.
stage::Vec2 centreOf(stage::Node* node) {
    stage::Rect box = node->getBoundingBox();
    stage::Vec2 middle(box.getMidX(), box.getMidY());
    return node->getParent() != nullptr ? node->getParent()->convertToWorldSpace(middle) : middle;
}

int runPractice(const std::vector<std::string>& args) {
    pipa::tools::ToolCommandLine line("pipa practice", {});
    if (int status = line.parse(args, kHelp, {"FILE"}); status >= 0)
        return status;
    const std::string& file = line.operand(0);
    if (!line.inputFile(file))
        return 2;
    stage::setPlatformLogMuted(!line.has("--verbose"));

    pipa::tools::UserScore score;
    if (!score.readToPlay("pipa practice", file))
        return 1;
    pipa::tools::SongSession session;
    if (!session.start("pipa practice"))
        return 1;
    session.playSong(score.notes());
    MainPlayScene* scene = session.scene();

    scene->onStaffViewBtn(StaffViewLayerDelegate::kPracticeButton);  // the practice button
    session.takeHostCalls();

    const int count = static_cast<int>(scene->notes->count());
    long tips = 0;
    bool completed = false;
    stage::Node* wheelButton = scene->getChildByTag(MainPlayScene::kTagSkillWheel);
    for (;;) {
        if (scene->playIndex >= count) {
            completed = true;
            break;
        }
        const int expected = scene->soundingIndex;
        const int noteIndex = scene->playIndex;
        const SongBook* note = scene->notes->at<SongBook>(static_cast<size_t>(noteIndex));
        auto* segment = scene->stringSegments->at<stage::Node>(static_cast<size_t>(expected));
        if (note == nullptr || segment == nullptr)
            break;
        const bool wheel = note->technique == "WheelFinger";

        std::vector<std::string> calls;
        auto step = [&](auto&& touch) {
            touch();
            session.frame(kFrame);
            for (auto& call : session.takeHostCalls()) calls.push_back(call);
        };
        const stage::Vec2 at = centreOf(segment);
        const stage::Vec2 button = wheelButton != nullptr ? centreOf(wheelButton) : stage::Vec2();
        if (wheel)
            step([&] { session.touchBegin(kWheelFinger, button.x, button.y); });
        step([&] { session.touchBegin(kPositionFinger, at.x, at.y); });
        step([&] { session.touchEnd(kPositionFinger, at.x, at.y); });
        if (wheel)
            step([&] { session.touchEnd(kWheelFinger, button.x, button.y); });

        int sample = -1;
        bool wheelSound = false;
        for (const std::string& call : calls) {
            if (pipa::tools::parsePlaySimple(call, sample, wheelSound))
                break;
        }
        std::printf(
            "{\"note\": %d, \"key\": %d, \"index\": %d, \"string\": %d, \"fret\": %d, \"sample\": "
            "%d, "
            "\"wheel\": %s}\n",
            noteIndex, note->key, expected, pressIndexString(PipaView::Main, expected),
            pressIndexFret(PipaView::Main, expected), sample, wheelSound ? "true" : "false");
        ++tips;
        if (scene->playIndex == noteIndex && scene->soundingIndex == expected)
            break;  // not accepted
    }
    std::printf("{\"tips\": %ld, \"completed\": %s}\n", tips, completed ? "true" : "false");
    std::fflush(stdout);
    if (completed)
        return 0;
    std::fprintf(stderr, "pipa practice: %s: the play of note %d was not accepted\n", file.c_str(),
                 scene->playIndex);
    return 1;
}

pipa::tools::Registration registration({"practice",
                                        "play a song in practice mode as a perfect learner would",
                                        runPractice});

}  // namespace
