// Touches on the main strings: press tips, plucks on release, the wheel-finger
// button, and practice judging.
#include <algorithm>
#include <utility>

#include "core/play/control/string_input.h"

#include "core/play/model/passage_practice.h"
#include "core/play/model/performance.h"
#include "core/play/model/technique.h"
#include "core/play/view/pipa_view_spec.h"
#include "core/play/view/play_scene_tags.h"
#include "core/play/view/string_view.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/score/pipa_placement.h"
#include "core/score/pipa_strings.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/node.h"
#include "stage/sprite.h"
#include "stage/touch.h"

namespace {

// Turns the fingers resting on the main view into played strings. start() has to come before the
// first touch, as the handlers work on the array it creates. Each touch event updates that array,
// then works out afresh which position each string is held at and whether the wheel-finger button
// is held. Differences from strings_.pressed become releases and presses, which drive tips, shakes
// and sound, and in practice either move performance_ on or mark a mistake.
const PipaViewSpec& kView = PipaViewSpec::main();
// A finger a little beside a string still plays it.
constexpr float kHitBoxLeftMargin = 28.0f;
// The width is fixed, whatever the sprite's own: a segment whose left edge is at 100 is hit from
// 72 to 132.
constexpr float kHitBoxWidth = 60.0f;

}  // namespace

// The scene, strings, performance and practice are kept by reference and must outlive this object.
// noteAdvanced must be callable, since an expected release in practice calls it.
StringInput::StringInput(stage::Node& scene, StringView& strings, Performance& performance,
                         PassagePractice& practice, std::function<void()> noteAdvanced)
    : scene_(scene),
      strings_(strings),
      performance_(performance),
      practice_(practice),
      noteAdvanced_(std::move(noteAdvanced)) {}

StringInput::~StringInput() {
    stop();
}

void StringInput::start() {
    // Lets go of the array of an earlier start(), whose retain would otherwise never be paired
    // with a release.
    stop();
    activeTouches_ = stage::Array::create();
    activeTouches_->retain();
}

void StringInput::stop() {
    if (activeTouches_ != nullptr)
        activeTouches_->removeAllObjects();
    stage::safeRelease(activeTouches_);
}

void StringInput::touchesBegan(const std::vector<stage::Touch*>& touches) {
    for (stage::Touch* touch : touches) {
        // A touch kept twice could leave a copy behind when touchesEnded takes it out, and its
        // string would stay held.
        if (!activeTouches_->containsObject(touch))
            activeTouches_->addObject(touch);
    }
    // The strings go first, so they are judged by the button's state from the previous event. A
    // string and the button touched in one event give a plain press; released in one event, they
    // fade the note instead of plucking it.
    checkStringSel();
    checkLunzhiSel();
}

void StringInput::touchesMoved(const std::vector<stage::Touch*>& touches) {
    (void)touches;
    checkStringSel();
    checkLunzhiSel();
}

void StringInput::touchesEnded(const std::vector<stage::Touch*>& touches) {
    for (stage::Touch* touch : touches) activeTouches_->removeObject(touch);
    checkStringSel();
    checkLunzhiSel();
}

void StringInput::touchesCancelled(const std::vector<stage::Touch*>& touches) {
    // A cancelled touch counts as a lifted finger: its string is released, and judged in practice,
    // just the same.
    touchesEnded(touches);
}

int StringInput::whichLightTappingOnPoint(const stage::Vec2& point) {
    if (performance_.mode == SceneMode::Listening)
        return -1;
    stage::Node* layer = scene_.getChildByTag(PlaySceneTags::kTagMainLayer);
    if (layer == nullptr)
        return -1;
    const stage::Vec2 local = layer->convertToNodeSpace(point);
    for (int i = 0; i < kView.pressIndexCount(); ++i) {
        auto* segment = strings_.segments->at<stage::Node>(static_cast<size_t>(i));
        if (segment == nullptr)
            continue;
        const stage::Rect box = segment->getBoundingBox();
        const stage::Rect hit(box.getMinX() - kHitBoxLeftMargin, box.getMinY(), kHitBoxWidth,
                              box.size.height);
        // Where hit boxes overlap, the lowest press index wins.
        if (hit.containsPoint(local))
            return i;
    }
    return -1;
}

void StringInput::checkStringSel() {
    int selection[PipaViewSpec::kStrings] = {-1, -1, -1, -1};
    for (stage::Ref* object : *activeTouches_) {
        const int i = whichLightTappingOnPoint(static_cast<stage::Touch*>(object)->getLocation());
        if (i < 0)
            continue;
        const int s = kView.stringOf(i);
        // Of several fingers on one string the highest code counts: codes 2 and 5 give 5, and
        // lifting the finger on 2 then changes nothing.
        selection[s] = std::max(selection[s], kView.codeOf(i));
    }
    for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
        if (selection[s] == strings_.pressed[s])
            continue;
        // The release goes before the press: with 5 still in pressed, takeOverString would turn
        // away a finger that slid down to 3.
        if (strings_.pressed[s] >= 0)
            cancelPressString(kView.pressIndex(s, strings_.pressed[s]));
        if (selection[s] >= 0)
            pressString(kView.pressIndex(s, selection[s]));
    }
}

bool StringInput::takeOverString(int index, int& s, int& p) {
    if (index < 0 || index >= kView.pressIndexCount())
        return false;
    s = kView.stringOf(index);
    p = kView.codeOf(index);
    // A finger below the one already pressed on the string changes nothing.
    if (p < strings_.pressed[s])
        return false;
    if (strings_.pressed[s] >= 0)
        hidePressTip(s);
    return true;
}

void StringInput::pressString(int index) {
    int s = 0, p = 0;
    if (!takeOverString(index, s, p))
        return;
    // A string still shaking from an earlier pluck is silenced as soon as a finger lands on it.
    if (strings_.shaking[s] >= 0) {
        stopStringShake(s);
        PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    }
    showPressTip(s, p);
    // Only with the button held does the press itself sound; otherwise the note waits for the
    // release in cancelPressString.
    if (wheelButtonHeld_) {
        PipaAudioEngine::getInstance()->playPipaNote(index, 1.0f, 1.0f,
                                                     static_cast<int>(SoundType::WheelFinger));
        startStringShake(s, p);
    }
}

void StringInput::cancelPressString(int index) {
    int s = 0, p = 0;
    if (!takeOverString(index, s, p))
        return;
    if (strings_.shaking[s] >= 0)
        stopStringShake(s);
    const bool practising = performance_.mode == SceneMode::Practice;
    // Settled before noteAdvanced_ runs, and false outside practice, so free playing never moves
    // playIndex.
    const bool expected = practising && index == performance_.soundingIndex;
    if (practising && !expected)
        practice_.markMistake();
    if (wheelButtonHeld_) {
        PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    } else {
        startStringShake(s, p);
        // A wrong position in practice shakes its string but stays silent.
        if (!practising || expected)
            PipaAudioEngine::getInstance()->playPipaNote(index, 1.0f, 1.0f,
                                                         static_cast<int>(SoundType::Pluck));
    }
    if (expected) {
        // Counted up first, so the callback finds playIndex at the next note, or equal to
        // noteCount() after the last.
        ++performance_.playIndex;
        noteAdvanced_();
    }
}

void StringInput::checkLunzhiSel() {
    stage::Node* button = scene_.getChildByTag(PlaySceneTags::kTagSkillWheel);
    wheelButtonHeld_ = false;
    if (button != nullptr && activeTouches_->count() > 0) {
        const stage::Rect box = button->getBoundingBox();
        for (stage::Ref* object : *activeTouches_) {
            if (box.containsPoint(static_cast<stage::Touch*>(object)->getLocation()))
                wheelButtonHeld_ = true;
        }
    }
    if (button != nullptr)
        button->setColor(wheelButtonHeld_ ? stage::Color3B::gray() : stage::Color3B::white());
    if (performance_.mode == SceneMode::Practice && performance_.noteCount() > 0) {
        // After the last note playIndex is one past the end: with 10 notes, 10 becomes 9.
        const SongBook* note =
            performance_.noteAt(std::min(performance_.playIndex, performance_.noteCount() - 1));
        if (techniqueOf(note->technique) == Technique::WheelFinger)
            return;  // the spark is the practice tip
    }
    if (stage::Node* spark = scene_.getChildByTag(PlaySceneTags::kTagWheelSpark))
        spark->setVisible(wheelButtonHeld_);
}

void StringInput::showPressTip(int s, int p) {
    strings_.showPressTip(s, p);
}

void StringInput::hidePressTip(int s) {
    strings_.hidePressTip(s);
}

void StringInput::startStringShake(int s, int p) {
    strings_.startShake(s, p);
}

void StringInput::stopStringShake(int s) {
    strings_.stopShake(s);
}
