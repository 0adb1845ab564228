/*
 * Recolours, settles and shakes nodes of a list through one lookup, skipping an entry when that
 * gives null. A shake runs as queued actions and outlasts the call that starts it.
 */
#include "core/play/string_shake.h"

#include "stage/action.h"
#include "stage/node.h"

namespace {

// Ten back-and-forth swings of half a unit, 0.048 s each way.
constexpr int kSwings = 10;
constexpr float kSwingTime = 0.048f;
constexpr float kAmplitude = 0.5f;

stage::Node* segmentAt(stage::Array* segments, int index) {
    // Tested before the cast, which would turn -1 into a huge size_t.
    if (segments == nullptr || index < 0)
        return nullptr;
    return segments->at<stage::Node>(static_cast<size_t>(index));
}

}  // namespace

void tintSegments(stage::Array* segments, int first, int last, const stage::Color3B& colour) {
    for (int i = first; i <= last; ++i) {
        if (stage::Node* segment = segmentAt(segments, i))
            segment->setColor(colour);
    }
}

void settleSegments(stage::Array* segments, int first, int last, float x) {
    for (int i = first; i <= last; ++i) {
        if (stage::Node* segment = segmentAt(segments, i)) {
            segment->stopAllActions();
            segment->setPositionX(x);
        }
    }
}

void shakeSegments(stage::Array* segments, int first, int last, float x,
                   std::function<void(stage::Node*)> done) {
    for (int i = first; i <= last; ++i) {
        stage::Node* segment = segmentAt(segments, i);
        if (segment == nullptr)
            continue;
        // An earlier shake would otherwise go on moving the segment against the new one.
        segment->stopAllActions();
        segment->setPositionX(x);
        segment->setColor(stage::Color3B::white());
        // The targets are absolute, so they carry each segment's own y. The last swing ends at x +
        // 0.5, not x; settleSegments puts it back.
        const float y = segment->getPositionY();
        stage::Action* swing = stage::Repeat::create(
            stage::Sequence::create(
                {stage::MoveTo::create(kSwingTime, stage::Vec2(x - kAmplitude, y)),
                 stage::MoveTo::create(kSwingTime, stage::Vec2(x + kAmplitude, y))}),
            kSwings);
        // A null entry at `first` was skipped above, and `done` is then not called.
        if (i == first && done) {
            segment->runAction(stage::Sequence::create({swing, stage::CallFuncN::create(done)}));
        } else {
            segment->runAction(swing);
        }
    }
}
