#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/listen/key_salience.h"
#include "core/listen/listen_format.h"
#include "core/listen/magnitude_spectrum.h"
#include "core/listen/onset_detector.h"

namespace pipa::listen {

// A note heard: its onset as a sample count of the input, the nearest key,
// how far from it (cents), and its level (root mean square of the audio just
// after the onset, full scale 1). A string struck again and again on the same
// key at 8 to 16 strokes a second (the wheel finger) gives one note per
// stroke; `stroke` counts them from 0, so a note with stroke 0 is a new one.
struct HeardNote {
    int64_t onset = 0;
    int64_t heardAt = 0;  // samples of input when the note was named
    int key = 0;
    float cents = 0;
    float strength = 0;
    int stroke = 0;
};

// What the learner is expected to play next: one key, a chord, or a
// wheel-finger note (a tremolo on its one key).
struct ExpectedNote {
    std::array<int, kMostKeys> keys{};
    int count = 0;
    bool wheel = false;
};

enum class Verdict {
    NothingYet,  // no note heard yet that settles it
    Right,       // the expected note was heard
    Wrong,       // another key was heard (heardKey)
    NextRight,   // not this note but the one after it was heard
};

struct Judgement {
    Verdict verdict = Verdict::NothingYet;
    int heardKey = 0;
    int64_t onset = 0;      // of the note that settled it
    int64_t decidedAt = 0;  // samples of input when it was settled
};

// Hears notes in mono PCM fed in blocks of any size. Everything is allocated
// by start(); push() never allocates, locks or logs.
class NoteListener {
public:
    NoteListener();
    ~NoteListener();
    NoteListener(const NoteListener&) = delete;
    NoteListener& operator=(const NoteListener&) = delete;

    // False, after one log line, for a rate the analysis does not take.
    bool start(int sampleRate);
    bool started() const { return format_.valid(); }
    const ListenFormat& format() const { return format_; }

    void push(const float* samples, size_t count);
    void push(const int16_t* samples, size_t count);

    // The notes named since the last call, oldest first; at most `capacity`.
    // Up to 64 wait; older ones are dropped when nobody takes them.
    int takeNotes(HeardNote* out, int capacity);

    // Judges the next notes against `current` (and `next`, when given, so that
    // a note left out is noticed). Clears the last judgement; only onsets after
    // the one that settled the last judgement count.
    void expect(const ExpectedNote& current, const ExpectedNote* next);
    void stopExpecting();
    const Judgement& judgement() const { return judgement_; }

    int64_t samplesHeard() const { return written_; }

private:
    struct PendingOnset {
        int64_t onset = 0;
        bool judgedEarly = false;
    };
    struct RecentNote {
        int64_t onset = -1000000000;
        int key = 0;
        int stroke = 0;
    };

    void analyseHop();
    void analysePending();
    int64_t refineOnset(int64_t frameEnd) const;
    void copyOut(int64_t from, int length, float* out) const;
    void nameNotes(int64_t onset);
    void emit(const HeardNote& note);
    int tremoloStroke(const KeySet& heard, int key, int64_t onset) const;
    bool grew(const MagnitudeSpectrum& after, const MagnitudeSpectrum& before, int key) const;
    void judgeEarly(int64_t onset);
    void judgeFinal(int64_t onset, const KeySet& heard);
    void judgeHeardNote(const HeardNote& note);
    void decide(Verdict verdict, int heardKey, int64_t onset);
    bool matches(const ExpectedNote& expected, float tolerance, const KeySet& heard) const;
    static KeySet asSet(const ExpectedNote& expected);

    ListenFormat format_;
    std::vector<float> ring_;
    int64_t ringMask_ = 0;
    int64_t written_ = 0;
    int64_t hopsDone_ = 0;
    std::vector<float> scratch_;
    std::vector<float> scratchBefore_;
    std::unique_ptr<MagnitudeSpectrum> onsetSpectrum_;
    std::unique_ptr<MagnitudeSpectrum> pitchAfter_;
    std::unique_ptr<MagnitudeSpectrum> pitchBefore_;
    std::unique_ptr<MagnitudeSpectrum> judgeAfter_;
    std::unique_ptr<MagnitudeSpectrum> judgeBefore_;
    OnsetDetector onsets_;
    KeySalience salience_;

    static constexpr int kMostPending = 16;
    std::array<PendingOnset, kMostPending> pending_{};
    int pendingCount_ = 0;

    static constexpr int kRecent = 8;
    std::array<RecentNote, kRecent> recent_{};
    int recentNext_ = 0;

    static constexpr int kMostWaiting = 64;
    std::array<HeardNote, kMostWaiting> waiting_{};
    int waitingFirst_ = 0;
    int waitingCount_ = 0;

    bool expecting_ = false;
    ExpectedNote current_;
    ExpectedNote next_;
    bool hasNext_ = false;
    Judgement judgement_;
    int64_t lastSettledOnset_ = -1;
    // A chord's keys heard so far, from onsets close to its first one.
    KeySet chordHeard_;
    int64_t chordFirstOnset_ = -1;
    // The wheel finger's run on the expected key.
    int64_t wheelFirstOnset_ = -1;
    int64_t wheelLastStroke_ = -1;
    int wheelStrokes_ = 0;
};

}  // namespace pipa::listen
