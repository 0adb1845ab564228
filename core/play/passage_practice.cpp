// A passage on a loop, the playing rate and the speed trainer: what learners
// use to practise a hard stretch slowly, then faster as they get it right.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/audio/pipa_audio_engine.h"
#include "core/host/host_bridge.h"
#include "core/host/platform_utils.h"
#include "core/play/category_song.h"
#include "core/play/main_play_scene.h"
#include "core/score/song_book.h"
#include "stage/log.h"

namespace {

float clampRate(float rate) {
    if (!std::isfinite(rate))
        return 1.0f;
    return std::min(MainPlayScene::kMaxPlaybackRate, std::max(MainPlayScene::kMinPlaybackRate, rate));
}

}  // namespace

void MainPlayScene::setPlaybackRate(float rate) {
    playbackRate = clampRate(rate);
    PipaAudioEngine::getInstance()->setTimeScale(playbackRate);
    refreshPassageBadge();
}

void MainPlayScene::setSpeedTrainer(float start, float step, float target) {
    trainerOn = std::isfinite(step) && step > 0.0f;
    trainerStep = trainerOn ? step : 0.0f;
    trainerTarget = clampRate(target);
    cleanPasses = 0;
    passHadMistake = false;
    if (trainerOn)
        setPlaybackRate(start);
}

void MainPlayScene::setPassageLoop(int passage) {
    passages = cutPassages(notes, currentSong != nullptr ? currentSong->segment : segment);
    passesDone = 0;
    cleanPasses = 0;
    passHadMistake = false;
    if (passage < 0 || passage >= static_cast<int>(passages.size())) {
        loopPassage = -1;
        refreshPassageBadge();
        return;
    }
    loopPassage = passage;
    refreshPassageBadge();
    if (sceneMode == kModeListening) {
        if (soundingIndex >= 0)
            silenceStruckNote();
        rewindToPassage();
        isAutoPlaying = true;
        setPlayToggleIndex(1);
        scheduleTimer(0.0f);
    } else if (sceneMode == kModePractice) {
        if (soundingIndex >= 0 && soundingIndex < static_cast<int>(pressSparks->count()))
            pressSparks->at<stage::Node>(static_cast<size_t>(soundingIndex))->setVisible(false);
        playIndex = passages[static_cast<size_t>(loopPassage)].firstNote;
        tipNoteToPress();
    }
}

int MainPlayScene::playEndIndex() const {
    if (loopPassage < 0 || loopPassage >= static_cast<int>(passages.size()))
        return noteCount();
    return std::min(noteCount(), passages[static_cast<size_t>(loopPassage)].endNote);
}

void MainPlayScene::rewindToPassage() {
    const Passage& p = passages[static_cast<size_t>(loopPassage)];
    playIndex = p.firstNote;
    // The first note strikes in the next frame, when the clock moves past it.
    playClock = p.startTime;
    soundingIndex = -1;
    handPosition = 0;
}

void MainPlayScene::passageDone() {
    ++passesDone;
    if (sceneMode == kModePractice) {
        if (!passHadMistake)
            ++cleanPasses;
        if (trainerOn && !passHadMistake && playbackRate < trainerTarget) {
            setPlaybackRate(std::min(trainerTarget, playbackRate + trainerStep));
            char toast[32];
            std::snprintf(toast, sizeof toast, "速度 %d%%",
                          static_cast<int>(std::lround(playbackRate * 100.0f)));
            PlatformUtils::getInstance()->showToast(toast);
        }
        passHadMistake = false;
    }
    HostBridge::onPassageProgress(
        loopPassage, sceneMode == kModePractice ? cleanPasses : passesDone, playbackRate);
}
