#include "core/listen/note_listener.h"

#include <algorithm>
#include <cmath>

#include "stage/log.h"

namespace pipa::listen {

namespace {

// Onsets of the same key closer than this are one stroke heard twice.
constexpr double kSameStrokeSeconds = 0.05;
// A key of a chord heard again this soon after it was named is still ringing.
constexpr double kChordRingSeconds = 0.08;
// Strokes of the wheel finger come 1/16 to 1/8 s apart (with some slack).
constexpr double kStrokeShortest = 0.05;
constexpr double kStrokeLongest = 0.16;
// A chord's keys are heard within this time of its first onset.
constexpr double kChordSpreadSeconds = 0.08;
// The wheel finger is heard when this many strokes came on its key.
constexpr int kWheelStrokes = 3;
// A key counts as struck at an onset when its partials grew by this factor.
constexpr float kGrowth = 1.25f;
// Judging: how much worse than the best explanation the expected keys may
// score and still be right, early (short window) and finally.
constexpr float kEarlyTolerance = 0.03f;
constexpr float kFinalTolerance = 0.06f;
// Share of the peaks an expected key explains beyond a key an octave or a
// twelfth above it, when that key is what was heard: its own odd partials.
constexpr float kOwnPartialsShare = 0.08f;
// Share of the peaks a key must explain to be heard at all.
constexpr float kLeastSupport = 0.08f;

constexpr int kRingSamples = 1 << 15;

}  // namespace

NoteListener::NoteListener() = default;
NoteListener::~NoteListener() = default;

bool NoteListener::start(int sampleRate) {
    const ListenFormat format = listenFormatFor(sampleRate);
    if (!format.valid()) {
        stage::log("listen: sample rate %d Hz is not taken (44100, 48000, 22050 or 16000)",
                   sampleRate);
        format_ = ListenFormat{};
        return false;
    }
    format_ = format;
    ring_.assign(kRingSamples, 0.0f);
    ringMask_ = kRingSamples - 1;
    written_ = 0;
    hopsDone_ = 0;
    scratch_.assign(static_cast<size_t>(std::max(format.pitchWindow, format.onsetWindow)), 0.0f);
    scratchBefore_.assign(scratch_.size(), 0.0f);
    onsetSpectrum_ = std::make_unique<MagnitudeSpectrum>(format.onsetWindow, format.onsetWindow);
    pitchAfter_ = std::make_unique<MagnitudeSpectrum>(format.pitchWindow, format.fftSize);
    pitchBefore_ = std::make_unique<MagnitudeSpectrum>(format.pitchWindow, format.fftSize);
    judgeAfter_ = std::make_unique<MagnitudeSpectrum>(format.judgeWindow, format.fftSize);
    judgeBefore_ = std::make_unique<MagnitudeSpectrum>(format.judgeWindow, format.fftSize);
    const int fluxBins = std::min(onsetSpectrum_->bins(),
                                  8000 * format.onsetWindow / format.sampleRate);
    onsets_.reset(onsetSpectrum_->bins(), fluxBins, format.hop, format.samplesOf(0.045),
                  format.sampleRate);
    pendingCount_ = 0;
    recent_.fill(RecentNote{});
    recentNext_ = 0;
    waitingFirst_ = waitingCount_ = 0;
    expecting_ = false;
    judgement_ = Judgement{};
    lastSettledOnset_ = -1;
    return true;
}

void NoteListener::push(const int16_t* samples, size_t count) {
    float chunk[256];
    while (count > 0) {
        const size_t n = std::min(count, sizeof chunk / sizeof chunk[0]);
        for (size_t i = 0; i < n; ++i) chunk[i] = static_cast<float>(samples[i]) / 32768.0f;
        push(chunk, n);
        samples += n;
        count -= n;
    }
}

void NoteListener::push(const float* samples, size_t count) {
    if (!started() || !samples)
        return;
    while (count > 0) {
        // Up to the next hop's end, so that onsets are found as samples come.
        const int64_t hopEnd = (hopsDone_ + 1) * format_.hop;
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count),
                                                               hopEnd - written_));
        for (size_t i = 0; i < n; ++i) {
            float value = samples[i];
            // NaN and infinities become silence; the rest is clipped to full scale.
            if (!std::isfinite(value))
                value = 0.0f;
            ring_[static_cast<size_t>((written_ + static_cast<int64_t>(i)) & ringMask_)] =
                std::clamp(value, -1.0f, 1.0f);
        }
        written_ += static_cast<int64_t>(n);
        samples += n;
        count -= n;
        if (written_ == hopEnd) {
            ++hopsDone_;
            analyseHop();
        }
        analysePending();
    }
}

void NoteListener::copyOut(int64_t from, int length, float* out) const {
    for (int i = 0; i < length; ++i) {
        const int64_t at = from + i;
        out[i] = at < 0 ? 0.0f : ring_[static_cast<size_t>(at & ringMask_)];
    }
}

void NoteListener::analyseHop() {
    const int window = format_.onsetWindow;
    const int64_t end = written_;
    copyOut(end - window, window, scratch_.data());
    double meanSquare = 0;
    for (int i = 0; i < window; ++i) meanSquare += scratch_[i] * scratch_[i];
    onsetSpectrum_->compute(scratch_.data());
    if (!onsets_.addFrame(onsetSpectrum_->magnitudes(), static_cast<float>(meanSquare / window)))
        return;
    // The onset lies in the frame before this one.
    const int64_t onset = refineOnset(end - format_.hop);
    if (pendingCount_ == kMostPending) {
        // Should never happen (a pending onset waits less than a window); the
        // oldest is given up rather than the newest.
        std::move(pending_.begin() + 1, pending_.end(), pending_.begin());
        --pendingCount_;
    }
    pending_[pendingCount_++] = PendingOnset{onset, false};
}

// The attack within the frame that ends at `frameEnd`: the block of samples
// whose first difference gains most on the blocks before it.
int64_t NoteListener::refineOnset(int64_t frameEnd) const {
    constexpr int kBlock = 32;
    const int window = format_.onsetWindow;
    const int64_t from = frameEnd - window;
    const int blocks = window / kBlock;
    float energy[64];
    float previous = from > 0 ? ring_[static_cast<size_t>((from - 1) & ringMask_)] : 0.0f;
    float loudest = 0;
    for (int b = 0; b < blocks && b < 64; ++b) {
        float sum = 0;
        for (int i = 0; i < kBlock; ++i) {
            const int64_t at = from + b * kBlock + i;
            const float value = at < 0 ? 0.0f : ring_[static_cast<size_t>(at & ringMask_)];
            const float difference = value - previous;
            sum += difference * difference;
            previous = value;
        }
        energy[b] = sum;
        loudest = std::max(loudest, sum);
    }
    int best = blocks - 1;
    float bestGain = 0;
    for (int b = 1; b < blocks && b < 64; ++b) {
        if (energy[b] < 0.2f * loudest)
            continue;
        float before = 0;
        const int first = std::max(0, b - 4);
        for (int i = first; i < b; ++i) before += energy[i];
        before /= static_cast<float>(b - first);
        const float gain = energy[b] / (before + 1e-9f * kBlock + 0.01f * loudest);
        if (gain > bestGain) {
            bestGain = gain;
            best = b;
        }
    }
    return std::max<int64_t>(0, from + best * kBlock);
}

void NoteListener::analysePending() {
    while (pendingCount_ > 0) {
        PendingOnset& first = pending_[0];
        if (expecting_ && !first.judgedEarly && written_ >= first.onset + format_.judgeWindow) {
            first.judgedEarly = true;
            if (first.onset > lastSettledOnset_)
                judgeEarly(first.onset);
        }
        if (written_ < first.onset + format_.pitchWindow)
            return;
        const int64_t onset = first.onset;
        std::move(pending_.begin() + 1, pending_.begin() + pendingCount_, pending_.begin());
        --pendingCount_;
        nameNotes(onset);
    }
}

// Whether the key's lowest partials grew at the onset, most of them by
// kGrowth: a key struck here, not one still ringing (its higher partials may
// coincide with a new key's and grow with them).
bool NoteListener::grew(const MagnitudeSpectrum& after, const MagnitudeSpectrum& before,
                        int key) const {
    const float binHz = static_cast<float>(format_.sampleRate) / after.fftSize();
    const float fundamental = keyFrequency(key);
    int grown = 0;
    int counted = 0;
    for (int h = 1; h <= 3; ++h) {
        const int centre = static_cast<int>(fundamental * h / binHz + 0.5f);
        if (centre + 2 >= after.bins())
            break;
        float a = 0;
        float b = 0;
        for (int i = std::max(1, centre - 2); i <= centre + 2; ++i) {
            a = std::max(a, after.magnitudes()[i]);
            b = std::max(b, before.magnitudes()[i]);
        }
        ++counted;
        grown += a > kGrowth * b;
    }
    return counted > 0 && 2 * grown > counted;
}

void NoteListener::nameNotes(int64_t onset) {
    const int window = format_.pitchWindow;
    copyOut(onset, window, scratch_.data());
    copyOut(onset - window, window, scratchBefore_.data());
    pitchAfter_->compute(scratch_.data());
    pitchBefore_->compute(scratchBefore_.data());
    salience_.analyse(pitchAfter_->magnitudes(), pitchBefore_->magnitudes(), pitchAfter_->bins(),
                      format_.fftSize, format_.sampleRate);
    const KeySet heard = salience_.best(kMostKeys);
    double meanSquare = 0;
    for (int i = 0; i < window; ++i) meanSquare += scratch_[i] * scratch_[i];
    const float strength = static_cast<float>(std::sqrt(meanSquare / window));

    // The key that explains most was struck here; the others must have grown
    // at the onset, or they are earlier notes still ringing.
    int strongest = heard.count > 0 ? heard.keys[0] : 0;
    for (int i = 1; i < heard.count; ++i)
        if (salience_.supportOf(heard.keys[i]) > salience_.supportOf(strongest))
            strongest = heard.keys[i];
    KeySet named;
    for (int i = 0; i < heard.count; ++i) {
        const int key = tremoloStroke(heard, heard.keys[i], onset);
        if (salience_.supportOf(key) < kLeastSupport ||
            (key != strongest && !grew(*pitchAfter_, *pitchBefore_, key)))
            continue;
        HeardNote note;
        note.onset = onset;
        note.heardAt = written_;
        note.key = key;
        note.cents = salience_.centsOf(key);
        note.strength = strength;
        bool duplicate = false;
        for (const RecentNote& recent : recent_) {
            if (recent.key != key)
                continue;
            const double apart = format_.seconds(onset - recent.onset);
            // The strongest key was struck here, even soon after the last
            // stroke on it (the wheel finger); another key of the set so soon
            // is that stroke still ringing.
            if (apart < kSameStrokeSeconds || (key != strongest && apart < kChordRingSeconds))
                duplicate = true;
            else if (key == strongest && apart >= kStrokeShortest && apart <= kStrokeLongest)
                note.stroke = std::max(note.stroke, recent.stroke + 1);
        }
        if (duplicate)
            continue;
        named.keys[named.count++] = key;
        emit(note);
    }
    if (expecting_ && onset > lastSettledOnset_ && judgement_.verdict == Verdict::NothingYet)
        judgeFinal(onset, named);
}

// A stroke of the wheel finger on a string that still rings loses most of its
// fundamental to the share of the earlier sound taken away, and can look like
// its octave, twelfth or double octave. When the last stroke, a tremolo's
// interval ago, was on that lower key and it explains nearly as much, the
// stroke is on the lower key.
int NoteListener::tremoloStroke(const KeySet& heard, int key, int64_t onset) const {
    if (heard.count != 1)
        return key;
    const RecentNote& last = recent_[(recentNext_ + kRecent - 1) % kRecent];
    const double apart = format_.seconds(onset - last.onset);
    const int above = key - last.key;
    if (apart < kStrokeShortest || apart > kStrokeLongest || !(above == 12 || above == 19 || above == 24))
        return key;
    return salience_.supportOf(last.key) >= 0.7f * salience_.supportOf(key) ? last.key : key;
}

void NoteListener::emit(const HeardNote& note) {
    recent_[recentNext_] = RecentNote{note.onset, note.key, note.stroke};
    recentNext_ = (recentNext_ + 1) % kRecent;
    if (waitingCount_ == kMostWaiting) {
        waitingFirst_ = (waitingFirst_ + 1) % kMostWaiting;
        --waitingCount_;
    }
    waiting_[(waitingFirst_ + waitingCount_) % kMostWaiting] = note;
    ++waitingCount_;
    if (expecting_ && current_.wheel && note.onset > lastSettledOnset_ &&
        judgement_.verdict == Verdict::NothingYet)
        judgeHeardNote(note);
}

int NoteListener::takeNotes(HeardNote* out, int capacity) {
    int taken = 0;
    while (taken < capacity && waitingCount_ > 0) {
        out[taken++] = waiting_[waitingFirst_];
        waitingFirst_ = (waitingFirst_ + 1) % kMostWaiting;
        --waitingCount_;
    }
    return taken;
}

void NoteListener::expect(const ExpectedNote& current, const ExpectedNote* next) {
    expecting_ = true;
    current_ = current;
    current_.count = std::clamp(current_.count, 0, kMostKeys);
    std::sort(current_.keys.begin(), current_.keys.begin() + current_.count);
    hasNext_ = next != nullptr && next->count > 0;
    if (hasNext_) {
        next_ = *next;
        next_.count = std::clamp(next_.count, 0, kMostKeys);
        std::sort(next_.keys.begin(), next_.keys.begin() + next_.count);
    }
    if (judgement_.verdict != Verdict::NothingYet)
        lastSettledOnset_ = judgement_.onset;
    judgement_ = Judgement{};
    chordHeard_ = KeySet{};
    chordFirstOnset_ = -1;
    wheelFirstOnset_ = wheelLastStroke_ = -1;
    wheelStrokes_ = 0;
}

void NoteListener::stopExpecting() {
    expecting_ = false;
    if (judgement_.verdict != Verdict::NothingYet)
        lastSettledOnset_ = judgement_.onset;
    judgement_ = Judgement{};
}

KeySet NoteListener::asSet(const ExpectedNote& expected) {
    KeySet set;
    for (int i = 0; i < expected.count && i < kMostKeys; ++i) set.keys[set.count++] = expected.keys[i];
    return set;
}

// Whether the spectrum just analysed holds the expected keys: each explains a
// share of the peaks, and every key of the best explanation is one of them or
// one of their partials heard as a key (octave, twelfth, double octave) that
// explains less than the expected key itself, so that the octave played
// instead of the key is still refused. Or the expected keys explain the
// spectrum about as well as the best explanation does.
bool NoteListener::matches(const ExpectedNote& expected, float tolerance,
                           const KeySet& heard) const {
    const KeySet set = asSet(expected);
    if (set.count == 0)
        return false;
    for (int i = 0; i < set.count; ++i) {
        const int key = set.keys[i];
        if (salience_.supportOf(key) < kLeastSupport || heard.contains(key))
            continue;
        // An octave or a twelfth played instead: the expected key's partials
        // are all partials of the lower key, and the higher key's partials
        // leave out the expected key's own.
        for (const int apart : {12, 19, 24}) {
            if (heard.contains(key - apart) && !set.contains(key - apart))
                return false;
            if (heard.contains(key + apart) && !set.contains(key + apart) &&
                salience_.supportOf(key) < salience_.supportOf(key + apart) + kOwnPartialsShare)
                return false;
        }
    }
    for (int i = 0; i < set.count; ++i)
        if (salience_.supportOf(set.keys[i]) < kLeastSupport)
            return false;
    if (salience_.scoreOf(set) >= heard.score - tolerance)
        return true;
    for (int i = 0; i < heard.count; ++i) {
        const int key = heard.keys[i];
        bool explained = set.contains(key);
        for (int j = 0; j < set.count && !explained; ++j) {
            const int above = key - set.keys[j];
            explained = (above == 12 || above == 19 || above == 24) &&
                        salience_.supportOf(set.keys[j]) >=
                            salience_.supportOf(key) + kOwnPartialsShare;
        }
        if (!explained)
            return false;
    }
    return heard.count > 0;
}

void NoteListener::decide(Verdict verdict, int heardKey, int64_t onset) {
    judgement_.verdict = verdict;
    judgement_.heardKey = heardKey;
    judgement_.onset = onset;
    judgement_.decidedAt = written_;
}

// The short window after an onset: confirm the expected key when it explains
// the spectrum about as well as anything; refuting waits for the full window,
// whose finer spectrum tells neighbouring keys apart.
void NoteListener::judgeEarly(int64_t onset) {
    if (judgement_.verdict != Verdict::NothingYet || current_.wheel || current_.count > 1)
        return;
    const int window = format_.judgeWindow;
    copyOut(onset, window, scratch_.data());
    copyOut(onset - window, window, scratchBefore_.data());
    judgeAfter_->compute(scratch_.data());
    judgeBefore_->compute(scratchBefore_.data());
    salience_.analyse(judgeAfter_->magnitudes(), judgeBefore_->magnitudes(), judgeAfter_->bins(),
                      format_.fftSize, format_.sampleRate);
    const KeySet heard = salience_.best(2);
    if (heard.count == 0)
        return;
    if (matches(current_, kEarlyTolerance, heard) && grew(*judgeAfter_, *judgeBefore_, current_.keys[0])) {
        decide(Verdict::Right, current_.keys[0], onset);
        return;
    }
    if (hasNext_ && !next_.wheel && next_.count == 1 && matches(next_, kEarlyTolerance, heard) &&
        grew(*judgeAfter_, *judgeBefore_, next_.keys[0])) {
        decide(Verdict::NextRight, next_.keys[0], onset);
        return;
    }
}

// The full window: the keys named at this onset (`named`) and the salience
// of its spectrum settle the note.
void NoteListener::judgeFinal(int64_t onset, const KeySet& named) {
    const KeySet heard = salience_.best(kMostKeys);
    if (current_.wheel)
        return;  // settled by its strokes (judgeHeardNote)
    if (current_.count > 1) {
        // A chord: its keys may come at two or three onsets of one strum.
        if (chordFirstOnset_ < 0 || format_.seconds(onset - chordFirstOnset_) > kChordSpreadSeconds) {
            chordHeard_ = KeySet{};
            chordFirstOnset_ = onset;
        }
        auto hear = [&](int key) {
            if (!chordHeard_.contains(key) && chordHeard_.count < kMostKeys)
                chordHeard_.keys[chordHeard_.count++] = key;
        };
        for (int i = 0; i < named.count; ++i) hear(named.keys[i]);
        for (int i = 0; i < current_.count; ++i)
            if (salience_.supportOf(current_.keys[i]) >= kLeastSupport && heard.contains(current_.keys[i]))
                hear(current_.keys[i]);
        bool all = true;
        for (int i = 0; i < current_.count; ++i) all = all && chordHeard_.contains(current_.keys[i]);
        if (all || matches(current_, kFinalTolerance, heard)) {
            decide(Verdict::Right, current_.keys[0], chordFirstOnset_);
            return;
        }
        // Wrong when a key that is no key of the chord, nor its octave or
        // twelfth (a partial heard as a key), was struck.
        const KeySet expected = asSet(current_);
        for (int i = 0; i < chordHeard_.count; ++i) {
            const int key = chordHeard_.keys[i];
            bool related = false;
            for (int j = 0; j < expected.count; ++j) {
                const int apart = std::abs(key - expected.keys[j]);
                related = related || apart == 0 || apart == 12 || apart == 19 || apart == 24;
            }
            if (!related) {
                decide(Verdict::Wrong, key, chordFirstOnset_);
                return;
            }
        }
        return;  // part of the chord so far: the rest may follow
    }
    if (heard.count == 0)
        return;
    if (matches(current_, kFinalTolerance, heard) || named.contains(current_.keys[0])) {
        decide(Verdict::Right, current_.keys[0], onset);
        return;
    }
    if (hasNext_ && (matches(next_, kFinalTolerance, heard) || named.contains(next_.keys[0]))) {
        decide(Verdict::NextRight, next_.keys[0], onset);
        return;
    }
    if (named.count == 0)
        return;  // nothing struck here (a ringing note's echo)
    // The key heard: the named key that explains most.
    int key = named.keys[0];
    for (int i = 1; i < named.count; ++i)
        if (salience_.supportOf(named.keys[i]) > salience_.supportOf(key))
            key = named.keys[i];
    decide(Verdict::Wrong, key, onset);
}

// A wheel-finger note is right after enough strokes on its key at the rate of
// a tremolo; another key, or a lone stroke, is wrong.
void NoteListener::judgeHeardNote(const HeardNote& note) {
    const int key = current_.keys[0];
    if (wheelLastStroke_ >= 0 && format_.seconds(note.onset - wheelLastStroke_) > kStrokeLongest) {
        decide(Verdict::Wrong, key, wheelFirstOnset_);
        return;
    }
    if (note.key != key) {
        if (hasNext_ && next_.count > 0 && note.key == next_.keys[0] && wheelStrokes_ == 0)
            decide(Verdict::NextRight, note.key, note.onset);
        else if (wheelStrokes_ == 0)
            decide(Verdict::Wrong, note.key, note.onset);
        return;
    }
    if (wheelStrokes_ == 0)
        wheelFirstOnset_ = note.onset;
    ++wheelStrokes_;
    wheelLastStroke_ = note.onset;
    if (wheelStrokes_ >= kWheelStrokes)
        decide(Verdict::Right, key, wheelFirstOnset_);
}

}  // namespace pipa::listen
