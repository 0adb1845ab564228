/*
 * Checks how the default reading turns MusicXML into records: ids, keys, staves, positions, times
 * and their order, then key signature, ties, technique and tempo. Most of the timing is covered by
 * one table of small scores, each with its complete list of expected records, which a single loop
 * reads and compares. Positions and durations are in 32nd notes, so a quarter is 8 units whatever
 * the divisions, and times are in seconds. The later tests cover rules the table leaves out, such
 * as rolled chords and metronome units. The reader is a shared instance, and its lowest and
 * highest note are asked for after the read.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/score/score_test_support.h"

using namespace pipa::test;

namespace {

// One record as it should come out. The id counts within a part, so two parts both have a record
// 0, and a rest has key -1. Position and duration are in 32nds, start and end in seconds.
struct Expected {
    int noteId;
    int key;
    int staff;
    float position;
    // The note's own written length. It need not match end minus start: a chord member written as
    // a whole note has 32 here but ends with the chord's first note.
    float duration;
    float start;
    float end;
};

// The whole list is compared, so a record too many fails as surely as a wrong value. The order
// matters: a lower-staff note with id 2 stands before id 1 when it starts earlier.
struct TimingCase {
    const char* what;
    std::string score;
    std::vector<Expected> records;  // in list order, after the sort
};

// Goes into a note as extra content. Notes without it are expected on staff 1.
std::string staff(int number) {
    return "<staff>" + std::to_string(number) + "</staff>";
}
// The duration is in divisions, like that of a note: after two halves at divisions 1, backup(4)
// returns to the start of the measure.
std::string backup(int duration) {
    return "<backup><duration>" + std::to_string(duration) + "</duration></backup>";
}
// Takes text and not a number, so that a case can pass a fraction such as 90.4 and see it rounded.
std::string tempoMark(const std::string& value) {
    return "<direction><direction-type><words>T</words></direction-type><sound tempo=\"" + value +
           "\"/></direction>";
}
// Marks a note as a member of the chord opened by the note before it, so it does not move the
// position on.
const std::string kChord = "<chord/>";

// A quarter at 120 lasts 0.5 s and has eight 32nds: 0.5 / 8 = 0.0625.
constexpr float kUnit120 = 0.0625f;  // seconds per 32nd note at 120

std::vector<TimingCase> timingCases() {
    // Seconds for one 32nd at 90, about 0.0833. In the tempo case the mark stands behind E4 but
    // already counts for it: D4 starts at 0.5, E4 lies 8 units further, so it starts at 0.5 +
    // 0.667 = 1.167. The 90.4 is used as 90, and the later mark of 60 changes nothing, so the last
    // note is still measured with this unit.
    const float unit90 = 60.0f / 90.0f * 0.125f;
    // In the grace note cases the note is 0.75 units long. It is moved back to end with the record
    // before it, so it starts at 0.5 - 0.75 * 0.0625 = 0.453 s, but its 0.75 units still push the
    // next note to position 8.75. As the first record of a part it has nothing to lean on and
    // starts at 0. A dropped note keeps its place in time without using up an id, which is why the
    // only record left in one case has id 0 and position 16.
    return {
        {"two quarters at divisions 4",
         partwise(
             {part({measure(divisions(4) + pitchedNote("C", 4, 4) + pitchedNote("D", 4, 4))})}),
         {{0, 60, 1, 0, 8, 0, 0.5f}, {1, 62, 1, 8, 8, 0.5f, 1.0f}}},
        {"no divisions means 256 per quarter",
         partwise({part({measure(pitchedNote("A", 4, 256) + pitchedNote("A", 4, 128))})}),
         {{0, 69, 1, 0, 8, 0, 0.5f}, {1, 69, 1, 8, 4, 0.5f, 0.75f}}},
        {"a tempo mark applies from its measure's start, once",
         partwise({part(
             {measure(divisions(1) + pitchedNote("C", 4, 1)), measure(pitchedNote("D", 4, 1)),
              measure(pitchedNote("E", 4, 1) + tempoMark("90.4")), measure(pitchedNote("F", 4, 1)),
              measure(tempoMark("60") + pitchedNote("G", 4, 1))})}),
         {{0, 60, 1, 0, 8, 0, 0.5f},
          {1, 62, 1, 8, 8, 0.5f, 1.0f},
          // Measured at the new tempo from the previous note's start.
          {2, 64, 1, 16, 8, 0.5f + 8 * unit90, 0.5f + 16 * unit90},
          {3, 65, 1, 24, 8, 0.5f + 16 * unit90, 0.5f + 24 * unit90},
          {4, 67, 1, 32, 8, 0.5f + 24 * unit90, 0.5f + 32 * unit90}}},
        {"a tempo of zero skips that direction's metronome",
         partwise({part({measure(
             divisions(1) +
             "<direction><direction-type><metronome><per-minute>30</per-minute></metronome>"
             "</direction-type><sound tempo=\"0\"/></direction>"
             "<direction><direction-type><metronome><per-minute>60</per-minute></metronome>"
             "</direction-type></direction>" +
             pitchedNote("C", 4, 1))})}),
         {{0, 60, 1, 0, 8, 0, 1.0f}}},
        {"both staves start at the measure start after a backup",
         partwise({part({measure(divisions(1) + pitchedNote("C", 5, 2, staff(1)) +
                                 pitchedNote("D", 5, 2, staff(1)) + backup(4) +
                                 pitchedNote("C", 3, 4, staff(2))),
                         measure(pitchedNote("E", 5, 4, staff(1)))})}),
         {{0, 72, 1, 0, 16, 0, 1.0f},
          {2, 48, 2, 0, 32, 0, 2.0f},
          {1, 74, 1, 16, 16, 1.0f, 2.0f},
          {3, 76, 1, 32, 32, 2.0f, 4.0f}}},
        // The upper staff reached 32 units; walking the shorter lower staff
        // last must not make the measure shorter.
        {"a measure lasts as long as its longest staff",
         partwise({part({measure(divisions(1) + pitchedNote("C", 5, 4, staff(1)) + backup(4) +
                                 pitchedNote("C", 3, 2, staff(2))),
                         measure(pitchedNote("E", 5, 4, staff(1)) + backup(4) +
                                 pitchedNote("E", 3, 4, staff(2)))})}),
         {{0, 72, 1, 0, 32, 0, 2.0f},
          {1, 48, 2, 0, 16, 0, 1.0f},
          {2, 76, 1, 32, 32, 2.0f, 4.0f},
          {3, 52, 2, 32, 32, 2.0f, 4.0f}}},
        {"a forward moves the upper staff on",
         partwise({part({measure(divisions(1) + "<forward><duration>2</duration></forward>" +
                                 pitchedNote("C", 4, 1))})}),
         {{0, 60, 1, 16, 8, 1.0f, 1.5f}}},
        {"a chord shares position and times",
         partwise({part({measure(divisions(1) + pitchedNote("C", 4, 1) + pitchedNote("C", 4, 2) +
                                 pitchedNote("E", 4, 1, kChord) + pitchedNote("G", 4, 4, kChord) +
                                 pitchedNote("D", 4, 1))})}),
         {{0, 60, 1, 0, 8, 0, 0.5f},
          {1, 60, 1, 8, 16, 0.5f, 1.5f},
          {2, 64, 1, 8, 8, 0.5f, 1.5f},
          {3, 67, 1, 8, 32, 0.5f, 1.5f},
          {4, 62, 1, 24, 8, 1.5f, 2.0f}}},
        {"keys 44 and 87 are dropped but take their time; a dropped chord member takes none",
         partwise({part({measure(divisions(1) + pitchedNote("G", 2, 1, "") +
                                 "<note><pitch><step>D</step><alter>1</alter><octave>6</octave>"
                                 "</pitch><duration>1</duration></note>" +
                                 pitchedNote("F", 6, 3, kChord) + pitchedNote("A", 4, 1))})}),
         {{0, 69, 1, 16, 8, 1.0f, 1.5f}}},
        // The first note of the chord is a dropped bass note: the members that
        // follow take its time, not the time of the note before it.
        {"chord members after a dropped first note take its time",
         partwise(
             {part({measure(divisions(1) + pitchedNote("C", 4, 1) + pitchedNote("C", 2, 1) +
                            pitchedNote("E", 4, 1, kChord) + pitchedNote("G", 4, 1, kChord))})}),
         {{0, 60, 1, 0, 8, 0, 0.5f}, {1, 64, 1, 8, 8, 0.5f, 1.0f}, {2, 67, 1, 8, 8, 0.5f, 1.0f}}},
        {"two parts both start at 0 and are interleaved",
         partwise(
             {part({measure(divisions(1) + pitchedNote("C", 4, 1) + pitchedNote("D", 4, 1))}),
              part({measure(divisions(2) + pitchedNote("E", 4, 1) + pitchedNote("F", 4, 3))})}),
         {{0, 60, 1, 0, 8, 0, 0.5f},
          {0, 64, 1, 0, 4, 0, 0.25f},
          {1, 65, 1, 4, 12, 0.25f, 1.0f},
          {1, 62, 1, 8, 8, 0.5f, 1.0f}}},
        {"rests are records with key -1 and count as notes",
         partwise({part({measure(divisions(1) + rest(1) + pitchedNote("B", 3, 1, "") +
                                 "<note><pitch><step>B</step><alter>-1</alter><octave>3</octave>"
                                 "</pitch><duration>1</duration></note>"
                                 "<note><pitch><step>C</step><alter>0.5</alter><octave>4</octave>"
                                 "</pitch><duration>1</duration></note>")})}),
         {{0, -1, 1, 0, 8, 0, 0.5f},
          {1, 59, 1, 8, 8, 0.5f, 1.0f},
          {2, 58, 1, 16, 8, 1.0f, 1.5f},
          {3, 60, 1, 24, 8, 1.5f, 2.0f}}},
        {"a slashed grace note ends where the previous record ends",
         partwise({part({measure(pitchedNote("A", 4, 256) +
                                 "<note><grace slash=\"yes\"/><pitch><step>B</step><octave>4"
                                 "</octave></pitch></note>" +
                                 pitchedNote("C", 5, 256))})}),
         {{0, 69, 1, 0, 8, 0, 0.5f},
          {1, 71, 1, 8, 0.75f, 0.5f - 0.75f * kUnit120, 0.5f},
          {2, 72, 1, 8.75f, 8, 8.75f * kUnit120, 16.75f * kUnit120}}},
        // The grace note opens the second part: it is that part's first record, so it
        // starts the part's timing instead of moving to the end of part 1.
        {"a grace note first in a later part starts that part",
         partwise({part({measure(divisions(1) + pitchedNote("C", 4, 4))}),
                   part({measure(divisions(256) +
                                 "<note><grace slash=\"yes\"/><pitch><step>B</step><octave>4"
                                 "</octave></pitch></note>" +
                                 pitchedNote("C", 5, 256))})}),
         {{0, 60, 1, 0, 32, 0, 2.0f},
          {0, 71, 1, 0, 0.75f, 0, 0.75f * kUnit120},
          {1, 72, 1, 0.75f, 8, 0.75f * kUnit120, 8.75f * kUnit120}}},
    };
}

TEST(MusicXMLReader, TimesPositionsAndOrder) {
    for (const TimingCase& c : timingCases()) {
        SCOPED_TRACE(c.what);
        ReadScore score;
        ASSERT_TRUE(score.read(c.score));
        // Must stop the case on a mismatch, because the loop reads the score at each expected
        // index.
        ASSERT_EQ(score.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            const Expected& want = c.records[i];
            const SongBook& got = score[i];
            // Nested below the case name, so a failure tells both the score and the record.
            SCOPED_TRACE("record " + std::to_string(i));
            EXPECT_EQ(got.noteId, want.noteId);
            EXPECT_EQ(got.key, want.key);
            EXPECT_EQ(got.staff, want.staff);
            EXPECT_FLOAT_EQ(got.position, want.position);
            EXPECT_FLOAT_EQ(got.duration, want.duration);
            // Times add up several rounded float steps, so they are compared within a microsecond.
            // Positions and durations come straight from the divisions and get the tighter float
            // comparison.
            EXPECT_NEAR(got.startTime, want.start, 1e-6);
            EXPECT_NEAR(got.endTime, want.end, 1e-6);
        }
    }
}

// Marked members of a chord are spread out in time, in the order they are written, while their
// lengths stay the same. C5 has no arpeggiate mark and so takes no step.
TEST(MusicXMLReader, RolledChordMembersFollowEachOther) {
    const std::string arpeggio = "<notations><arpeggiate/></notations>";
    ReadScore score;
    ASSERT_TRUE(score.read(partwise({part(
        {measure(divisions(1) + pitchedNote("C", 4, 1, arpeggio) +
                 pitchedNote("E", 4, 1, kChord + arpeggio) +
                 pitchedNote("G", 4, 1, kChord + arpeggio) + pitchedNote("C", 5, 1, kChord))})})));
    ASSERT_EQ(score.size(), 4u);
    // The last member is not marked and keeps the chord's time, so the sort
    // puts it second: C4, C5, E4, G4.
    const int keys[] = {60, 72, 64, 67};
    // Each marked member starts 0.075 s after the marked one before it: C4 at 0, E4 at 0.075 and
    // G4 at 0.15.
    const float starts[] = {0.0f, 0.0f, 0.075f, 0.15f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(score[i].key, keys[i]) << i;
        EXPECT_FLOAT_EQ(score[i].startTime, starts[i]) << i;
        // The end moves with the start: every member keeps the 0.5 s of a quarter at 120, so G4
        // sounds until 0.65 s, past the end of C4.
        EXPECT_FLOAT_EQ(score[i].endTime, starts[i] + 0.5f) << i;
        // C5, key 72, is the one member written without the mark.
        EXPECT_EQ(score[i].arpeggiate, keys[i] != 72) << i;
    }
}

TEST(MusicXMLReader, KeySignatureTiesAndTechnique) {
    const std::string tieStop = "<notations><tied type=\"stop\"/></notations>";
    const std::string bothTies =
        "<notations><tied type=\"stop\"/><tied type=\"start\"/></notations>";
    // A tied element without a type says neither start nor stop, and the record must show neither.
    const std::string bareTie = "<notations><tied/></notations>";
    const std::string wheel =
        "<direction><direction-type><other-direction>WheelFinger</other-direction>"
        "</direction-type></direction>";
    // Put between the technique text and its note, to show that a direction without an
    // other-direction leaves the waiting text alone.
    const std::string metronomeOnly =
        "<direction><direction-type><metronome><per-minute>100</per-minute></metronome>"
        "</direction-type></direction>";
    // Here the element is present but empty, which replaces the waiting text with nothing. That
    // differs from a direction that lacks the element.
    const std::string emptyOther =
        "<direction><direction-type><other-direction></other-direction></direction-type>"
        "</direction>";
    ReadScore score;
    // The three cases of waiting text follow each other in measure 1: kept past a metronome for
    // C4, wiped before E4, and taken up by the rest. The second key signature is there to be
    // ignored. The last text stands after F4, with no note behind it.
    ASSERT_TRUE(score.read(partwise({part(
        {measure("<attributes><divisions>1</divisions><key><fifths>-3</fifths><mode>minor</mode>"
                 "</key></attributes>" +
                 wheel + metronomeOnly + pitchedNote("C", 4, 1, tieStop) +
                 pitchedNote("D", 4, 1, bothTies) + wheel + emptyOther +
                 pitchedNote("E", 4, 1, bareTie) + wheel + rest(1, tieStop)),
         measure("<attributes><key><fifths>4</fifths><mode>major</mode></key></attributes>" +
                 pitchedNote("F", 4, 1) + wheel)})})));
    // Four notes and the rest, which is a record as well and can carry a technique.
    ASSERT_EQ(score.size(), 5u);
    for (size_t i = 0; i < score.size(); ++i) {
        EXPECT_EQ(score[i].mode, "minor") << i;  // the key is read once
        EXPECT_EQ(score[i].fifths, -3) << i;
    }
    EXPECT_EQ(score[0].technique, "WheelFinger");  // a metronome-only direction keeps it
    EXPECT_TRUE(score[0].tieStop);
    EXPECT_FALSE(score[0].tieStart);
    EXPECT_EQ(score[1].technique, "");  // only the next note gets it
    EXPECT_TRUE(score[1].tieStop && score[1].tieStart);
    EXPECT_EQ(score[2].technique, "");  // an empty other-direction clears it
    EXPECT_FALSE(score[2].tieStop || score[2].tieStart);
    EXPECT_EQ(score[3].key, -1);
    // A rest uses up the waiting text just as a note does.
    EXPECT_EQ(score[3].technique, "WheelFinger");
    EXPECT_FALSE(score[3].tieStop);     // rests carry no tie
    EXPECT_EQ(score[4].technique, "");  // pending text does not cross a measure
}

// A metronome mark's beats a minute become quarter notes a minute by its
// first beat unit and that unit's dots, rounded as a sound's tempo is.
TEST(MusicXMLReader, AMetronomeMarkIsReadInQuartersAMinute) {
    // Wraps the content in a direction without a sound element, so the tempo can come only from
    // the mark itself.
    auto metronome = [](const std::string& content) {
        return "<direction><direction-type><metronome>" + content +
               "</metronome></direction-type></direction>";
    };
    // Each dot follows its unit as an element of its own, and the reader has to count them: one
    // dot gives 1.5 times the unit, two give 1.75, three give 1.875.
    auto unit = [](const std::string& name, int dots = 0) {
        std::string text = "<beat-unit>" + name + "</beat-unit>";
        for (int i = 0; i < dots; ++i) text += "<beat-unit-dot/>";
        return text;
    };
    const std::string perMinute100 = "<per-minute>100</per-minute>";
    // The expected tempo is the beats times the length of the unit in quarters, rounded to a whole
    // number with halves going up. An eighth at 77 gives 38.5 and so 39; a 16th with three dots at
    // 100 gives 0.25 * 1.875 * 100 = 46.875 and so 47. A 16th at 1 gives 0.25, which rounds to 0
    // and counts as no tempo, so the next mark is used.
    struct Case {
        std::string directions;
        int tempo;
    } cases[] = {
        {metronome(unit("quarter") + perMinute100), 100},
        {metronome(unit("quarter", 1) + perMinute100), 150},
        {metronome(unit("quarter", 2) + perMinute100), 175},
        {metronome(unit("half") + "<per-minute>60</per-minute>"), 120},
        {metronome(unit("whole") + "<per-minute>30</per-minute>"), 120},
        {metronome(unit("eighth") + "<per-minute>77</per-minute>"), 39},     // 38.5
        {metronome(unit("eighth", 1) + "<per-minute>77</per-minute>"), 58},  // 57.75
        {metronome(unit("16th", 3) + perMinute100), 47},                     // 46.875
        {metronome(unit("32nd") + perMinute100), 100},  // an unknown unit is a quarter
        {metronome(perMinute100), 100},
        // Only the first unit counts; a mark of one unit for another sets no tempo.
        {metronome(unit("half") + unit("quarter") + perMinute100), 200},
        {metronome(unit("quarter", 1) + unit("half", 1)) + metronome(unit("half") + perMinute100),
         200},
        // Below half a quarter a minute is no tempo: the reader goes on.
        {metronome(unit("16th") + "<per-minute>1</per-minute>") +
             metronome(unit("quarter") + "<per-minute>90</per-minute>"),
         90},
        // A sound's tempo is already in quarters.
        {"<direction><direction-type><metronome>" + unit("half") + perMinute100 +
             "</metronome></direction-type><sound tempo=\"100\"/></direction>",
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directions);
        ReadScore score;
        ASSERT_TRUE(score.read(
            partwise({part({measure(divisions(1) + c.directions + pitchedNote("C", 4, 1))})})));
        ASSERT_EQ(score.size(), 1u);
        EXPECT_EQ(score[0].tempo, c.tempo);
        // The times must come from the rounded tempo: at 39 the quarter lasts 60 / 39 = 1.538 s,
        // not the 1.558 s that 38.5 would give.
        EXPECT_FLOAT_EQ(score[0].endTime, 60.0f / static_cast<float>(c.tempo));
    }
}

// The first key with fifths is the score's key from its measure on; its mode
// is optional.
TEST(MusicXMLReader, TheFirstKeyWithFifthsIsTheScoresKey) {
    // States no divisions, so the notes of this test fall back to 256 for a quarter.
    auto key = [](const std::string& content) {
        return "<attributes><key>" + content + "</key></attributes>";
    };
    // The expected values are given for each measure separately, because a key that first appears
    // in measure 2 must not change the records of measure 1.
    struct Case {
        const char* what;
        std::string firstMeasure;
        std::string secondMeasure;
        int fifths[2];  // of the records of the two measures
        const char* mode[2];
    } cases[] = {
        {"fifths and mode",
         key("<fifths>-3</fifths><mode>minor</mode>"),
         "",
         {-3, -3},
         {"minor", "minor"}},
        {"fifths without mode, as major",
         key("<fifths>-3</fifths>"),
         "",
         {-3, -3},
         {"major", "major"}},
        {"a later key is not read",
         key("<fifths>4</fifths>"),
         key("<fifths>-1</fifths><mode>minor</mode>"),
         {4, 4},
         {"major", "major"}},
        {"a key without fifths is none; the next one counts",
         key("<key-step>C</key-step><key-alter>1</key-alter><mode>minor</mode>"),
         key("<fifths>1</fifths>"),
         {2, 1},
         {"major", "major"}},
        {"no key: D major", "", "", {2, 2}, {"major", "major"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadScore score;
        // Both notes have duration 256, a quarter under the default divisions, since no measure
        // here sets them.
        ASSERT_TRUE(
            score.read(partwise({part({measure(c.firstMeasure + pitchedNote("C", 4, 256)),
                                       measure(c.secondMeasure + pitchedNote("D", 4, 256))})})));
        ASSERT_EQ(score.size(), 2u);
        // When the first key has no fifths, record 0 keeps the default of 2 sharps in major and
        // the minor beside it is dropped too. Record 1 then has 1 sharp, and major because that
        // key names no mode.
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(score[i].fifths, c.fifths[i]) << i;
            EXPECT_EQ(score[i].mode, c.mode[i]) << i;
        }
    }
}

// The rest comes first and has key -1, so it would show up as the minimum if rests were counted.
TEST(MusicXMLReader, MinAndMaxNoteAndLog) {
    std::vector<std::string> lines;
    stage::setLogSink([&](const std::string& line) { lines.push_back(line); });
    ReadScore score;
    ASSERT_TRUE(score.read(partwise({part(
        {measure(divisions(1) + rest(1) + pitchedNote("D", 6, 1) + pitchedNote("A", 2, 1))})})));
    stage::setLogSink(nullptr);
    // A2 is 45 and D6 is 86, and both are kept as records. The values are held by the shared
    // parser, so they are those of the score just read.
    EXPECT_EQ(MusicXMLParser::getInstance()->getMinNote(), 45);
    EXPECT_EQ(MusicXMLParser::getInstance()->getMaxNote(), 86);
    ASSERT_FALSE(lines.empty());
    // The line is compared character by character, including its odd capitals and the double
    // space, and it has to be the last one the read logs.
    EXPECT_EQ(lines.back(), "min NOte = 45,  max Note = 86");
}

}  // namespace
