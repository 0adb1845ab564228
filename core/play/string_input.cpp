// Touches on the main strings: press tips, plucks on release, the wheel-finger
// button, and practice judging.
#include <algorithm>

#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"
#include "core/play/string_shake.h"
#include "core/play/view/pipa_view_spec.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/score/pipa_placement.h"
#include "core/score/pipa_strings.h"
#include "core/score/song_book.h"
#include "stage/sprite.h"
#include "stage/touch.h"

namespace {

const PipaViewSpec& kView = PipaViewSpec::main();
// A finger a little beside a string still plays it.
constexpr float kHitBoxLeftMargin = 28.0f;
// The box starts 28 left of the segment and is 60 wide, whatever the segment's own width: a
// segment starting at x 100 is hit from 72 to 132.
constexpr float kHitBoxWidth = 60.0f;

}  // namespace

void MainPlayScene::onTouchesBegan(const std::vector<stage::Touch*>& touches) {
    for (stage::Touch* touch : touches) {
        if (!activeTouches->containsObject(touch))
            activeTouches->addObject(touch);
    }
    // Strings are checked before the button, here and in the other handlers, so they are judged
    // with the wheelButtonHeld left by the previous event. If a string and the button are released
    // together, the string still counts as released with the button held.
    checkStringSel();
    checkLunzhiSel();
}

void MainPlayScene::onTouchesMoved(const std::vector<stage::Touch*>& touches) {
    (void)touches;
    checkStringSel();
    checkLunzhiSel();
}

void MainPlayScene::onTouchesEnded(const std::vector<stage::Touch*>& touches) {
    // Removing the lifted touches first is what makes their strings drop out of the selection, and
    // checkStringSel then treats them as released.
    for (stage::Touch* touch : touches) activeTouches->removeObject(touch);
    checkStringSel();
    checkLunzhiSel();
}

// A cancelled touch counts as a lifted finger, so it can pluck a string and move practice forward
// too.
void MainPlayScene::onTouchesCancelled(const std::vector<stage::Touch*>& touches) {
    onTouchesEnded(touches);
}

// Returns the press index under the point, or -1 for none. Where two widened boxes overlap, the
// lower index wins.
int MainPlayScene::whichLightTappingOnPoint(const stage::Vec2& point) {
    if (performance_.mode == SceneMode::Listening)
        return -1;
    stage::Node* layer = mainLayer();
    if (layer == nullptr)
        return -1;
    const stage::Vec2 local = layer->convertToNodeSpace(point);
    for (int i = 0; i < kView.pressIndexCount(); ++i) {
        auto* segment = mainStrings_.segments->at<stage::Node>(static_cast<size_t>(i));
        if (segment == nullptr)
            continue;
        const stage::Rect box = segment->getBoundingBox();
        const stage::Rect hit(box.getMinX() - kHitBoxLeftMargin, box.getMinY(), kHitBoxWidth,
                              box.size.height);
        if (hit.containsPoint(local))
            return i;
    }
    return -1;
}

// Compares what the fingers cover now with what was pressed before and acts on the differences
// only, so a finger resting in place triggers nothing. -1 stands for an untouched string; 0 is
// already a press.
void MainPlayScene::checkStringSel() {
    int selection[PipaViewSpec::kStrings] = {-1, -1, -1, -1};
    for (stage::Ref* object : *activeTouches) {
        const int i = whichLightTappingOnPoint(static_cast<stage::Touch*>(object)->getLocation());
        if (i < 0)
            continue;
        const int s = kView.stringOf(i);
        // One string holds one press, the highest code touched. Fingers at codes 3 and 7 select 7;
        // when the one at 7 lifts, 7 is released and 3 pressed.
        selection[s] = std::max(selection[s], kView.codeOf(i));
    }
    for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
        if (selection[s] == mainStrings_.pressed[s])
            continue;
        // Release comes before the new press, because pressString ignores a code lower than the
        // one still pressed. Sliding along a string thus plucks the place being left, unless the
        // wheel button is held.
        if (mainStrings_.pressed[s] >= 0)
            cancelPressString(kView.pressIndex(s, mainStrings_.pressed[s]));
        if (selection[s] >= 0)
            pressString(kView.pressIndex(s, selection[s]));
    }
}

void MainPlayScene::pressString(int index) {
    if (index < 0 || index >= kView.pressIndexCount())
        return;
    const int s = kView.stringOf(index);
    const int p = kView.codeOf(index);
    if (p < mainStrings_.pressed[s])
        return;
    if (mainStrings_.pressed[s] >= 0)
        hidePressTip(s);
    // A string still sounding from an earlier pluck is stopped and faded before the new press
    // takes it over.
    if (mainStrings_.shaking[s] >= 0) {
        stopStringShake(s);
        PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    }
    showPressTip(s, p);
    // Pressing makes a sound only while the button is held; otherwise the note waits for the
    // release in cancelPressString.
    if (wheelButtonHeld) {
        PipaAudioEngine::getInstance()->playPipaNote(index, 1.0f, 1.0f,
                                                     static_cast<int>(SoundType::WheelFinger));
        startStringShake(s, p);
    }
}

void MainPlayScene::cancelPressString(int index) {
    if (index < 0 || index >= kView.pressIndexCount())
        return;
    const int s = kView.stringOf(index);
    const int p = kView.codeOf(index);
    if (p < mainStrings_.pressed[s])
        return;
    if (mainStrings_.pressed[s] >= 0)
        hidePressTip(s);
    if (mainStrings_.shaking[s] >= 0)
        stopStringShake(s);
    const bool practising = performance_.mode == SceneMode::Practice;
    // Practice judges on release: the index let go must equal soundingIndex. Any other release is
    // marked as a mistake.
    const bool expected = practising && index == performance_.soundingIndex;
    if (practising && !expected)
        practice_.markMistake();
    if (wheelButtonHeld) {
        PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    } else {
        // The string shakes even for a wrong note in practice, but the pluck is heard only outside
        // practice or when the note was the expected one.
        startStringShake(s, p);
        if (!practising || expected)
            PipaAudioEngine::getInstance()->playPipaNote(index, 1.0f, 1.0f,
                                                         static_cast<int>(SoundType::Pluck));
    }
    if (expected) {
        // Moves on with or without the wheel button. After the last note playIndex can equal
        // noteCount, which checkLunzhiSel allows for.
        ++performance_.playIndex;
        tipNoteToPress();
    }
}

void MainPlayScene::checkLunzhiSel() {
    stage::Node* button = getChildByTag(kTagSkillWheel);
    // Worked out afresh on every touch event; one finger inside the button is enough, and without
    // a button it stays false.
    wheelButtonHeld = false;
    if (button != nullptr && activeTouches->count() > 0) {
        const stage::Rect box = button->getBoundingBox();
        for (stage::Ref* object : *activeTouches) {
            if (box.containsPoint(static_cast<stage::Touch*>(object)->getLocation()))
                wheelButtonHeld = true;
        }
    }
    if (button != nullptr)
        button->setColor(wheelButtonHeld ? stage::Color3B::gray() : stage::Color3B::white());
    if (performance_.mode == SceneMode::Practice && performance_.noteCount() > 0) {
        // Clamped for the finished song: with 12 notes and playIndex 12, note 11 is read. The
        // noteCount check above keeps the index from becoming -1.
        const SongBook* note =
            performance_.noteAt(std::min(performance_.playIndex, performance_.noteCount() - 1));
        if (techniqueOf(note->technique) == Technique::WheelFinger)
            return;  // the spark is the practice tip
    }
    if (stage::Node* spark = getChildByTag(kTagWheelSpark))
        spark->setVisible(wheelButtonHeld);
}

void MainPlayScene::showPressTip(int s, int p) {
    mainStrings_.showPressTip(s, p);
}

void MainPlayScene::hidePressTip(int s) {
    mainStrings_.hidePressTip(s);
}

void MainPlayScene::startStringShake(int s, int p) {
    mainStrings_.startShake(s, p);
}

void MainPlayScene::stopStringShake(int s) {
    mainStrings_.stopShake(s);
}
