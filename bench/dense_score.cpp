/*
 * Appends four notes per chord to the caller's array, chord by chord; each lasts 0.25 s and so
 * still sounds when the next three chords start.
 */
#include "bench/dense_score.h"

#include "core/score/song_book.h"

void fillDenseScore(stage::Array* notes, int chords) {
    const int voices[4] = {45, 52, 59, 66};
    for (int c = 0; c < chords; ++c) {
        for (int v = 0; v < 4; ++v) {
            SongBook* note =
                SongBook::initWithID(c * 4 + v, 0, voices[v] + (c * 5 + v * 3) % 20, 1, 120, 0, 0);
            note->startTime = static_cast<float>(c) / 15.0f;
            note->endTime = note->startTime + 0.25f;
            notes->addObject(note);
        }
    }
}
