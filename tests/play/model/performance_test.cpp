// The performance's frame steps as tables: what each frame strikes, silences
// and ends, without a scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/play/model/passage_practice.h"
#include "core/play/model/performance.h"
#include "core/score/pipa_placement.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

// One row of a song, times in seconds of the song. An empty technique makes a plain note, and key
// 0 serves as a rest.
struct Note {
    int key;
    float start, end;
    const char* technique;
    int measure;
};

// What one frame must report. A key in silenced or struck goes through extended() before it is
// compared, so -1 stays -1 and means that nothing was silenced or struck.
struct Expected {
    int silenced;  // -1, or the key whose extended index is silenced
    bool wheelOff;
    int struck;  // -1, or the key struck
    bool struckWheel;
    bool passageEnded, songEnded;
};

// The extended index a key takes from the rest position with nothing sounding.
int extended(int key) {
    if (key < 0)
        return -1;
    // A fresh placement for each call keeps one expected key from influencing the index of the
    // next. The tables therefore fit only songs whose notes the performance places as it would
    // from rest.
    PipaPlacement placement{-1, 0};
    return placement.extendedIndex(key);
}

class PerformanceSteps : public ::testing::Test {
protected:
    // Nothing drains the pool without a director: the records go with the test.
    void TearDown() override { stage::AutoreleasePool::getInstance().drain(); }
    void load(const std::vector<Note>& notes) {
        stage::Array* list = stage::Array::create();
        for (size_t i = 0; i < notes.size(); ++i) {
            const Note& n = notes[i];
            SongBook* note = SongBook::initWithID(static_cast<int>(i), 0, n.key, 1, 120, 0, 0);
            note->startTime = n.start;
            note->endTime = n.end;
            note->technique = n.technique;
            note->measure = n.measure;
            list->addObject(note);
        }
        performance.setNotes(list);
        // Rewinding puts the clock one second before the song, so a first frame of 0.5 leaves it
        // at -0.5. No scene is there to start the playing, so the flag is set by hand.
        performance.rewind();
        performance.isAutoPlaying = true;
    }
    // Steps the same performance once for each row, so the rows are consecutive frames and a
    // second call goes on where the first one stopped. dt is the frame's length before the
    // practice rate scales it.
    void expectSteps(float dt, const std::vector<Expected>& frames) {
        for (size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Expected& e = frames[f];
            const Performance::Step step = performance.step(dt, practice);
            EXPECT_EQ(step.silenced, extended(e.silenced));
            EXPECT_EQ(step.wheelOff, e.wheelOff);
            EXPECT_EQ(step.struck, extended(e.struck));
            EXPECT_EQ(step.struckWheel, e.struckWheel);
            EXPECT_EQ(step.passageEnded, e.passageEnded);
            EXPECT_EQ(step.songEnded, e.songEnded);
        }
    }
    // Carries the clock, the next note and the sounding index from frame to frame. The rate and
    // the loop live in practice, which is handed to every step.
    Performance performance;
    PassagePractice practice;
};

TEST_F(PerformanceSteps, EachFrameStrikesTheNoteDueAndSilencesTheOnePastItsEnd) {
    // Steps of 0.5 are exact in binary, so the clock lands right on the boundaries. A strike comes
    // as soon as the clock equals the start, but silence waits until the clock is greater than the
    // end: 62 still sounds at 1.5 and is silenced at 2.0.
    load({{60, 0.0f, 0.5f, "", 1}, {62, 1.0f, 1.5f, "WheelFinger", 1}});
    expectSteps(0.5f, {
                          {-1, false, -1, false, false, false},  // clock -0.5
                          {-1, false, 60, false, false, false},  // 0: the first strike
                          {-1, false, -1, false, false, false},  // 0.5: not past its end yet
                          {60, false, 62, true, false, false},   // 1.0: silence, then strike
                          {-1, false, -1, false, false, false},  // 1.5: the last note's end
                          {62, true, -1, false, false, true},    // 2.0: the song ends
                      });
    EXPECT_FALSE(performance.isAutoPlaying);
    EXPECT_FALSE(performance.wheelFingerLit);
}

TEST_F(PerformanceSteps, ANotePastItsEndIsSilencedAgainEachFrameUntilTheNextStrike) {
    // Note 60 is struck at about 0.2, which is also its end, and is silenced a frame later. No
    // strike replaces it before 1.0, so 0.6 and 1.0 both report the silence and the wheel going
    // off.
    load({{60, 0.0f, 0.2f, "WheelFinger", 1}, {64, 1.0f, 1.2f, "", 1}});
    expectSteps(0.4f, {
                          {-1, false, -1, false, false, false},  // -0.6
                          {-1, false, -1, false, false, false},  // -0.2
                          {-1, false, 60, true, false, false},   // 0.2
                          {60, true, -1, false, false, false},   // 0.6
                          {60, true, 64, false, false, false},   // 1.0
                      });
}

TEST_F(PerformanceSteps, RestsAndTiesAreNotStruckAndTheRateScalesTheClock) {
    load({{0, 0.0f, 0.5f, "", 1}, {60, 0.5f, 1.0f, "", 1}});
    // At half the rate a frame of 1.0 moves the clock by 0.5, from -1 to -0.5, 0 and 0.5. The rest
    // comes due at 0 and takes up that frame without a strike.
    practice.setRate(0.5f);
    expectSteps(1.0f, {
                          {-1, false, -1, false, false, false},  // -0.5
                          {-1, false, -1, false, false, false},  // 0: the rest
                          {-1, false, 60, false, false, false},  // 0.5
                      });
    EXPECT_FLOAT_EQ(performance.playClock, 0.5f);
}

TEST_F(PerformanceSteps, ALoopedPassageEndsAndStartsAgainFromItsFirstNote) {
    load({{60, 0.0f, 0.5f, "", 1}, {62, 1.0f, 1.5f, "", 2}, {64, 2.0f, 2.5f, "", 3}});
    ASSERT_TRUE(practice.setLoop(performance.notes(), "2-2", 0));
    // Measure 2 holds only the second note, so the loop begins at index 1 and time 1.0. Unlike
    // rewind(), this start has no second of lead-in.
    performance.rewindTo(practice.loop().startTime, practice.loop().firstNote);
    expectSteps(0.5f, {
                          {-1, false, 62, false, false, false},  // 1.5 > 1.0: struck at once
                          {62, true, -1, false, true, false},    // 2.0: past the passage's end
                      });
    // The step that reported the end has already gone back to the passage's start, so the caller
    // need not rewind. With nothing sounding, the next pass begins without a silence.
    EXPECT_EQ(performance.playIndex, 1);
    EXPECT_FLOAT_EQ(performance.playClock, 1.0f);
    EXPECT_EQ(performance.soundingIndex, -1);
    expectSteps(0.5f, {{-1, false, 62, false, false, false}});  // the passage again
    EXPECT_TRUE(performance.isAutoPlaying);
}

}  // namespace
