// The demonstration clock, stepping, practice tips and the mode switch.
#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"
#include "core/play/view/pipa_view_spec.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "core/score/song_book.h"
#include "core/staff/staff_view_layer.h"
#include "stage/director.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/sprite.h"

namespace {

// Separate keys let the running clock and the one-shot stop after a step be cancelled apart from
// each other.
const char* const kTimerKey = "onTimer";
const char* const kStepPauseKey = "pauseAutoPlay";
constexpr float kResumeInterval = 0.016f;

}  // namespace

// Index 0 shows the play image and 1 the pause image, the order in which addPlayMenu builds the
// toggle.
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
    // The wheel button is greyed while lit, and its spark shows for the same time. Either node may
    // be absent without affecting the other.
    if (stage::Node* wheel = layer->getChildByTag(kTagSkillWheel)) {
        wheel->setColor(lit ? stage::Color3B::gray() : stage::Color3B::white());
    }
    if (stage::Node* spark = layer->getChildByTag(kTagWheelSpark))
        spark->setVisible(lit);
}

void MainPlayScene::strikeHalfNote(SongBook* note) {
    // strike gives -1 for a note with no place on the extended view; then nothing is shown or
    // sounded.
    const int e = performance_.strike(note);
    if (e >= 0)
        showHalfStrike(e, techniqueOf(note->technique) == Technique::WheelFinger);
}

// Shows and sounds a strike already decided, either by the clock's step or by strikeHalfNote. It
// does not touch performance_.
void MainPlayScene::showHalfStrike(int e, bool wheel) {
    const PipaViewSpec& half = PipaViewSpec::half();
    const int s = half.stringOf(e);
    const int code = half.codeOf(e);
    PipaAudioEngine* audio = PipaAudioEngine::getInstance();
    // The string's old tip, shake and sound end before the new ones start. Fading out after
    // playHalfPipaNote would cut the note just struck, since both work on the same string.
    hideHalfPressTip(s);
    stopHalfStringShake(s);
    audio->fadeOutPipaNote(s);
    SoundType type = SoundType::Pluck;
    if (wheel) {
        setHalfWheelLit(true);
        type = SoundType::WheelFinger;
    }
    audio->playHalfPipaNote(e, 1.0f, 1.0f, static_cast<int>(type));
    showHalfPressTip(s, code);
    startHalfStringShake(s, code);
}

void MainPlayScene::silenceStruckNote() {
    silenceHalfNote(performance_.soundingIndex);
}

// Ends the sound, shake and tip of the string that e lies on. soundingIndex is left as it is, so a
// caller that needs it cleared does that itself.
void MainPlayScene::silenceHalfNote(int e) {
    const int s = PipaViewSpec::half().stringOf(e);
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

void MainPlayScene::notesAutoPlay(const stage::Array* list) {
    (void)list;  // the scene plays its own note list
    // The start state is set before the timer is scheduled, so the first tick finds the clock
    // before the first note and no string marked as pressed.
    performance_.rewind();
    for (int& segment : halfStrings_.pressed) segment = -1;
    performance_.isAutoPlaying = true;
    // An empty song has no first note, and the key is then looked up for 2 fifths.
    const SongBook* first = performance_.noteAt(0);
    // The note names follow the song's key signature, read from its first note.
    performance_.songKeySig = keySigForFifths(first != nullptr ? first->fifths : 2);
    refreshNoteNums(performance_.songKeySig);
    setPlayToggleIndex(1);
    scheduleTimer(0.0f);
}

// Performance decides what the frame brings and this method only shows it. The order matters: a
// wheel note struck in the same frame as wheelOff must light the wheel again after it went out,
// and a silence on the same string must come before the new strike.
void MainPlayScene::onTimer(float dt) {
    const Performance::Step step = performance_.step(dt, practice_);
    if (step.wheelOff)
        setHalfWheelLit(false);
    if (step.silenced >= 0)
        silenceHalfNote(step.silenced);
    if (step.struck >= 0)
        showHalfStrike(step.struck, step.struckWheel);
    // The loop's return to its first note belongs to step; here the pass is only counted and
    // reported, and the rate may rise.
    if (step.passageEnded)
        passageDone();
    if (step.songEnded) {
        setPlayToggleIndex(0);
        // The clock stops before finishTouched, so no further tick runs on a song that is over.
        unschedule(kTimerKey);
        finishTouched(false);
    }
}

void MainPlayScene::startPlay(stage::Ref* sender) {
    (void)sender;
    // The button works both ways: while playing it pauses, otherwise play goes on from the present
    // playIndex and playClock without a rewind.
    if (performance_.isAutoPlaying) {
        pauseAutoPlay();
        return;
    }
    setPlayToggleIndex(1);
    performance_.isAutoPlaying = true;
    scheduleTimer(kResumeInterval);
}

// Serves as a direct call and as the one-shot stop that the step buttons schedule, which is why it
// takes a dt it does not use. It leaves playIndex and playClock alone, so startPlay can go on from
// there.
void MainPlayScene::pauseAutoPlay(float dt) {
    (void)dt;
    unschedule(kTimerKey);
    unschedule(kStepPauseKey);
    // In practice performance_.soundingIndex names the expected main-view position, not a
    // struck note of the extended view: silencing it would cut the learner's note.
    if (performance_.soundingIndex >= 0 && performance_.mode != SceneMode::Practice)
        silenceStruckNote();
    performance_.isAutoPlaying = false;
    setPlayToggleIndex(0);
    setHalfWheelLit(false);
}

void MainPlayScene::restartPlay() {
    // Pausing first silences the sounding note while soundingIndex still names it, before
    // onRestart begins.
    pauseAutoPlay();
    onRestart();
}

void MainPlayScene::nextNote() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->onUmengEvent("SongsTool", "next");
    performance_.isAutoPlaying = false;
    // Ends the note of the previous step and cancels its pending stop, which could otherwise cut
    // the note struck below.
    pauseAutoPlay();
    const int count = performance_.noteCount();
    // With 5 notes, index 3 still moves on to 4, while 4 gives the toast. An empty list gives -1
    // on the right, so it stops here too and noteAt below has a note to return.
    if (performance_.playIndex >= count - 1) {
        platform->showToast("没有了");
        return;
    }
    ++performance_.playIndex;
    // Rests and tied continuations are passed over, but the search stops at the last note whatever
    // it is, so playIndex stays inside the list.
    while (isRestOrTie(performance_.noteAt(performance_.playIndex)) &&
           performance_.playIndex < count - 1)
        ++performance_.playIndex;
    SongBook* note = performance_.noteAt(performance_.playIndex);
    // The clock moves with the index, so play resumed later goes on from this note's place in the
    // song.
    performance_.playClock = note->startTime;
    strikeHalfNote(note);
    // The note is stopped after its own length. The key lets another step, a pause or a resumed
    // timer cancel this stop.
    scheduleOnce([this](float step) { pauseAutoPlay(step); }, note->endTime - note->startTime,
                 kStepPauseKey);
}

void MainPlayScene::preNote() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->onUmengEvent("SongsTool", "previous");
    performance_.isAutoPlaying = false;
    pauseAutoPlay();
    if (performance_.playIndex < 1 || performance_.noteCount() == 0) {
        platform->showToast("没有了");
        return;
    }
    // After the end playIndex can equal the count or lie beyond it. With 5 notes, index 5 or 9
    // gives 4, the last note, and index 2 gives 1.
    performance_.playIndex = std::min(performance_.playIndex, performance_.noteCount()) - 1;
    // Going back over rests and ties ends at index 0 even if that note is one itself.
    while (isRestOrTie(performance_.noteAt(performance_.playIndex)) && performance_.playIndex >= 1)
        --performance_.playIndex;
    SongBook* note = performance_.noteAt(performance_.playIndex);
    performance_.playClock = note->startTime;
    strikeHalfNote(note);
    scheduleOnce([this](float step) { pauseAutoPlay(step); }, note->endTime - note->startTime,
                 kStepPauseKey);
}

void MainPlayScene::startPractice() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->onUmengEvent("SongsExercise", "");
    platform->cancelSimpleRecommendPW();
    performance_.isAutoPlaying = false;
    performance_.playClock = -1.0f;
    // Practice starts at the looped passage when there is one, otherwise at the song's first note.
    performance_.playIndex = practice_.isLooping() ? practice_.loop().firstNote : 0;
    // Cleared before pauseAutoPlay, which then finds no note to silence and only stops the timers
    // and resets the toggle and the wheel light.
    performance_.soundingIndex = -1;
    for (int& segment : mainStrings_.pressed) segment = -1;
    pauseAutoPlay();
    tipNoteToPress();
}

// Lights the place of the next note the learner should press, starting at playIndex and moving it
// past notes that need no press or have no place. It ends in one of two ways: a note is lit and
// its position kept in soundingIndex, or the end is reached and finishTouched is called.
void MainPlayScene::tipNoteToPress() {
    const int count = playEndIndex();
    for (int rounds = 0;; ) {
        // rounds allows two returns to the passage's start in one call. A passage in which no note
        // has a place would otherwise go round forever: the third arrival at the end fails the
        // test and finishes the practice.
        if (performance_.playIndex >= count && practice_.isLooping() && rounds++ < 2) {
            // The passage is played: the tips start again from its first note.
            passageDone();
            performance_.playIndex = practice_.loop().firstNote;
            continue;
        }
        if (performance_.playIndex >= count) {
            finishTouched(true);
            return;
        }
        // A tied continuation is already held from the note before and needs no new press. The
        // bound keeps the index below count, so the note read next exists.
        while (performance_.noteAt(performance_.playIndex)->tieStop &&
               performance_.playIndex < count - 1)
            ++performance_.playIndex;
        SongBook* note = performance_.noteAt(performance_.playIndex);
        // The call also moves the hand, so it is made once for each note considered. A key without
        // a place on the main strings is skipped, not waited for.
        const int e = performance_.placeOnMain(note->key);
        if (e < 0) {
            ++performance_.playIndex;
            continue;
        }
        if (auto* spark = mainStrings_.sparks->at<stage::Node>(static_cast<size_t>(e)))
            spark->setVisible(true);
        if (techniqueOf(note->technique) == Technique::WheelFinger) {
            if (stage::Node* spark = getChildByTag(kTagWheelSpark))
                spark->setVisible(true);
        }
        // From here the index means the expected main-string position, which setPassageLoop uses
        // to put the tip out again.
        performance_.soundingIndex = e;
        return;
    }
}

void MainPlayScene::exitPractice() {
    finishTouched(true);
}

void MainPlayScene::showMode(SceneMode mode) {
    // The mode is stored first because changeUI and the badge read it from performance_.
    performance_.mode = mode;
    changeUI();
}

// Sets visibility from the mode alone, without regard to the mode before, so it can be called
// again at any time. Nodes that do not exist yet are passed over.
void MainPlayScene::changeUI() {
    const bool home = performance_.mode == SceneMode::Home;
    const bool listening = performance_.mode == SceneMode::Listening;
    const bool practice = performance_.mode == SceneMode::Practice;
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
    // Home and practice share the main layer and differ in the menu shown on it; listening
    // replaces it with the half layer.
    show(layer, !listening);
    show(halfLayer(), listening);
    // The tips bar is only hidden here. Leaving the listening mode does not bring it back.
    if (listening)
        show(getChildByTag(kTagTipsBar), false);
    if (practice && staffViewLayer != nullptr)
        staffViewLayer->setVisible(false);
    if (listening) {
        // The staff view is made on the first entry into listening and kept until home drops it,
        // so a switch between listening and practice keeps the same view.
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
    // A song may have put the engine and the note names in its own key; home brings both back to
    // the learner's tuning.
    if (home) {
        forgetStaffView();
        PipaAudioEngine::getInstance()->setKeySig(static_cast<PipaKeySig>(currentTuning));
        refreshNoteNums(currentTuning);
    }
    refreshPassageBadge();  // beside the new mode's exit button, or gone
}

void MainPlayScene::refreshNoteNums(int keySig) {
    // The key indexes the open-note tables below, so it is held in their range first.
    keySig = clampTuning(keySig);
    PipaAudioEngine::getInstance()->setKeySig(static_cast<PipaKeySig>(keySig));
    const PipaViewSpec& main = PipaViewSpec::main();
    const PipaViewSpec& half = PipaViewSpec::half();
    for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
        mainStrings_.openNotes[s] = kMainOpenNotes[keySig][s];
        halfStrings_.openNotes[s] = kHalfOpenNotes[keySig][s];
    }
    // Asked anew at each refresh, since the names at rest depend on it.
    noviceNo = PlatformUtils::getInstance()->isNoviceNo();
    mainStrings_.namesAtRest = noviceNo;
    for (int i = 0; i < main.pressIndexCount(); ++i) {
        // A position's number is its string's open note plus its code: open note 10 and code 3
        // give 13.
        const int n = mainStrings_.openNotes[main.stringOf(i)] + main.codeOf(i);
        mainStrings_.setGlyph(i, n, noviceNo && !isSharpGlyph(n), true);
    }
    for (int j = 0; j < half.pressIndexCount(); ++j) {
        halfStrings_.setGlyph(j, halfStrings_.openNotes[half.stringOf(j)] + half.codeOf(j), false,
                              false);
    }
}

// At home the names follow the learner's tuning; in listening and practice they follow the key
// taken from the song.
int MainPlayScene::noteNamesKey() const {
    return performance_.mode == SceneMode::Home ? currentTuning : performance_.songKeySig;
}

void MainPlayScene::showAll(stage::Ref*) {
    if (staffViewLayer == nullptr)
        return;
    PlatformUtils* platform = PlatformUtils::getInstance();
    if (staffViewLayer->fullScreen) {
        // The folded staff takes three eighths of the visible height: 384 on a screen 1024 high.
        staffViewLayer->showPart(visibleSize.height * 0.375f);
        platform->onUmengEvent("SongsTool", "fold");
    } else {
        staffViewLayer->showAll();
        platform->onUmengEvent("SongsTool", "unfold");
    }
    // The button's image is set from the layer's state after the change, so it matches the staff
    // even if the toggle's own index had drifted from it.
    if (stage::Node* menu = getChildByTag(kTagPlayMenu)) {
        if (auto* fold = dynamic_cast<stage::MenuItemToggle*>(menu->getChildByTag(kTagFoldToggle)))
            fold->setSelectedIndex(staffViewLayer->fullScreen ? 1 : 0);
    }
}

void MainPlayScene::forgetStaffView() {
    // The delegate is cleared and the pointer dropped before the node is removed, so the staff
    // view cannot call the scene while it goes, and no pointer to a removed view remains.
    if (staffViewLayer != nullptr)
        staffViewLayer->setStaffViewLayerDelegate(nullptr);
    staffViewLayer = nullptr;
    removeChildByTag(kTagStaffView, true);
}
