// A passage on a loop, the playing rate and the speed trainer: what learners
// use to practise a hard stretch slowly, then faster as they get it right.
#include <cmath>
#include <cstdio>

#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "core/play/main_play_scene.h"
#include "core/score/song_book.h"
#include "stage/sprite.h"

void MainPlayScene::setPlaybackRate(float rate) {
    practice_.setRate(rate);
    applyPlaybackRate();
}

void MainPlayScene::applyPlaybackRate() {
    PipaAudioEngine::getInstance()->setTimeScale(practice_.playbackRate());
    refreshPassageBadge();
}

void MainPlayScene::setSpeedTrainer(float start, float step, float target) {
    if (practice_.setTrainer(step, target))
        setPlaybackRate(start);
}

void MainPlayScene::setPassageLoop(int passage) {
    const bool looping = practice_.setLoop(
        notes, shownSong ? shownSong->segment : chosenSong.segment, passage);
    refreshPassageBadge();
    if (!looping)
        return;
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
        playIndex = practice_.loop().firstNote;
        tipNoteToPress();
    }
}

int MainPlayScene::playEndIndex() const {
    return practice_.playEnd(noteCount());
}

void MainPlayScene::rewindToPassage() {
    const Passage& p = practice_.loop();
    playIndex = p.firstNote;
    // The first note strikes in the next frame, when the clock moves past it.
    playClock = p.startTime;
    soundingIndex = -1;
    handPosition = 0;
}

void MainPlayScene::passageDone() {
    const PassagePractice::PassEnd end = practice_.passDone(sceneMode == kModePractice);
    if (end.rateRose) {
        applyPlaybackRate();
        char toast[32];
        std::snprintf(toast, sizeof toast, "速度 %d%%",
                      static_cast<int>(std::lround(end.rate * 100.0f)));
        PlatformUtils::getInstance()->showToast(toast);
    }
    PlatformUtils::getInstance()->onPassageProgress(end.passage, end.passes, end.rate);
}
