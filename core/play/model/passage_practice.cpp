/*
 * Keeps the loop, the rate and the trainer's counters: setLoop cuts the passages and restarts the
 * counts, and passDone closes a pass and may raise the rate that playing goes on with.
 */
#include "core/play/model/passage_practice.h"

#include <algorithm>
#include <cmath>

float PassagePractice::clampRate(float rate) {
    // Without this test NaN would come out of the min and max below as 0.25 instead of 1, and
    // positive infinity as 1.5.
    if (!std::isfinite(rate))
        return 1.0f;
    return std::min(kMaxPlaybackRate, std::max(kMinPlaybackRate, rate));
}

bool PassagePractice::setTrainer(float step, float target) {
    trainerOn_ = std::isfinite(step) && step > 0.0f;
    trainerStep_ = trainerOn_ ? step : 0.0f;
    trainerTarget_ = clampRate(target);
    cleanPasses_ = 0;
    passHadMistake_ = false;
    return trainerOn_;
}

bool PassagePractice::setLoop(const stage::Array* notes, const std::string& segment, int passage) {
    passages_ = cutPassages(notes, segment);
    passesDone_ = 0;
    cleanPasses_ = 0;
    passHadMistake_ = false;
    loopPassage_ = passage >= 0 && passage < static_cast<int>(passages_.size()) ? passage : -1;
    return isLooping();
}

void PassagePractice::forgetPassages() {
    loopPassage_ = -1;
    passages_.clear();
}

PassagePractice::PassEnd PassagePractice::passDone(bool practising) {
    PassEnd end;
    ++passesDone_;
    if (practising) {
        if (!passHadMistake_)
            ++cleanPasses_;
        // The target caps the rise: at rate 0.9 with step 0.2 and target 1, a clean pass gives 1,
        // and later passes leave the rate alone.
        if (trainerOn_ && !passHadMistake_ && playbackRate_ < trainerTarget_) {
            setRate(std::min(trainerTarget_, playbackRate_ + trainerStep_));
            end.rateRose = true;
        }
        passHadMistake_ = false;
    }
    end.passage = loopPassage_;
    end.passes = practising ? cleanPasses_ : passesDone_;
    end.rate = playbackRate_;
    return end;
}

int PassagePractice::playEnd(int noteCount) const {
    if (loopPassage_ < 0 || loopPassage_ >= static_cast<int>(passages_.size()))
        return noteCount;
    return std::min(noteCount, passages_[static_cast<size_t>(loopPassage_)].endNote);
}
