#pragma once

#include <cstdint>
#include <string>

#include "stage/ref.h"

// One note or rest of a score: musical position in 32nd-note units and
// absolute time in seconds, so that playing never needs divisions or tempo.
class SongBook : public stage::Ref {
public:
    // A new autoreleased record; the list that keeps it retains it.
    static SongBook* initWithID(int noteId, int auxCode, int key, int staff, int tempo,
                                float position, float duration);
    ~SongBook() override;

    // Start and end time from the record's own position, duration and tempo,
    // measured from a reference note's start time and position.
    void calculateTimeWithLastTime(float lastTime, float lastPosition);
    // The same computation for a note that is timed but not recorded.
    static void timesFor(int tempo, float position, float duration, float lastTime,
                         float lastPosition, float& startTime, float& endTime);

    int32_t noteId = 0;
    int32_t auxCode = 0;
    int32_t key = 0;  // -1 for a rest
    int32_t staff = 0;
    int32_t tempo = 0;  // quarter notes per minute
    float position = 0;
    float duration = 0;
    float startTime = 0;
    float endTime = 0;
    std::string mode = "major";
    int32_t fifths = 2;
    bool arpeggiate = false;
    bool grace = false;
    bool tieStart = false;
    bool tieStop = false;
    std::string technique;
    // The measure the record came from: 1 for its part's first, counting the
    // part's measures in order (passages are cut in these terms).
    int32_t measure = 0;
    // In the performed reading, which time `measure` is played: 1 the first
    // time, 2 its repeat, ...; 0 in the default reading.
    int32_t occurrence = 0;

private:
    SongBook() = default;
};
