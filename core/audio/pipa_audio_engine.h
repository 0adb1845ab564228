#pragma once

#include <cstdint>

#include "core/audio/base_audio_engine.h"
#include "core/audio/pipa_audio_types.h"

// Turns a position on the pipa's strings into a host sample, keeping one
// sounding note per string: striking a string again fades out what it still
// sounded, as on the real instrument. The sound engine the whole app uses.
class PipaAudioEngine : public BaseAudioEngine {
public:
    static constexpr int kStringCount = 4;
    static constexpr int kMainCodesPerString = 13;      // code 12 is the open string
    static constexpr int kExtendedCodesPerString = 30;  // code 29 is the open string
    static constexpr int kPluckBase = -32;
    static constexpr int kWheelBase = 5;
    static constexpr int kTypePluck = 0;
    static constexpr int kTypeWheel = 2;
    static constexpr int kTypeSlideUp = 3;
    static constexpr int kTypeSlideDownBack = 4;

    // Made on first use, with its per-frame update, and kept for the process.
    static PipaAudioEngine* getInstance();
    // A separate engine in the engine's create pattern (autoreleased).
    static PipaAudioEngine* create();

    bool init() override;

    void setKeySig(PipaKeySig keySig) { this->keySig = keySig; }
    PipaKeySig getKeySig() const { return keySig; }
    void setToneType(PipaTone toneType) { this->toneType = toneType; }
    PipaTone getToneType() const { return toneType; }
    // The host sound now sounding on a string, -1 for none (and for a string
    // that does not exist).
    int getStringSound(int string) const;

    // Plays a main-view (13 per string) or extended-view (30 per string)
    // position and returns the new sound id: -1 when the host has no player,
    // and for an index off the strings, which plays nothing. `level` is not
    // used; type 2 is the wheel finger, 3 slides up a whole tone after 0.2 s,
    // 4 jumps a whole tone up then and falls back.
    int playPipaNote(int pressIndex, float level, float gain, int type);
    int playHalfPipaNote(int pressIndex, float level, float gain, int type);
    // Fades out whatever the string holds, even -1, and frees the string.
    void fadeOutPipaNote(int string);
    void setPitchForXianInt(int string, float pitch);

    // base + open-string entry + fret of a position; -1 for an index off the strings.
    int noteTrans(int pressIndex, int base) const;
    int noteHalfTrans(int pressIndex, int base) const;
    int slideUpStepWith(int) const { return 2; }

    // The host's sample-loading progress, 0 when the host cannot tell.
    int preloadProgressNecessary();
    int preloadProgressAll();

    // The host loads the samples on its own.
    void preloadEffects() override {}
    void preloadYaozhiEffects() {}
    void preloadBaseSuc(bool) {}
    void preloadYaozhiSuc(bool) {}

protected:
    PipaAudioEngine() = default;

private:
    struct Position {
        int string;
        int fret;
    };
    // false for an index off the strings.
    static bool locate(int pressIndex, int codesPerString, Position& out);
    int openStringEntry(const int (&table)[kPipaKeySigCount][kStringCount], int string) const;
    int play(int pressIndex, int codesPerString, const int (&table)[kPipaKeySigCount][kStringCount],
             float gain, int type, bool pitchBeforeSlideUp);

    PipaTone toneType = PipaToneDefault;
    PipaKeySig keySig = PipaKeySigD;
    int32_t stringSounds[kStringCount] = {-1, -1, -1, -1};
};
