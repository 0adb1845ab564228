#pragma once

#include <string>
#include <vector>

#include "core/play/model/passages.h"

namespace stage {
class Array;
}

// Passage practice: a passage of the song on a loop, the playing rate and the
// speed trainer that raises the rate after each clean pass. Plain state and
// its rules; the scene tells the audio, the badge and the host what changed.
class PassagePractice {
public:
    static constexpr float kMinPlaybackRate = 0.25f;
    static constexpr float kMaxPlaybackRate = 1.5f;
    // A rate within [kMinPlaybackRate, kMaxPlaybackRate]; 1 for one that is no number.
    static float clampRate(float rate);

    // What the end of a loop's pass changed.
    struct PassEnd {
        int passage = -1;
        int passes = 0;       // to report: the clean passes in practice, else all passes
        bool rateRose = false;  // the trainer raised the rate
        float rate = 1.0f;
    };

    void setRate(float rate) { playbackRate_ = clampRate(rate); }
    // A step that is not positive turns the trainer off. True when it is on:
    // the rate then starts at `start`.
    bool setTrainer(float step, float target);
    // Cuts the song's passages (see cutPassages) and loops `passage`; any index
    // that is no passage returns to the whole song. True when a passage loops.
    bool setLoop(const stage::Array* notes, const std::string& segment, int passage);
    // The whole song plays again; the passages stay cut.
    void stopLooping() { loopPassage_ = -1; }
    // A new song plays whole; its passages are its own.
    void forgetPassages();
    // A wrong position in practice: this pass does not count as clean.
    void markMistake() { passHadMistake_ = true; }
    // A loop's pass has ended: counts it and lets the trainer act.
    PassEnd passDone(bool practising);

    bool isLooping() const { return loopPassage_ >= 0; }
    // The looped passage; only while isLooping().
    const Passage& loop() const { return passages_[static_cast<size_t>(loopPassage_)]; }
    // The end of what is played: the looped passage's, or the song's.
    int playEnd(int noteCount) const;

    const std::vector<Passage>& passages() const { return passages_; }
    int loopPassage() const { return loopPassage_; }
    float playbackRate() const { return playbackRate_; }
    int passesDone() const { return passesDone_; }
    int cleanPasses() const { return cleanPasses_; }

private:
    std::vector<Passage> passages_;  // of the loaded song, cut when a loop is set
    int loopPassage_ = -1;
    float playbackRate_ = 1.0f;
    bool trainerOn_ = false;
    float trainerStep_ = 0.0f;
    float trainerTarget_ = 1.0f;
    int passesDone_ = 0;   // passes of the current loop
    int cleanPasses_ = 0;  // of those, in practice, without a wrong position
    bool passHadMistake_ = false;
};
