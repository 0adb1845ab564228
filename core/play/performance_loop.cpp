// The demonstration clock, stepping, practice tips and the mode switch.
#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "core/score/song_book.h"
#include "core/staff/staff_view_layer.h"
#include "stage/director.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/sprite.h"

namespace {

const char* const kTimerKey = "onTimer";
const char* const kStepPauseKey = "pauseAutoPlay";
const char* const kWheelFinger = "WheelFinger";
constexpr float kResumeInterval = 0.016f;

bool isRestOrTie(const SongBook* note) {
    return note->tieStop || note->key <= 0;
}

}  // namespace

int MainPlayScene::noteCount() const {
    return notes == nullptr ? 0 : static_cast<int>(notes->count());
}

SongBook* MainPlayScene::noteAt(int index) const {
    if (index < 0 || index >= noteCount())
        return nullptr;
    return notes->at<SongBook>(static_cast<size_t>(index));
}

void MainPlayScene::setPlayToggleIndex(int index) {
    stage::Node* menu = getChildByTag(kTagPlayMenu);
    if (menu == nullptr)
        return;
    if (auto* toggle = dynamic_cast<stage::MenuItemToggle*>(menu->getChildByTag(kTagPlayToggle))) {
        toggle->setSelectedIndex(index);
    }
}

void MainPlayScene::setHalfWheelLit(bool lit) {
    stage::Node* layer = halfLayer();
    if (layer == nullptr)
        return;
    if (stage::Node* wheel = layer->getChildByTag(kTagSkillWheel)) {
        wheel->setColor(lit ? stage::Color3B::gray() : stage::Color3B::white());
    }
    if (stage::Node* spark = layer->getChildByTag(kTagWheelSpark))
        spark->setVisible(lit);
}

void MainPlayScene::strikeHalfNote(SongBook* note) {
    const int e = halfPressIdxWithNote(note->key);
    if (e < 0) {
        soundingIndex = -1;
        return;
    }
    const int s = e / kHalfSegments;
    const int code = e % kHalfSegments;
    PipaAudioEngine* audio = PipaAudioEngine::getInstance();
    hideHalfPressTip(s);
    stopHalfStringShake(s);
    audio->fadeOutPipaNote(s);
    int type = 0;
    if (note->technique == kWheelFinger) {
        setHalfWheelLit(true);
        wheelFingerLit = true;
        type = 2;
    }
    audio->playHalfPipaNote(e, 1.0f, 1.0f, type);
    showHalfPressTip(s, code);
    startHalfStringShake(s, code);
    soundingIndex = e;
}

void MainPlayScene::silenceStruckNote() {
    const int s = soundingIndex / kHalfSegments;
    PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    stopHalfStringShake(s);
    hideHalfPressTip(s);
}

// Starts (or restarts) the demonstration timer. A stop still pending from a
// step would otherwise halt the demonstration the learner has just resumed.
void MainPlayScene::scheduleTimer(float interval) {
    unschedule(kStepPauseKey);
    schedule([this](float dt) { onTimer(dt); }, interval, kTimerKey);
}

void MainPlayScene::notesAutoPlay(stage::Array* list) {
    (void)list;  // the scene plays its own note list
    playClock = -1.0f;
    playIndex = 0;
    soundingIndex = -1;
    handPosition = 0;
    for (int& segment : halfPressedSegment) segment = -1;
    isAutoPlaying = true;
    const SongBook* first = noteAt(0);
    // The note names follow the song's key signature, read from its first note.
    songKeySig = keySigForFifths(first != nullptr ? first->fifths : 2);
    refreshNoteNums(songKeySig);
    setPlayToggleIndex(1);
    scheduleTimer(0.0f);
}

void MainPlayScene::onTimer(float dt) {
    // At the rate 1 the clock advances exactly by the frame's time.
    const float rate = practice_.playbackRate();
    playClock += rate == 1.0f ? dt : dt * rate;
    const int count = playEndIndex();
    if (playIndex < count) {
        SongBook* note = noteAt(playIndex);
        SongBook* previous = noteAt(playIndex - 1);
        if (previous != nullptr && playClock > previous->endTime && !note->tieStop &&
            soundingIndex >= 0) {
            // The chain's first note decides whether the wheel-finger light was on.
            int first = playIndex - 1;
            while (first > 0 && noteAt(first)->tieStop) --first;
            if (noteAt(first)->technique == kWheelFinger) {
                setHalfWheelLit(false);
                wheelFingerLit = false;
            }
            silenceStruckNote();
        }
        if (playClock < note->startTime)
            return;
        if (!isRestOrTie(note))
            strikeHalfNote(note);
        ++playIndex;
        return;
    }
    const SongBook* last = noteAt(count - 1);
    const float end = practice_.isLooping() ? practice_.loop().endTime
                                  : (last != nullptr ? last->endTime : 0.0f);
    if (last != nullptr && !(playClock > end))
        return;
    if (soundingIndex >= 0) {
        setHalfWheelLit(false);
        wheelFingerLit = false;
        silenceStruckNote();
    }
    if (practice_.isLooping()) {
        // The passage again, from the next frame on.
        passageDone();
        rewindToPassage();
        return;
    }
    isAutoPlaying = false;
    setPlayToggleIndex(0);
    unschedule(kTimerKey);
    finishTouched(false);
}

void MainPlayScene::startPlay(stage::Ref* sender) {
    (void)sender;
    if (isAutoPlaying) {
        pauseAutoPlay();
        return;
    }
    setPlayToggleIndex(1);
    isAutoPlaying = true;
    scheduleTimer(kResumeInterval);
}

void MainPlayScene::pauseAutoPlay(float dt) {
    (void)dt;
    unschedule(kTimerKey);
    unschedule(kStepPauseKey);
    // In practice soundingIndex names the expected main-view position, not a
    // struck note of the extended view: silencing it would cut the learner's note.
    if (soundingIndex >= 0 && sceneMode != kModePractice)
        silenceStruckNote();
    isAutoPlaying = false;
    setPlayToggleIndex(0);
    setHalfWheelLit(false);
}

void MainPlayScene::restartPlay() {
    pauseAutoPlay();
    onRestart();
}

void MainPlayScene::nextNote() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->onUmengEvent("SongsTool", "next");
    isAutoPlaying = false;
    pauseAutoPlay();
    const int count = noteCount();
    if (playIndex >= count - 1) {
        platform->showToast("没有了");
        return;
    }
    ++playIndex;
    while (isRestOrTie(noteAt(playIndex)) && playIndex < count - 1) ++playIndex;
    SongBook* note = noteAt(playIndex);
    playClock = note->startTime;
    strikeHalfNote(note);
    scheduleOnce([this](float step) { pauseAutoPlay(step); }, note->endTime - note->startTime,
                 kStepPauseKey);
}

void MainPlayScene::preNote() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->onUmengEvent("SongsTool", "previous");
    isAutoPlaying = false;
    pauseAutoPlay();
    if (playIndex < 1 || noteCount() == 0) {
        platform->showToast("没有了");
        return;
    }
    playIndex = std::min(playIndex, noteCount()) - 1;
    while (isRestOrTie(noteAt(playIndex)) && playIndex >= 1) --playIndex;
    SongBook* note = noteAt(playIndex);
    playClock = note->startTime;
    strikeHalfNote(note);
    scheduleOnce([this](float step) { pauseAutoPlay(step); }, note->endTime - note->startTime,
                 kStepPauseKey);
}

void MainPlayScene::startPractice() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->onUmengEvent("SongsExercise", "");
    platform->cancelSimpleRecommendPW();
    isAutoPlaying = false;
    playClock = -1.0f;
    playIndex = practice_.isLooping() ? practice_.loop().firstNote : 0;
    soundingIndex = -1;
    for (int& segment : pressedSegment) segment = -1;
    pauseAutoPlay();
    tipNoteToPress();
}

void MainPlayScene::tipNoteToPress() {
    const int count = playEndIndex();
    for (int rounds = 0;; ) {
        if (playIndex >= count && practice_.isLooping() && rounds++ < 2) {
            // The passage is played: the tips start again from its first note.
            passageDone();
            playIndex = practice_.loop().firstNote;
            continue;
        }
        if (playIndex >= count) {
            finishTouched(true);
            return;
        }
        while (noteAt(playIndex)->tieStop && playIndex < count - 1) ++playIndex;
        SongBook* note = noteAt(playIndex);
        const int e = pressIdxWithNote(note->key);
        if (e < 0) {
            ++playIndex;
            continue;
        }
        if (auto* spark = pressSparks->at<stage::Node>(static_cast<size_t>(e)))
            spark->setVisible(true);
        if (note->technique == kWheelFinger) {
            if (stage::Node* spark = getChildByTag(kTagWheelSpark))
                spark->setVisible(true);
        }
        soundingIndex = e;
        return;
    }
}

void MainPlayScene::exitPractice() {
    finishTouched(true);
}

void MainPlayScene::changeUI() {
    const bool home = sceneMode == kModeHome;
    const bool listening = sceneMode == kModeListening;
    const bool practice = sceneMode == kModePractice;
    auto show = [](stage::Node* node, bool visible) {
        if (node != nullptr)
            node->setVisible(visible);
    };
    stage::Node* layer = mainLayer();
    show(layer != nullptr ? layer->getChildByTag(kTagHomeMenu) : nullptr, home);
    show(getChildByTag(kTagAdMenu), home);
    show(getChildByTag(kTagAdFrame), home);
    show(layer != nullptr ? layer->getChildByTag(kTagPracticeExitMenu) : nullptr, practice);
    show(getChildByTag(kTagPlayMenu), listening);
    show(layer, !listening);
    show(halfLayer(), listening);
    if (listening)
        show(getChildByTag(kTagTipsBar), false);
    if (practice && staffViewLayer != nullptr)
        staffViewLayer->setVisible(false);
    if (listening) {
        if (staffViewLayer == nullptr) {
            staffViewLayer = StaffViewLayer::create();
            if (staffViewLayer != nullptr) {
                addChild(staffViewLayer, kTagStaffView, kTagStaffView);
                staffViewLayer->release();  // the scene's child now
            }
        }
        if (staffViewLayer != nullptr) {
            staffViewLayer->setStaffViewLayerDelegate(this);
            staffViewLayer->setVisible(true);
        }
    }
    if (home) {
        forgetStaffView();
        PipaAudioEngine::getInstance()->setKeySig(static_cast<PipaKeySig>(currentTuning));
        refreshNoteNums(currentTuning);
    }
    refreshPassageBadge();  // beside the new mode's exit button, or gone
}

void MainPlayScene::refreshNoteNums(int keySig) {
    keySig = clampTuning(keySig);
    PipaAudioEngine::getInstance()->setKeySig(static_cast<PipaKeySig>(keySig));
    for (int s = 0; s < kStrings; ++s) {
        openNotes[s] = kMainOpenNotes[keySig][s];
        halfOpenNotes[s] = kHalfOpenNotes[keySig][s];
    }
    noviceNo = PlatformUtils::getInstance()->isNoviceNo();
    for (int i = 0; i < kStrings * kMainSegments; ++i) {
        const int n = openNotes[i / kMainSegments] + i % kMainSegments;
        setGlyph(noteGlyphs, i, n, noviceNo && !isSharpGlyph(n), true);
    }
    for (int j = 0; j < kStrings * kHalfSegments; ++j) {
        setGlyph(halfNoteGlyphs, j, halfOpenNotes[j / kHalfSegments] + j % kHalfSegments, false,
                 false);
    }
}

int MainPlayScene::noteNamesKey() const {
    return sceneMode == kModeHome ? currentTuning : songKeySig;
}

void MainPlayScene::showAll(stage::Ref*) {
    if (staffViewLayer == nullptr)
        return;
    PlatformUtils* platform = PlatformUtils::getInstance();
    if (staffViewLayer->fullScreen) {
        staffViewLayer->showPart(visibleSize.height * 0.375f);
        platform->onUmengEvent("SongsTool", "fold");
    } else {
        staffViewLayer->showAll();
        platform->onUmengEvent("SongsTool", "unfold");
    }
    if (stage::Node* menu = getChildByTag(kTagPlayMenu)) {
        if (auto* fold = dynamic_cast<stage::MenuItemToggle*>(menu->getChildByTag(kTagFoldToggle)))
            fold->setSelectedIndex(staffViewLayer->fullScreen ? 1 : 0);
    }
}

void MainPlayScene::forgetStaffView() {
    if (staffViewLayer != nullptr)
        staffViewLayer->setStaffViewLayerDelegate(nullptr);
    staffViewLayer = nullptr;
    removeChildByTag(kTagStaffView, true);
}
