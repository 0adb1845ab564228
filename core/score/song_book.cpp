#include "core/score/song_book.h"

#include <new>

SongBook* SongBook::initWithID(int noteId, int auxCode, int key, int staff, int tempo,
                               float position, float duration) {
    return stage::finishCreate(new (std::nothrow) SongBook(), [&](SongBook* record) {
        record->noteId = noteId;
        record->auxCode = auxCode;
        record->key = key;
        record->staff = staff;
        record->tempo = tempo;
        record->position = position;
        record->duration = duration;
        return true;
    });
}

SongBook::~SongBook() = default;

void SongBook::calculateTimeWithLastTime(float lastTime, float lastPosition) {
    timesFor(tempo, position, duration, lastTime, lastPosition, startTime, endTime);
}

void SongBook::timesFor(int tempo, float position, float duration, float lastTime,
                        float lastPosition, float& startTime, float& endTime) {
    // One unit is a 32nd note: 0.125 of a quarter note at this tempo. Separate
    // statements keep every step a rounded float operation: a compiler may not
    // fuse a multiply and an add across statements.
    float quarterSeconds = 60.0f / static_cast<float>(tempo);
    float secondsPerUnit = quarterSeconds * 0.125f;
    float offset = (position - lastPosition) * secondsPerUnit;
    startTime = lastTime + offset;
    float length = duration * secondsPerUnit;
    endTime = startTime + length;
}
