// `pipa practice FILE`: a perfect learner plays the song in practice mode.
#include <cstdio>
#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "core/score/pipa_strings.h"
#include "core/score/song_book.h"
#include "stage/sprite.h"
#include "tools/song_session.h"
#include "tools/subcommand.h"

namespace {

const char* const kHelp =
    "usage: pipa practice FILE\n"
    "\n"
    "Loads the MusicXML score FILE as `pipa timeline` does, starts practice before\n"
    "any frame runs and plays it as a perfect learner would: for each tip it\n"
    "touches and releases the expected position (one frame each); for a\n"
    "wheel-finger note it first holds the wheel-finger button and lifts it last.\n"
    "Prints one JSON object per expected position: note, key, index (main press\n"
    "index, string * 13 + code; code 12 = open string), string, fret, sample (the\n"
    "number sent to the host), wheel; then {\"tips\": N, \"completed\": true|false}.\n"
    "FILE is read through a copy and never changed.\n";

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
    if (int status = pipa::tools::helpOrUsageStatus(args, kHelp); status >= 0)
        return status;
    pipa::tools::SongSession session;
    if (!session.start("pipa practice") || !session.loadSong("pipa practice", args[0]))
        return 1;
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
    return completed ? 0 : 1;
}

pipa::tools::Registration registration({"practice",
                                        "play a song in practice mode as a perfect learner would",
                                        runPractice});

}  // namespace
