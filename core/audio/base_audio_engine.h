#pragma once

#include <cstddef>

#include "core/audio/slide_data.h"
#include "core/audio/volume_data.h"
#include "stage/array.h"
#include "stage/node.h"

// A thin layer over the host's sample player: sounds are addressed by the ids
// the host hands back, and two effects the host lacks are added on top,
// volume fades that end in a stop and pitch slides, both advanced once per
// frame. It is a node only so that it can be scheduled; it never joins a
// scene, so its update is registered with the director's scheduler directly
// (a node's own schedules are paused while it is off stage).
class BaseAudioEngine : public stage::Node {
public:
    // Made on first use (with init()) and kept for the process.
    static BaseAudioEngine* getInstance();
    // A separate engine in the engine's create pattern (autoreleased).
    static BaseAudioEngine* create();
    ~BaseAudioEngine() override;

    void update(float dt) override;
    bool init() override;
    // Fades and slides advance at this many seconds per second of the frame
    // clock, so that they follow a demonstration played slower or faster.
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }
    virtual void preloadEffects() {}

    // Host sound calls; each is skipped when the host lacks the method.
    void setPitch(int soundId, float pitch);
    void setVolume(int soundId, float volume);
    void stop(int soundId);
    void pauseAll();
    void resumeAll();

    // Registers a pitch slide of `semitones` (|semitones| <= 11) that starts
    // `delay` seconds from now and lasts `duration` seconds. A negative sound
    // id, a size beyond the ratio table or a duration that is not positive
    // registers nothing.
    void slideEffect(int noteIndex, int soundId, float basePitch, int semitones, float delay,
                     float duration);

    // Appends a fade; the list takes a reference.
    void addFade(VolumeData* fade);
    // Appends a fade of `soundId` from full volume, starting now.
    void fadeOut(int soundId);

    size_t getFadeCount() const { return fades_->count(); }
    VolumeData* getFadeAt(size_t index) const { return fades_->at<VolumeData>(index); }
    size_t getSlideCount() const { return slides_->count(); }
    SlideData* getSlideAt(size_t index) const { return slides_->at<SlideData>(index); }

    // At most this many fades are kept; beyond it the oldest are stopped at once.
    static constexpr size_t kMaxPendingFades = 16;
    // Below this volume a fade is inaudible and its sound is stopped.
    static constexpr double kSilentVolume = 0.00132;
    static constexpr int kMaxSlideSemitones = 11;
    // Equal-tempered pitch ratio of 0..11 semitones.
    static float pitchRatio(int semitones);

protected:
    BaseAudioEngine();

private:
    void advanceFades(float dt);
    void retireFades();
    void advanceSlides(float dt);

    stage::Array* fades_;
    stage::Array* slides_;
    float timeScale_ = 1.0f;
};
