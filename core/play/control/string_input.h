#pragma once

#include <functional>
#include <vector>

#include "stage/geometry.h"

class PassagePractice;
class Performance;
class StringView;
namespace stage {
class Array;
class Node;
class Touch;
}  // namespace stage

// The learner's fingers on the main strings: which position a touch is on,
// press tips while a finger rests, a pluck on release, the wheel-finger button
// held beside them, and in practice whether the position released is the one
// expected. The scene owns it and hands it the touches of its main view.
class StringInput {
public:
    // `scene` holds the main layer and the wheel-finger button; `noteAdvanced`
    // runs when practice has moved on to the next note.
    StringInput(stage::Node& scene, StringView& strings, Performance& performance,
                PassagePractice& practice, std::function<void()> noteAdvanced);
    ~StringInput();
    StringInput(const StringInput&) = delete;
    StringInput& operator=(const StringInput&) = delete;

    // Starts keeping the touches (at the scene's set-up); stop() lets them go.
    void start();
    void stop();

    void touchesBegan(const std::vector<stage::Touch*>& touches);
    void touchesMoved(const std::vector<stage::Touch*>& touches);
    void touchesEnded(const std::vector<stage::Touch*>& touches);
    void touchesCancelled(const std::vector<stage::Touch*>& touches);

    // The press index under `point` (world coordinates), or -1; none while listening.
    int whichLightTappingOnPoint(const stage::Vec2& point);
    void pressString(int pressIndex);
    void cancelPressString(int pressIndex);
    void stopStringShake(int string);

    const stage::Array* activeTouches() const { return activeTouches_; }
    bool wheelButtonHeld() const { return wheelButtonHeld_; }

private:
    void checkStringSel();
    void checkLunzhiSel();
    void showPressTip(int string, int code);
    void hidePressTip(int string);
    // The string `s` and code `p` of a touch at `index` that takes the string
    // over from its pressed position (whose tip then goes); false when it
    // does not.
    bool takeOverString(int index, int& s, int& p);
    void startStringShake(int string, int code);

    stage::Node& scene_;
    StringView& strings_;
    Performance& performance_;
    PassagePractice& practice_;
    std::function<void()> noteAdvanced_;
    stage::Array* activeTouches_ = nullptr;
    bool wheelButtonHeld_ = false;
};
