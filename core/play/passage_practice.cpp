// A passage on a loop, the playing rate and the speed trainer: what learners
// use to practise a hard stretch slowly, then faster as they get it right.
#include <cmath>
#include <cstdio>

#include "core/audio/pipa_audio_engine.h"
#include "core/host/host_bridge.h"
#include "core/host/platform_utils.h"
#include "core/play/main_play_scene.h"
#include "core/score/song_book.h"
#include "stage/sprite.h"

void MainPlayScene::setPlaybackRate(float rate) {
    practice_.setRate(rate);
    // The engine and the badge read the rate back from practice_ instead of taking the argument,
    // so both follow the value it holds.
    applyPlaybackRate();
}

void MainPlayScene::applyPlaybackRate() {
    PipaAudioEngine::getInstance()->setTimeScale(practice_.playbackRate());
    refreshPassageBadge();
}

void MainPlayScene::setSpeedTrainer(float start, float step, float target) {
    // The start rate is applied only when setTrainer accepts the step and target.
    if (practice_.setTrainer(step, target))
        setPlaybackRate(start);
}

void MainPlayScene::setPassageLoop(int passage) {
    const bool looping = practice_.setLoop(
        performance_.notes(), shownSong ? shownSong->segment : chosenSong.segment, passage);
    // Refreshed before the early return, so the badge also goes when the loop is switched off.
    refreshPassageBadge();
    if (!looping)
        return;
    if (performance_.mode == SceneMode::Listening) {
        // This must come before rewindToPassage, which sets soundingIndex to -1 and so loses which
        // string to silence.
        if (performance_.soundingIndex >= 0)
            silenceStruckNote();
        rewindToPassage();
        performance_.isAutoPlaying = true;
        setPlayToggleIndex(1);
        scheduleTimer(0.0f);
    } else if (performance_.mode == SceneMode::Practice) {
        // In practice soundingIndex is a position on the main strings: the old tip's spark goes
        // out before tipNoteToPress lights the passage's first one.
        if (performance_.soundingIndex >= 0 &&
            performance_.soundingIndex < static_cast<int>(mainStrings_.sparks->count()))
            mainStrings_.sparks->at<stage::Node>(static_cast<size_t>(performance_.soundingIndex))
                ->setVisible(false);
        performance_.playIndex = practice_.loop().firstNote;
        tipNoteToPress();
    }
}

int MainPlayScene::playEndIndex() const {
    return practice_.playEnd(performance_.noteCount());
}

void MainPlayScene::rewindToPassage() {
    const Passage& p = practice_.loop();
    performance_.playIndex = p.firstNote;
    // The first note strikes in the next frame, when the clock moves past it.
    performance_.playClock = p.startTime;
    performance_.soundingIndex = -1;
    performance_.handPosition = 0;
}

void MainPlayScene::passageDone() {
    // passDone counts the pass and may raise the rate; the new rate reaches the engine before the
    // learner and the host are told of it.
    const PassagePractice::PassEnd end =
        practice_.passDone(performance_.mode == SceneMode::Practice);
    if (end.rateRose) {
        applyPlaybackRate();
        char toast[32];
        // Rounded, not cut: 69.99 shows as 70.
        std::snprintf(toast, sizeof toast, "速度 %d%%",
                      static_cast<int>(std::lround(end.rate * 100.0f)));
        PlatformUtils::getInstance()->showToast(toast);
    }
    HostBridge::onPassageProgress(end.passage, end.passes, end.rate);
}
