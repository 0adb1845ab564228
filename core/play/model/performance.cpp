/*
 * Holds the note list and the playing position, and advances them frame by frame. step() moves the
 * clock by the practice rate, silences the sounding note once its time is over, strikes the next
 * one when it is due, and at the end either rewinds to the looped passage or stops. What happened
 * goes back to the caller in a Step. strike() and placeOnMain() share the hand position, so each
 * placement depends on those before it.
 */
#include "core/play/model/performance.h"

#include "core/play/model/passage_practice.h"
#include "core/score/pipa_placement.h"
#include "core/score/song_book.h"
#include "stage/array.h"

bool isRestOrTie(const SongBook* note) {
    return note->tieStop || note->key <= 0;
}

Performance::Performance() : notes_(stage::Array::create()) {
    notes_->retain();
}

Performance::~Performance() {
    notes_->removeAllObjects();
    notes_->release();
}

bool Performance::readNotes(const std::function<bool(stage::Array*)>& read) {
    stage::Array* list = stage::Array::create();
    // Reading into a fresh list leaves the current notes untouched when the read fails. The
    // position and the clock are not reset here.
    if (!read(list))
        return false;
    list->retain();
    notes_->removeAllObjects();
    notes_->release();
    notes_ = list;
    return true;
}

void Performance::setNotes(const stage::Array* records) {
    readNotes([records](stage::Array* list) {
        for (stage::Ref* record : *records) list->addObject(record);
        return true;
    });
}

int Performance::noteCount() const {
    return static_cast<int>(notes_->count());
}

SongBook* Performance::noteAt(int index) const {
    if (index < 0 || index >= noteCount())
        return nullptr;
    return notes_->at<SongBook>(static_cast<size_t>(index));
}

int Performance::strike(const SongBook* note) {
    PipaPlacement placement{soundingIndex, handPosition};
    const int index = placement.extendedIndex(note->key);
    handPosition = placement.handPosition;
    if (index >= 0 && techniqueOf(note->technique) == Technique::WheelFinger)
        wheelFingerLit = true;
    // A negative index is stored too; step() then finds nothing to silence.
    soundingIndex = index;
    return index;
}

int Performance::placeOnMain(int key) {
    PipaPlacement placement{soundingIndex, handPosition};
    const int index = placement.mainIndex(key);
    handPosition = placement.handPosition;
    return index;
}

void Performance::rewind() {
    // The clock starts 1 before zero, so a note at time 0 is preceded by a lead-in: 1 of frame
    // time at rate 1, 2 at rate 0.5.
    playClock = -1.0f;
    playIndex = 0;
    soundingIndex = -1;
    handPosition = 0;
}

void Performance::rewindTo(float startTime, int firstNote) {
    playIndex = firstNote;
    playClock = startTime;
    soundingIndex = -1;
    handPosition = 0;
}

Performance::Step Performance::step(float dt, const PassagePractice& practice) {
    Step step;
    // At the rate 1 the clock advances exactly by the frame's time.
    const float rate = practice.playbackRate();
    playClock += rate == 1.0f ? dt : dt * rate;
    const int count = practice.playEnd(noteCount());
    if (playIndex < count) {
        SongBook* note = noteAt(playIndex);
        SongBook* previous = noteAt(playIndex - 1);
        // A tied note lets the sound ring on. When a loop has just restarted, the previous note
        // lies before the passage, but soundingIndex is -1 and nothing is silenced.
        if (previous != nullptr && playClock > previous->endTime && !note->tieStop &&
            soundingIndex >= 0) {
            // The chain's first note decides whether the wheel-finger light was on.
            int first = playIndex - 1;
            while (first > 0 && noteAt(first)->tieStop) --first;
            if (techniqueOf(noteAt(first)->technique) == Technique::WheelFinger) {
                step.wheelOff = true;
                wheelFingerLit = false;
            }
            // The note stays the sounding one: until the next strike each frame
            // silences it again.
            step.silenced = soundingIndex;
        }
        if (playClock < note->startTime)
            return step;
        if (!isRestOrTie(note)) {
            step.struck = strike(note);
            step.struckWheel = techniqueOf(note->technique) == Technique::WheelFinger;
        }
        // Rests and ties move the index on without a strike. One call passes at most one note, so
        // of two notes with the same start the second is struck a frame later.
        ++playIndex;
        return step;
    }
    // With no notes this is null, and the song ends at once instead of waiting for a clock time.
    const SongBook* last = noteAt(count - 1);
    const float end =
        practice.isLooping() ? practice.loop().endTime : (last != nullptr ? last->endTime : 0.0f);
    if (last != nullptr && !(playClock > end))
        return step;
    if (soundingIndex >= 0) {
        step.wheelOff = true;
        wheelFingerLit = false;
        step.silenced = soundingIndex;
    }
    if (practice.isLooping()) {
        // The passage again, from the next frame on.
        step.passageEnded = true;
        // The clock is set to the passage's start without a lead-in, so its first note is due on
        // the next step. isAutoPlaying stays as it was.
        rewindTo(practice.loop().startTime, practice.loop().firstNote);
        return step;
    }
    // The index and the clock stay at the end, so playing from the top needs rewind() first.
    isAutoPlaying = false;
    step.songEnded = true;
    return step;
}
