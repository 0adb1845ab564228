#pragma once

#include <functional>

#include "core/play/model/technique.h"

class PassagePractice;
class SongBook;
namespace stage {
class Array;
}

// The scene's three modes: the home screen, a song demonstrated on the
// extended view, and practice on the main strings.
enum class SceneMode { Home, Listening, Practice };

// A song as it is performed: its notes in time order, where the demonstration
// or practice stands in them, the hand's position and the clock. Plain state
// and rules: `step` says what a frame made happen and the scene shows it.
class Performance {
public:
    // A frame's happenings, in the order the scene shows them: the sounding
    // note is silenced, a note is struck, then the passage or the song ends.
    struct Step {
        int silenced = -1;      // extended index of the note silenced, -1 for none
        bool wheelOff = false;  // the wheel-finger light goes out (with or without a silence)
        int struck = -1;        // extended index struck, -1 for none
        bool struckWheel = false;
        bool passageEnded = false;  // the looped passage was played: it starts again
        bool songEnded = false;     // the demonstration is over
    };

    Performance();
    ~Performance();
    Performance(const Performance&) = delete;
    Performance& operator=(const Performance&) = delete;

    // The SongBook records of the loaded song, time-ordered; owned.
    const stage::Array* notes() const { return notes_; }
    int noteCount() const;
    // Fills a new list with `read`; when it succeeds the list replaces the
    // song's notes, otherwise they stay.
    bool readNotes(const std::function<bool(stage::Array*)>& read);
    // The song's notes become these records (the list itself stays the caller's).
    void setNotes(const stage::Array* records);
    SongBook* noteAt(int index) const;  // null outside the list

    // The demonstration clock advances by dt at the practice's rate; the note
    // due is struck, the one past its end silenced, and at the end the loop
    // starts again or the song ends.
    Step step(float dt, const PassagePractice& practice);
    // The demonstration strikes a note now (as the step buttons do): its
    // extended index, -1 when it has no place there (then nothing sounds).
    int strike(const SongBook* note);
    // Back to before the first note, for a demonstration from the start.
    void rewind();
    // The looped passage from its first note, which strikes in the next frame.
    void rewindTo(float startTime, int firstNote);
    // The press index on the main strings for a key, moving the hand; -1 for none.
    int placeOnMain(int key);

    int playIndex = 0;       // the next note to play, or in practice the expected one
    int soundingIndex = -1;  // extended index sounding, or in practice the expected main index
    int handPosition = 0;
    float playClock = -1.0f;
    bool isAutoPlaying = false;
    bool wheelFingerLit = false;
    // The key the loaded song's notes are named in, from its first note (a PipaKeySig).
    int songKeySig = 0;
    SceneMode mode = SceneMode::Home;

private:
    stage::Array* notes_ = nullptr;
};

// Rests and tied continuations are not struck.
bool isRestOrTie(const SongBook* note);
