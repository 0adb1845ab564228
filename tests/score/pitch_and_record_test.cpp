#include <gtest/gtest.h>

#include "core/score/pitch_names.h"
#include "core/score/song_book.h"
#include "stage/autorelease_pool.h"

namespace {

TEST(ToneFromKey, ReadsLetterAccidentalsAndOctave) {
    struct Case {
        const char* text;
        int key;
    } cases[] = {
        {"C/4", 60},   {"A/0", 21},   {"Bb/3", 58}, {"F##/5", 79},
        {"C#/9", 121}, {"Gbb/4", 65}, {"EB/4", 63},  // an upper-case B lowers too
        {"H/4", 0},                                  // unknown letter, whatever the octave
        {"B", 23},     // no slash: the octave is read from the letter and counts as 0
        {"D/x", 14},   // a non-digit octave reads as 0
        {"C/12", 24},  // one character of octave only
        {"C#b/4", 60}, {"", 0},       {"/4", 0},    {"E/", 16},
    };
    for (const Case& c : cases) EXPECT_EQ(toneFromKey(c.text), c.key) << c.text;
}

// The reader takes step and octave apart; it must read them as the joined text.
TEST(ToneFromKey, StepAndOctaveReadAsTheirJoinedText) {
    const char* steps[] = {"C", "Bb", "F##", "EB", "H", "", "C#b", "b", "C/", "/", "D/5", "G#"};
    const char* octaves[] = {"4", "0", "9", "12", "x", "", "/3", " 4", "-1"};
    for (const char* step : steps) {
        for (const char* octave : octaves) {
            EXPECT_EQ(toneFromStepAndOctave(step, octave),
                      toneFromKey(std::string(step) + "/" + octave))
                << '"' << step << "\" and \"" << octave << '"';
        }
    }
}

TEST(SongBook, NewRecordHasTheDefaults) {
    SongBook* record = SongBook::initWithID(7, 3, 62, 2, 96, 16.0f, 8.0f);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(stage::AutoreleasePool::getInstance().contains(record));
    EXPECT_EQ(record->noteId, 7);
    EXPECT_EQ(record->auxCode, 3);
    EXPECT_EQ(record->key, 62);
    EXPECT_EQ(record->staff, 2);
    EXPECT_EQ(record->tempo, 96);
    EXPECT_EQ(record->position, 16.0f);
    EXPECT_EQ(record->duration, 8.0f);
    EXPECT_EQ(record->startTime, 0.0f);
    EXPECT_EQ(record->endTime, 0.0f);
    EXPECT_EQ(record->mode, "major");
    EXPECT_EQ(record->fifths, 2);
    EXPECT_EQ(record->technique, "");
    EXPECT_FALSE(record->arpeggiate || record->grace || record->tieStart || record->tieStop);
    stage::AutoreleasePool::getInstance().drain();
}

TEST(SongBook, TimesAreMeasuredFromTheReferenceNote) {
    SongBook* record = SongBook::initWithID(0, 0, 60, 1, 120, 24.0f, 8.0f);
    record->calculateTimeWithLastTime(1.0f, 16.0f);
    EXPECT_FLOAT_EQ(record->startTime, 1.5f);
    EXPECT_FLOAT_EQ(record->endTime, 2.0f);

    // Earlier than the reference after going back within a measure.
    record->position = 8.0f;
    record->calculateTimeWithLastTime(1.0f, 16.0f);
    EXPECT_FLOAT_EQ(record->startTime, 0.5f);
    EXPECT_FLOAT_EQ(record->endTime, 1.0f);

    // Single-precision steps: 60/90 and its eighth are rounded as floats.
    record->tempo = 90;
    record->position = 3.0f;
    record->duration = 5.0f;
    record->calculateTimeWithLastTime(0.25f, 1.0f);
    float unit = 60.0f / 90.0f * 0.125f;
    float start = 0.25f + 2.0f * unit;
    EXPECT_EQ(record->startTime, start);
    EXPECT_EQ(record->endTime, start + 5.0f * unit);
    stage::AutoreleasePool::getInstance().drain();
}

}  // namespace
