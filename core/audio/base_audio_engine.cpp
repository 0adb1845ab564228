/*
 * Passes pitch, volume and stop requests for numbered sounds to the host, and runs two timed
 * effects on top of them. fadeOut and slideEffect only queue a record; the scheduled update later
 * moves both lists on by the scaled frame time. Fades leave from the front of their list with a
 * stop, while slides leave from any place once they have sent their final pitch. Nothing moves
 * until init has registered update.
 */
#include "core/audio/base_audio_engine.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/host/host_bridge.h"
#include "stage/director.h"

namespace {

constexpr const char* kUpdateKey = "update";

// Index n holds about 2 to the power n/12, so 7 gives 1.4983. Raising kMaxSlideSemitones without
// adding entries would leave zeros at the end.
constexpr float kPitchRatios[BaseAudioEngine::kMaxSlideSemitones + 1] = {
    1.0f,     1.05946f, 1.12246f, 1.1892f,  1.25992f, 1.33483f,
    1.41421f, 1.4983f,  1.5874f,  1.68179f, 1.78179f, 1.88774f};

// Above the threshold the fade is still audible. The threshold is a double,
// and so is the comparison, so a float volume just above it counts as audible.
bool audible(const VolumeData* fade) {
    return static_cast<double>(fade->volume) > BaseAudioEngine::kSilentVolume;
}

stage::Array* retainedArray() {
    stage::Array* array = stage::Array::create();
    // Retained because the lists must outlive the autorelease pool; the destructor gives the
    // references back.
    array->retain();
    return array;
}

}  // namespace

BaseAudioEngine* BaseAudioEngine::getInstance() {
    static BaseAudioEngine* instance = [] {
        auto* engine = new BaseAudioEngine();
        engine->init();
        return engine;
    }();
    return instance;
}

BaseAudioEngine* BaseAudioEngine::create() {
    return stage::finishCreate(new (std::nothrow) BaseAudioEngine(),
                               [](BaseAudioEngine* engine) { return engine->init(); });
}

BaseAudioEngine::BaseAudioEngine() : fades_(retainedArray()), slides_(retainedArray()) {}

BaseAudioEngine::~BaseAudioEngine() {
    // The scheduled lambda holds a bare pointer to this engine, so it has to go before the engine
    // does.
    stage::Director::getInstance()->getScheduler().unschedule(kUpdateKey, this);
    // Pending fades and slides go without a word to the host.
    fades_->release();
    slides_->release();
}

bool BaseAudioEngine::init() {
    stage::Director::getInstance()->getScheduler().schedule([this](float dt) { update(dt); }, this,
                                                            0.0f, stage::Scheduler::kRepeatForever,
                                                            0.0f, false, kUpdateKey);
    return true;
}

float BaseAudioEngine::pitchRatio(int semitones) {
    // Callers pass the size without its sign; a value outside the table means no change of pitch.
    if (semitones < 0 || semitones > kMaxSlideSemitones)
        return 1.0f;
    return kPitchRatios[semitones];
}

void BaseAudioEngine::setPitch(int soundId, float pitch) {
    HostBridge::setSoundPitch(soundId, pitch);
}

void BaseAudioEngine::setVolume(int soundId, float volume) {
    HostBridge::setSoundVolume(soundId, volume);
}

void BaseAudioEngine::stop(int soundId) {
    HostBridge::stopSound(soundId);
}

void BaseAudioEngine::pauseAll() {
    HostBridge::pauseSoundAll();
}

void BaseAudioEngine::resumeAll() {
    HostBridge::resumeSoundAll();
}

void BaseAudioEngine::slideEffect(int noteIndex, int soundId, float basePitch, int semitones,
                                  float delay, float duration) {
    if (soundId < 0)
        return;
    // Sizes beyond the table have no ratio, and a slide without length would
    // divide by zero and send the host a pitch that is not a number.
    if (semitones < -kMaxSlideSemitones || semitones > kMaxSlideSemitones)
        return;
    // A negative finite delay passes, and such a slide starts part of the way along its curve.
    if (!(duration > 0.0f) || !std::isfinite(duration) || !std::isfinite(delay))
        return;
    SlideData* slide = SlideData::create();
    if (slide == nullptr)
        return;
    slide->noteIndex = noteIndex;
    slide->soundId = soundId;
    slide->basePitch = basePitch;
    slide->semitones = semitones;
    slide->delay = delay;
    slide->duration = duration;
    // Scaled so that curve times duration cubed is the ratio less one: 2 semitones over 0.5 s give
    // 0.12246 / 0.125 = 0.97968. The sign is dropped here and decides the direction in
    // advanceSlides.
    slide->curve = (pitchRatio(std::abs(semitones)) - 1.0f) / (duration * duration * duration);
    slide->elapsed = 0.0f;
    slides_->addObject(slide);
}

void BaseAudioEngine::addFade(VolumeData* fade) {
    if (fade != nullptr)
        fades_->addObject(fade);
}

void BaseAudioEngine::fadeOut(int soundId) {
    VolumeData* fade = VolumeData::create();
    if (fade == nullptr)
        return;
    fade->soundId = soundId;
    addFade(fade);
}

void BaseAudioEngine::update(float dt) {
    const float scaled = timeScale_ == 1.0f ? dt : dt * timeScale_;
    // Advancing comes before retiring, so a front fade that drops to the threshold is stopped in
    // the same update.
    advanceFades(scaled);
    retireFades();
    advanceSlides(scaled);
}

void BaseAudioEngine::advanceFades(float dt) {
    for (size_t index = 0; index < fades_->count(); ++index) {
        auto* fade = fades_->at<VolumeData>(index);
        if (fade->delay > 0.0f) {
            // The update that uses up the delay does not fade yet, and its overshoot is lost:
            // 0.010 less 0.016 leaves elapsed at 0.
            fade->delay -= dt;
        } else if (audible(fade)) {
            // Volume is worked out from the start volume and total time, so frame length does not
            // matter: from 1, 0.2 s gives 2 to the power -3, or 0.125.
            fade->elapsed += dt;
            // Halves every 1/15 s.
            fade->volume = std::exp2(std::log2(fade->startVolume) - 15.0f * fade->elapsed);
            setVolume(fade->soundId, fade->volume);
        }
    }
}

void BaseAudioEngine::retireFades() {
    // Only the front is examined, so fades retire in the order they came.
    while (!fades_->empty()) {
        auto* front = fades_->at<VolumeData>(0);
        // Over the limit the oldest fade is cut off even if audible or still waiting for its
        // delay. Otherwise an audible front also holds back quieter fades behind it.
        if (fades_->count() <= kMaxPendingFades && audible(front))
            break;
        // The id is read before the removal, which may free the record.
        stop(front->soundId);
        fades_->removeObjectAtIndex(0);
    }
}

void BaseAudioEngine::advanceSlides(float dt) {
    size_t index = 0;
    // The index moves on only past a slide that stays; after a removal the next slide has shifted
    // into the same place.
    while (index < slides_->count()) {
        auto* slide = slides_->at<SlideData>(index);
        slide->elapsed += dt;
        const float elapsed = slide->elapsed;
        const float end = slide->delay + slide->duration;
        const bool rising = slide->semitones >= 1;
        if (elapsed < slide->delay) {
            ++index;
        } else if (elapsed < end) {
            // A rise climbs from the base pitch; a fall starts a step up and
            // comes back down along the mirrored curve.
            const float along = rising ? elapsed - slide->delay : end - elapsed;
            // A fall of 2 semitones over 0.5 s starts at 1.12246 times the base; halfway, along is
            // 0.25 and the factor is about 1.0153.
            setPitch(slide->soundId,
                     slide->basePitch * (1.0f + slide->curve * along * along * along));
            ++index;
        } else {
            // Frames seldom land exactly on the end, so the exact final pitch is sent once before
            // the slide goes.
            const float d = slide->duration;
            setPitch(slide->soundId, rising ? slide->basePitch * (1.0f + slide->curve * d * d * d)
                                            : slide->basePitch);
            slides_->removeObjectAtIndex(index);
        }
    }
}
