/*
 * Runs the app frame by frame: mainLoop first honours a requested end, then swaps in a waiting
 * scene, runs the queued tasks, updates the scheduler and the actions, and drains the autorelease
 * pool. With a scene running, replaceScene only stores the new one for the next frame, so a
 * scene's handler can ask for it while its own scene is alive. The director holds one reference to
 * the running scene and one to the waiting one. The design scale comes from the frame size, so
 * setFrameSize has to precede setDesignResolutionSize.
 */
#include "stage/director.h"

#include <cmath>
#include <ctime>

#include "stage/autorelease_pool.h"
#include "stage/main_thread_queue.h"
#include "stage/scene.h"

namespace stage {

Director* Director::getInstance() {
    // Never destroyed: nodes released during process exit still reach it.
    static Director* director = new Director();
    return director;
}

void Director::setFrameSize(float width, float height) {
    frameSize_ = Size(width > 0 ? width : 1, height > 0 ? height : 1);
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy;  // the one policy in use
    (void)width;
    if (height <= 0)
        return;
    scale_ = frameSize_.height / height;
    // A 1000 by 1920 frame at design height 1280 has scale 1.5 and an exact width of 666.67:
    // winSize_ rounds up to 667 and the visible part starts about 0.17 units in.
    double exactWidth = static_cast<double>(frameSize_.width) * height / frameSize_.height;
    winSize_ = Size(static_cast<float>(std::ceil(exactWidth)), height);
    visibleSize_ = Size(static_cast<float>(exactWidth), height);
    visibleOrigin_ = Vec2((winSize_.width - visibleSize_.width) * 0.5f, 0.0f);
}

Vec2 Director::framePointToDesign(float x, float y) const {
    return Vec2(x / scale_ + visibleOrigin_.x, (frameSize_.height - y) / scale_ + visibleOrigin_.y);
}

Vec2 Director::designPointToFrame(const Vec2& design) const {
    return Vec2((design.x - visibleOrigin_.x) * scale_,
                frameSize_.height - (design.y - visibleOrigin_.y) * scale_);
}

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr)
        return;
    if (runningScene_ != nullptr) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene_ = scene;
    runningScene_->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (scene == nullptr)
        return;
    // Retained before the old waiting scene is released, so that passing the same scene twice
    // cannot free it in between.
    scene->retain();
    if (nextScene_ != nullptr)
        nextScene_->release();
    nextScene_ = scene;
}

void Director::switchToNextScene() {
    // Fingers put down on the old scene end there: the new scene never hears a
    // release it did not see begin.
    events_.cancelAllTouches();
    Scene* old = runningScene_;
    // The waiting reference becomes the running one without a new retain. Both members are settled
    // before the old scene's onExit, so a replaceScene made from there waits for the next frame.
    runningScene_ = nextScene_;
    nextScene_ = nullptr;
    if (old != nullptr) {
        old->onExit();
        old->cleanup();
        old->release();
    }
    runningScene_->onEnter();
}

void Director::mainLoop(float dt) {
    if (dt < 0 || !std::isfinite(dt))
        dt = 0;
    if (endRequested_) {
        end();
        return;
    }
    if (nextScene_ != nullptr)
        switchToNextScene();
    MainThreadQueue::getInstance().runPending();
    if (!paused_) {
        scheduler_.update(dt);
        actions_.update(dt);
    }
    // Frames and their clock count on during a pause; only the scheduler and the actions stand
    // still.
    frameClock_ += dt;
    ++frameCount_;
    AutoreleasePool::getInstance().drain();
}

int64_t Director::getWallClockSeconds() const {
    if (!wallClockFollowsFrames_)
        return static_cast<int64_t>(std::time(nullptr));
    return static_cast<int64_t>(wallClockAtFollow_ + (frameClock_ - frameClockAtFollow_));
}

void Director::setWallClockFollowsFrames(bool follows) {
    if (follows && !wallClockFollowsFrames_) {
        wallClockAtFollow_ = static_cast<double>(std::time(nullptr));
        frameClockAtFollow_ = frameClock_;
    }
    wallClockFollowsFrames_ = follows;
}

void Director::end() {
    endRequested_ = false;
    // The next launch runs: a resume that came while no app was there to take
    // it (the activity made again) must not leave the new app frozen.
    paused_ = false;
    events_.cancelAllTouches();
    if (nextScene_ != nullptr) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    if (runningScene_ != nullptr) {
        Scene* scene = runningScene_;
        runningScene_ = nullptr;
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    MainThreadQueue::getInstance().discardPending();
    AutoreleasePool::getInstance().drain();
}

}  // namespace stage
