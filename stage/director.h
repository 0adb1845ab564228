#pragma once

#include <cstdint>

#include "stage/action.h"
#include "stage/event_dispatcher.h"
#include "stage/geometry.h"
#include "stage/scheduler.h"

namespace stage {

class Scene;

enum class ResolutionPolicy {
    // The design height always fills the screen height; the design width follows
    // the screen's aspect ratio.
    FixedHeight,
};

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisampling = 0;
};

// Owns the running scene, the frame clock and the per-frame machinery.
class Director {
public:
    static Director* getInstance();

    void setSurfaceAttributes(const SurfaceAttributes& attributes) { surface_ = attributes; }
    const SurfaceAttributes& getSurfaceAttributes() const { return surface_; }

    // The view's size in pixels, set by the platform before launch.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return winSize_; }
    const Size& getWinSize() const { return winSize_; }
    const Size& getVisibleSize() const { return visibleSize_; }
    const Vec2& getVisibleOrigin() const { return visibleOrigin_; }
    // The part of the design the screen shows: every layout places its controls
    // inside it.
    Rect getVisibleRect() const {
        return Rect(visibleOrigin_.x, visibleOrigin_.y, visibleSize_.width, visibleSize_.height);
    }
    // Design units per frame pixel are 1 / scale.
    float getScale() const { return scale_; }
    // A point of the frame (pixels, origin top left) in design coordinates.
    Vec2 framePointToDesign(float x, float y) const;
    // The frame pixel (origin top left) of a design point.
    Vec2 designPointToFrame(const Vec2& design) const;

    void runWithScene(Scene* scene);
    // The new scene takes over at the start of the next frame; the old one
    // leaves the stage then and is released.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }

    // One frame: queued main-thread tasks, the scheduler, the actions, then the
    // autorelease pool.
    void mainLoop(float dt);
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    double getFrameClock() const { return frameClock_; }
    uint64_t getFrameCount() const { return frameCount_; }

    // The wall clock in whole seconds, for rules a person times (a second press
    // within two seconds). Where the platform runs frames without a real clock
    // it follows the frames from the moment that was said, so that those rules
    // hold however long a frame takes to compute.
    int64_t getWallClockSeconds() const;
    void setWallClockFollowsFrames(bool follows);

    // Ends the running scene, clears every per-frame registry and lifts a pause.
    void end();
    // The same at the start of the next frame, which then runs nothing else: a
    // handler of the running scene may ask without being freed under its feet.
    void requestEnd() { endRequested_ = true; }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }

private:
    Director() = default;
    void switchToNextScene();

    SurfaceAttributes surface_;
    Size frameSize_{720, 1280};
    Size winSize_{720, 1280};
    Size visibleSize_{720, 1280};
    Vec2 visibleOrigin_;
    float scale_ = 1.0f;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool paused_ = false;
    bool endRequested_ = false;
    double frameClock_ = 0;
    uint64_t frameCount_ = 0;
    bool wallClockFollowsFrames_ = false;
    double wallClockAtFollow_ = 0;   // seconds since the epoch
    double frameClockAtFollow_ = 0;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
};

}  // namespace stage
