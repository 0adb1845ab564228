// Touches on the main strings: press tips, plucks on release, the wheel-finger
// button, and practice judging.
#include <algorithm>

#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"
#include "core/play/string_shake.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/score/pipa_placement.h"
#include "core/score/pipa_strings.h"
#include "core/score/song_book.h"
#include "stage/sprite.h"
#include "stage/touch.h"

namespace {

const float kStringX[MainPlayScene::kStrings] = {24, 110, 195, 283};
const char* const kWheelFinger = "WheelFinger";
// A finger a little beside a string still plays it.
constexpr float kHitBoxLeftMargin = 28.0f;
constexpr float kHitBoxWidth = 60.0f;

bool validString(int s) {
    return s >= 0 && s < MainPlayScene::kStrings;
}

}  // namespace

void MainPlayScene::onTouchesBegan(const std::vector<stage::Touch*>& touches) {
    for (stage::Touch* touch : touches) {
        if (!activeTouches->containsObject(touch))
            activeTouches->addObject(touch);
    }
    checkStringSel();
    checkLunzhiSel();
}

void MainPlayScene::onTouchesMoved(const std::vector<stage::Touch*>& touches) {
    (void)touches;
    checkStringSel();
    checkLunzhiSel();
}

void MainPlayScene::onTouchesEnded(const std::vector<stage::Touch*>& touches) {
    for (stage::Touch* touch : touches) activeTouches->removeObject(touch);
    checkStringSel();
    checkLunzhiSel();
}

void MainPlayScene::onTouchesCancelled(const std::vector<stage::Touch*>& touches) {
    onTouchesEnded(touches);
}

int MainPlayScene::whichLightTappingOnPoint(const stage::Vec2& point) {
    if (sceneMode == kModeListening)
        return -1;
    stage::Node* layer = mainLayer();
    if (layer == nullptr)
        return -1;
    const stage::Vec2 local = layer->convertToNodeSpace(point);
    for (int i = 0; i < kStrings * kMainSegments; ++i) {
        auto* segment = stringSegments->at<stage::Node>(static_cast<size_t>(i));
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

void MainPlayScene::checkStringSel() {
    int selection[kStrings] = {-1, -1, -1, -1};
    for (stage::Ref* object : *activeTouches) {
        const int i = whichLightTappingOnPoint(static_cast<stage::Touch*>(object)->getLocation());
        if (i < 0)
            continue;
        const int s = i / kMainSegments;
        selection[s] = std::max(selection[s], i % kMainSegments);
    }
    for (int s = 0; s < kStrings; ++s) {
        if (selection[s] == pressedSegment[s])
            continue;
        if (pressedSegment[s] >= 0)
            cancelPressString(kMainSegments * s + pressedSegment[s]);
        if (selection[s] >= 0)
            pressString(kMainSegments * s + selection[s]);
    }
}

void MainPlayScene::pressString(int index) {
    if (index < 0 || index >= kStrings * kMainSegments)
        return;
    const int s = index / kMainSegments;
    const int p = index % kMainSegments;
    if (p < pressedSegment[s])
        return;
    if (pressedSegment[s] >= 0)
        hidePressTip(s);
    if (shakingSegment[s] >= 0) {
        stopStringShake(s);
        PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    }
    showPressTip(s, p);
    if (wheelButtonHeld) {
        PipaAudioEngine::getInstance()->playPipaNote(index, 1.0f, 1.0f, 2);
        startStringShake(s, p);
    }
}

void MainPlayScene::cancelPressString(int index) {
    if (index < 0 || index >= kStrings * kMainSegments)
        return;
    const int s = index / kMainSegments;
    const int p = index % kMainSegments;
    if (p < pressedSegment[s])
        return;
    if (pressedSegment[s] >= 0)
        hidePressTip(s);
    if (shakingSegment[s] >= 0)
        stopStringShake(s);
    const bool practising = sceneMode == kModePractice;
    const bool expected = practising && index == soundingIndex;
    if (practising && !expected)
        practice_.markMistake();
    if (wheelButtonHeld) {
        PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    } else {
        startStringShake(s, p);
        if (!practising || expected)
            PipaAudioEngine::getInstance()->playPipaNote(index, 1.0f, 1.0f, 0);
    }
    if (expected) {
        ++playIndex;
        tipNoteToPress();
    }
}

void MainPlayScene::checkLunzhiSel() {
    stage::Node* button = getChildByTag(kTagSkillWheel);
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
    if (sceneMode == kModePractice && noteCount() > 0) {
        const SongBook* note = noteAt(std::min(playIndex, noteCount() - 1));
        if (note->technique == kWheelFinger)
            return;  // the spark is the practice tip
    }
    if (stage::Node* spark = getChildByTag(kTagWheelSpark))
        spark->setVisible(wheelButtonHeld);
}

void MainPlayScene::showPressTip(int s, int p) {
    if (!validString(s) || p < 0 || p >= kMainSegments)
        return;
    if (auto* spark = pressSparks->at<stage::Node>(static_cast<size_t>(kMainSegments * s + p)))
        spark->setVisible(true);
    if (p != 12)
        tintSegments(stringSegments, kMainSegments * s, kMainSegments * s + p,
                     stage::Color3B::gray());
    const int g = codeFret(PipaView::Main, p);
    setGlyph(noteGlyphs, kMainSegments * s + g, openNotes[s] + g, true, false);
    pressedSegment[s] = p;
}

void MainPlayScene::hidePressTip(int s) {
    if (!validString(s))
        return;
    if (pressedSegment[s] >= 0) {
        if (auto* spark = pressSparks->at<stage::Node>(
                static_cast<size_t>(kMainSegments * s + pressedSegment[s]))) {
            spark->setVisible(false);
        }
    }
    pressedSegment[s] = -1;
}

void MainPlayScene::startStringShake(int s, int p) {
    if (!validString(s) || p < 0 || p >= kMainSegments)
        return;
    const int f = codeFret(PipaView::Main, p);
    shakeSegments(stringSegments, kMainSegments * s + f, kMainSegments * s + 12,
                  visibleSize.width / 2 + kStringX[s],
                  [this](stage::Node* node) { finishedAction(node); });
    shakingSegment[s] = p;
}

void MainPlayScene::finishedAction(stage::Node* node) {
    if (node == nullptr)
        return;
    stopStringShake((node->getTag() - kTagSegmentBase) / kMainSegments);
}

void MainPlayScene::stopStringShake(int s) {
    if (!validString(s))
        return;
    const int b = shakingSegment[s];
    if (b >= 0) {
        if (b != 12)
            tintSegments(stringSegments, kMainSegments * s, kMainSegments * s + b,
                         stage::Color3B::white());
        const int g = codeFret(PipaView::Main, b);
        settleSegments(stringSegments, kMainSegments * s + g, kMainSegments * s + 12,
                       visibleSize.width / 2 + kStringX[s]);
        const int n = openNotes[s] + g;
        setGlyph(noteGlyphs, kMainSegments * s + g, n, noviceNo && !isSharpGlyph(n), true);
    }
    shakingSegment[s] = -1;
}

int MainPlayScene::pressIdxWithNote(int key) {
    PipaPlacement placement{soundingIndex, handPosition};
    int index = placement.mainIndex(key);
    handPosition = placement.handPosition;
    return index;
}
