/*
 * Turns a press index into a string and fret, sums base, open-string entry and fret into a sample
 * number, and has the host play it. The slots in stringSounds link the calls: play() stores the
 * new sound id for its string, and a later strike or fadeOutPipaNote() uses that id to fade the
 * note. Main and extended views share this path and differ in codes per string, open-string table
 * and one pitch call. Fades and slides are only registered here; the base engine's per-frame
 * update carries them out.
 */
#include "core/audio/pipa_audio_engine.h"

#include <new>

#include "core/host/host_bridge.h"

namespace {

using OpenStringTable = int[kPipaKeySigCount][PipaAudioEngine::kStringCount];

// Open-string entries per key signature (rows) and string (columns). The rows
// are equal: the key only changes how notes are named, never what sounds.
// With the pluck base of -32 they give samples 18, 23, 25, 30 (keys 57, 62,
// 64, 69) on the main view and 6, 11, 13, 18 (keys 45, 50, 52, 57) on the
// extended one.
constexpr OpenStringTable kMainOpenStrings = {{50, 55, 57, 62}, {50, 55, 57, 62}, {50, 55, 57, 62},
                                              {50, 55, 57, 62}, {50, 55, 57, 62}, {50, 55, 57, 62},
                                              {50, 55, 57, 62}, {50, 55, 57, 62}};
// Each entry is 12 below its main-view counterpart, so fret 12 here gives the same sample as the
// open string there: -32 + 38 + 12 = 18 = -32 + 50.
constexpr OpenStringTable kExtendedOpenStrings = {
    {38, 43, 45, 50}, {38, 43, 45, 50}, {38, 43, 45, 50}, {38, 43, 45, 50},
    {38, 43, 45, 50}, {38, 43, 45, 50}, {38, 43, 45, 50}, {38, 43, 45, 50}};

// Shared by both slide types. The size must stay within kMaxSlideSemitones and the duration above
// zero, or slideEffect() registers nothing. With these values the pitch moves from 0.2 s to 0.3 s
// after the strike.
constexpr float kSlidePitch = 1.0f;
constexpr int kSlideSemitones = 2;
constexpr float kSlideDelay = 0.2f;
constexpr float kSlideDuration = 0.1f;

}  // namespace

PipaAudioEngine* PipaAudioEngine::getInstance() {
    static PipaAudioEngine* instance = [] {
        auto* engine = new PipaAudioEngine();
        engine->init();
        return engine;
    }();
    return instance;
}

// Each engine has its own string slots, so one made here does not fade notes started through
// getInstance().
PipaAudioEngine* PipaAudioEngine::create() {
    return stage::finishCreate(new (std::nothrow) PipaAudioEngine(),
                               [](PipaAudioEngine* engine) { return engine->init(); });
}

bool PipaAudioEngine::init() {
    if (!BaseAudioEngine::init())
        return false;
    keySig = PipaKeySigD;
    toneType = PipaToneDefault;
    return true;
}

int PipaAudioEngine::getStringSound(int string) const {
    if (string < 0 || string >= kStringCount)
        return -1;
    return stringSounds[string];
}

// Splits the index by division: with 13 codes, index 12 is the open string 0 and index 13 is
// string 1, fret 1. `out` is written only on success.
bool PipaAudioEngine::locate(int pressIndex, int codesPerString, Position& out) {
    if (pressIndex < 0 || pressIndex >= kStringCount * codesPerString)
        return false;
    const int code = pressIndex % codesPerString;
    out.string = pressIndex / codesPerString;
    out.fret = code == codesPerString - 1 ? 0 : code + 1;
    return true;
}

// Only the key is clamped; `string` must already be in range, as it is after a successful
// locate().
int PipaAudioEngine::openStringEntry(const OpenStringTable& table, int string) const {
    // The play scene clamps the host's value, but the engine may be handed any
    // integer; it must still pick a row that exists.
    int row = static_cast<int>(keySig);
    if (row < 0)
        row = 0;
    if (row >= kPipaKeySigCount)
        row = kPipaKeySigCount - 1;
    return table[row][string];
}

// Does the same sum as play() without sounding anything: index 13 with base -32 gives -32 + 55 + 1
// = 24.
int PipaAudioEngine::noteTrans(int pressIndex, int base) const {
    Position at;
    if (!locate(pressIndex, kMainCodesPerString, at))
        return -1;
    return base + openStringEntry(kMainOpenStrings, at.string) + at.fret;
}

int PipaAudioEngine::noteHalfTrans(int pressIndex, int base) const {
    Position at;
    if (!locate(pressIndex, kExtendedCodesPerString, at))
        return -1;
    return base + openStringEntry(kExtendedOpenStrings, at.string) + at.fret;
}

int PipaAudioEngine::playPipaNote(int pressIndex, float level, float gain, int type) {
    (void)level;
    return play(pressIndex, kMainCodesPerString, kMainOpenStrings, gain, type, true);
}

int PipaAudioEngine::playHalfPipaNote(int pressIndex, float level, float gain, int type) {
    (void)level;
    return play(pressIndex, kExtendedCodesPerString, kExtendedOpenStrings, gain, type, false);
}

int PipaAudioEngine::play(int pressIndex, int codesPerString, const OpenStringTable& table,
                          float gain, int type, bool pitchBeforeSlideUp) {
    Position at;
    if (!locate(pressIndex, codesPerString, at))
        return -1;
    // A reference into the array, so the assignments below update the string's slot directly.
    int32_t& sounding = stringSounds[at.string];
    // The old note dies away over about 0.64 s while the new one starts.
    if (sounding >= 0) {
        fadeOut(sounding);
        sounding = -1;
    }
    const bool wheel = type == kTypeWheel;
    // Types other than the wheel use the pluck base. Main-view index 0 gives -32 + 50 + 1 = 19
    // plucked and 5 + 50 + 1 = 56 with the wheel, 37 apart.
    const int sample =
        (wheel ? kWheelBase : kPluckBase) + openStringEntry(table, at.string) + at.fret;
    // A negative result is stored too, which leaves the string marked as empty for the next
    // strike.
    sounding = HostBridge::playSimple(sample, 1.0f, gain, wheel);
    if (type == kTypeSlideUp) {
        // Only the main view resets the pitch here; the slide is relative to kSlidePitch in both
        // views.
        if (pitchBeforeSlideUp)
            setPitch(sounding, kSlidePitch);
        slideEffect(pressIndex, sounding, kSlidePitch, kSlideSemitones, kSlideDelay,
                    kSlideDuration);
    } else if (type == kTypeSlideDownBack) {
        setPitch(sounding, kSlidePitch);
        slideEffect(pressIndex, sounding, kSlidePitch, -kSlideSemitones, kSlideDelay,
                    kSlideDuration);
    }
    return sounding;
}

void PipaAudioEngine::fadeOutPipaNote(int string) {
    if (string < 0 || string >= kStringCount)
        return;
    fadeOut(stringSounds[string]);
    // Without this, the next strike would add a second fade for the same sound.
    stringSounds[string] = -1;
}

void PipaAudioEngine::setPitchForXianInt(int string, float pitch) {
    if (string < 0 || string >= kStringCount)
        return;
    // Reaches only the sound the slot holds now; one already replaced and fading is not touched.
    setPitch(stringSounds[string], pitch);
}

int PipaAudioEngine::preloadProgressNecessary() {
    return HostBridge::getSoundLoadingProgressNecessary();
}

int PipaAudioEngine::preloadProgressAll() {
    return HostBridge::getSoundLoadingProgressAll();
}
