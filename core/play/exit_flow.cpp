// The exit dialog over a song and what its choices do, and the settings' end.

#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"

#include "core/ui/exit_dialog.h"
#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "stage/menu_item.h"

void MainPlayScene::exitViewStaff() {
    finishTouched(true);
}

void MainPlayScene::finishTouched(bool withClose) {
    // Pausing clears performance_.isAutoPlaying; closing the dialog must still know it ran.
    // A dialog opened over an older one (the back key again) finds the
    // demonstration already paused by the first: what ran before that one counts.
    const bool overOlderDialog = getChildByTag(kTagExitDialog) != nullptr;
    playingBeforeDialog = performance_.isAutoPlaying || (overOlderDialog && playingBeforeDialog);
    pauseAutoPlay();
    removeChildByTag(kTagExitDialog, true);
    ExitDialog* dialog = ExitDialog::create();
    if (dialog == nullptr)
        return;
    dialog->setDelegate(this);
    if (practice_.isLooping()) {
        // A passage on a loop: the choices move between passages.
        dialog->addUIExitConfirmWithSegment(practice_.loopPassage(),
                                            static_cast<int>(practice_.passages().size()), withClose);
    } else {
        dialog->addUIExitConfirmWithTitle(
            performance_.mode == SceneMode::Practice ? "是否退出歌曲练习？" : "是否退出歌曲欣赏？",
            withClose);
    }
    addChild(dialog, kTagExitDialog, kTagExitDialog);
}

void MainPlayScene::onCloseDialog() {
    // The dialog is only open over a song: its strings keep the song's key.
    refreshNoteNums(noteNamesKey());
    if (performance_.mode == SceneMode::Listening && playingBeforeDialog &&
        performance_.playIndex < performance_.noteCount()) {
        setPlayToggleIndex(1);
        performance_.isAutoPlaying = true;
        scheduleTimer(0.016f);
    }
    playingBeforeDialog = false;
}

void MainPlayScene::onRestart() {
    if (practice_.isLooping()) {
        setPassageLoop(practice_.loopPassage());  // the passage from its start
        return;
    }
    if (performance_.mode == SceneMode::Practice) {
        if (performance_.soundingIndex >= 0 &&
            performance_.soundingIndex < static_cast<int>(mainStrings_.sparks->count())) {
            mainStrings_.sparks->at<stage::Node>(static_cast<size_t>(performance_.soundingIndex))
                ->setVisible(false);
        }
        startPractice();
    } else if (performance_.mode == SceneMode::Listening) {
        performance_.playClock = -1.0f;
        performance_.playIndex = 0;
        performance_.soundingIndex = -1;
        performance_.handPosition = 0;
        performance_.isAutoPlaying = true;
        setPlayToggleIndex(1);
        scheduleTimer(0.016f);
    }
}

void MainPlayScene::onSegment(int step) {
    if (!practice_.isLooping())
        return;
    const int next = practice_.loopPassage() + step;
    if (next >= 0 && next < static_cast<int>(practice_.passages().size()))
        setPassageLoop(next);
}

void MainPlayScene::onExitConfirm() {
    for (int& segment : mainStrings_.pressed) segment = -1;
    PlatformUtils* platform = PlatformUtils::getInstance();
    if (performance_.mode == SceneMode::Practice) {
        if (performance_.soundingIndex >= 0 &&
            performance_.soundingIndex < static_cast<int>(mainStrings_.sparks->count())) {
            mainStrings_.sparks->at<stage::Node>(static_cast<size_t>(performance_.soundingIndex))
                ->setVisible(false);
        }
        if (stage::Node* wheel = getChildByTag(kTagSkillWheel))
            wheel->setColor(stage::Color3B::white());
        if (stage::Node* spark = getChildByTag(kTagWheelSpark))
            spark->setVisible(false);
        performance_.isAutoPlaying = false;
        performance_.playClock = -1.0f;
        performance_.playIndex = 0;
        performance_.soundingIndex = -1;
        performance_.handPosition = 0;
        if (practice_.isLooping())
            rewindToPassage();  // listening goes on with the passage
        performance_.mode = SceneMode::Listening;
        changeUI();
    } else if (performance_.mode == SceneMode::Listening) {
        for (int& segment : halfStrings_.pressed) segment = -1;
        platform->cancelSimpleRecommendPW();
        if (stage::Node* menu = getChildByTag(kTagPlayMenu)) {
            if (auto* fold =
                    dynamic_cast<stage::MenuItemToggle*>(menu->getChildByTag(kTagFoldToggle))) {
                fold->setSelectedIndex(0);
            }
        }
        performance_.mode = SceneMode::Home;
        practice_.stopLooping();
        changeUI();
        forgetStaffView();
        tellHostSongViewEnded();
    }
}

void MainPlayScene::onSettingEnd(stage::Ref* sender) {
    (void)sender;
    currentTuning = clampTuning(PlatformUtils::getInstance()->getCurrentTuning());
    PipaAudioEngine::getInstance()->setKeySig(static_cast<PipaKeySig>(currentTuning));
    // A song on screen keeps its own key; the new one shows on the home screen.
    refreshNoteNums(noteNamesKey());
}
