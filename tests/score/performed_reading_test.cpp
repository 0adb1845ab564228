/*
 * Checks the reading mode in which MusicXMLParser plays out repeats, endings and jumps, so that
 * the records follow the performance and not the page. The mode is a switch on the shared parser
 * instance; a PerformedReading object turns it on for its scope, and reads made outside such a
 * scope are as written. Small builders produce measures with one distinguishable note each, and
 * the tests compare the measure numbers, times, tempi and occurrences of the resulting records
 * with hand-worked lists. The last test compares note counts on a corpus of larger scores.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/score/score_test_support.h"

using namespace pipa::test;

namespace {

// Reads scores as they are performed while it lives.
class PerformedReading {
public:
    // The switch outlives a single test because the parser is shared, so it is undone in the
    // destructor, which also runs when an ASSERT leaves the test early. It is set to false there,
    // not to its former value, so two of these objects must not be nested.
    PerformedReading() { MusicXMLParser::getInstance()->setPerformedReading(true); }
    ~PerformedReading() { MusicXMLParser::getInstance()->setPerformedReading(false); }
};

// Measure k (from 1) holds one quarter note whose key tells it apart; `marks`
// go before the note, `after` after it (right barlines, jumps).
std::string numbered(int k, const std::string& marks = "", const std::string& after = "") {
    // Seven letters, then the next octave: measure 1 is C4, measure 7 is B4, and measure 8 would
    // be C5, as 7 % 7 = 0 and 4 + 7 / 7 = 5.
    static const char* const kSteps[] = {"C", "D", "E", "F", "G", "A", "B"};
    // Only measure 1 states the divisions, and the later measures rely on it. A score built
    // without numbered(1) would fall back to 256 divisions, and a duration of 1 would no longer be
    // a quarter.
    return measure((k == 1 ? divisions(1) : "") + marks +
                   pitchedNote(kSteps[(k - 1) % 7], 4 + (k - 1) / 7, 1) + after);
}

std::string barline(const std::string& location, const std::string& content) {
    return "<barline location=\"" + location + "\">" + content + "</barline>";
}
std::string forward() {
    return barline("left", "<repeat direction=\"forward\"/>");
}
std::string backward(const std::string& times = "") {
    // With no times given the attribute is left out altogether, which tests the reader's own
    // default of two passes.
    return barline("right", "<repeat direction=\"backward\"" +
                                (times.empty() ? "" : " times=\"" + times + "\"") + "/>");
}
std::string endingStart(const std::string& number) {
    return barline("left", "<ending number=\"" + number + "\" type=\"start\"/>");
}
std::string endingEnd(const std::string& number, const std::string& type, bool repeat) {
    // The ending and the repeat share one right barline, so the jump back happens exactly where
    // the ending closes. The last ending is built with repeat false and lets the music go on.
    return barline("right", "<ending number=\"" + number + "\" type=\"" + type + "\"/>" +
                                (repeat ? "<repeat direction=\"backward\"/>" : ""));
}
std::string sound(const std::string& attributes) {
    // The attributes are pasted in as they are, quotes included. The words element stays empty, so
    // only the sound element can cause a jump.
    return "<direction><direction-type><words></words></direction-type><sound " + attributes +
           "/></direction>";
}
std::string words(const std::string& text) {
    // The text is not escaped, so it must not contain markup characters. There is no sound element
    // here: the reader has to recognise the wording.
    return "<direction><direction-type><words>" + text + "</words></direction-type></direction>";
}
std::string sign(const std::string& name) {
    return "<direction><direction-type><" + name + "/></direction-type></direction>";
}

std::vector<int> playedMeasures(const ReadScore& score) {
    // This equals the order of performance only for scores with one note in each measure; a
    // measure with two notes would be listed twice.
    std::vector<int> measures;
    for (size_t i = 0; i < score.size(); ++i) measures.push_back(score[i].measure);
    return measures;
}

// The measures are joined into a single part, and played lists the expected measure numbers,
// counted from 1.
struct OrderCase {
    const char* name;
    std::vector<std::string> measures;
    std::vector<int> played;
};

TEST(PerformedReading, FollowsRepeatsEndingsAndJumps) {
    // Endings are chosen by pass: "1, 2" is taken on the first two passes, and the third skips to
    // ending 3, giving 1 2 1 2 1 3 4. Fine and To Coda do nothing until a jump has been made: in
    // the coda cases measure 3 leads to 4 at first, 4 jumps to the segno in 2, and then 3 leads to
    // 5. After a jump repeats are not taken again. A jump or a To Coda without its target is
    // ignored, and playing runs on to the end.
    const std::vector<OrderCase> cases = {
        {"repeat twice",
         {numbered(1, forward()), numbered(2, "", backward()), numbered(3)},
         {1, 2, 1, 2, 3}},
        {"repeat three times",
         {numbered(1), numbered(2, "", backward("3")), numbered(3)},
         {1, 2, 1, 2, 1, 2, 3}},
        {"first and second endings",
         {numbered(1, forward()), numbered(2, endingStart("1"), endingEnd("1", "stop", true)),
          numbered(3, endingStart("2"), endingEnd("2", "discontinue", false)), numbered(4)},
         {1, 2, 1, 3, 4}},
        {"an ending for two passes",
         {numbered(1), numbered(2, endingStart("1, 2"), endingEnd("1, 2", "stop", true)),
          numbered(3, endingStart("3"), endingEnd("3", "discontinue", false)), numbered(4)},
         {1, 2, 1, 2, 1, 3, 4}},
        {"D.C. al fine by sound",
         {numbered(1), numbered(2, "", sound("fine=\"yes\"")),
          numbered(3, "", sound("dacapo=\"yes\"")), numbered(4)},
         {1, 2, 3, 1, 2}},
        {"D.C. al fine by words",
         {numbered(1), numbered(2, "", words("Fine")), numbered(3, "", words("D.C. al Fine")),
          numbered(4)},
         {1, 2, 3, 1, 2}},
        {"D.S. al coda by sound",
         {numbered(1), numbered(2, sound("segno=\"s\"")), numbered(3, "", sound("tocoda=\"c\"")),
          numbered(4, "", sound("dalsegno=\"s\"")), numbered(5, sound("coda=\"c\""))},
         {1, 2, 3, 4, 2, 3, 5}},
        {"D.S. al coda by words and signs",
         {numbered(1), numbered(2, sign("segno")), numbered(3, "", words("To Coda")),
          numbered(4, "", words("D.S. al Coda")), numbered(5, sign("coda"))},
         {1, 2, 3, 4, 2, 3, 5}},
        {"repeats after a jump are played once",
         {numbered(1), numbered(2, "", backward()), numbered(3, "", sound("dacapo=\"yes\""))},
         {1, 2, 1, 2, 3, 1, 2, 3}},
        {"a D.S. without a segno is read as written",
         {numbered(1), numbered(2, "", words("D.S. al Fine")), numbered(3)},
         {1, 2, 3}},
        {"a to coda without a coda is read as written",
         {numbered(1), numbered(2, "", words("To Coda")), numbered(3, "", sound("dacapo=\"yes\"")),
          numbered(4)},
         {1, 2, 3, 1, 2, 3, 4}},
    };
    PerformedReading performed;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadScore score;
        ASSERT_TRUE(score.read(partwise({part(c.measures)})));
        EXPECT_EQ(playedMeasures(score), c.played);
        for (size_t i = 0; i < score.size(); ++i) {
            // Ids and times run on through the jumps as if the music had been written out. A
            // quarter at 120 lasts 0.5 s, so the fifth played note starts at 2.0 s whichever
            // measure it comes from.
            EXPECT_EQ(score[i].noteId, static_cast<int>(i));
            EXPECT_FLOAT_EQ(score[i].startTime, 0.5f * static_cast<float>(i));
        }
    }
}

TEST(PerformedReading, CountsTheOccurrencesOfEachMeasure) {
    PerformedReading performed;
    ReadScore score;
    ASSERT_TRUE(
        score.read(partwise({part({numbered(1), numbered(2, "", backward("3")), numbered(3)})})));
    std::vector<int> occurrences;
    for (size_t i = 0; i < score.size(); ++i) occurrences.push_back(score[i].occurrence);
    // The inner parentheses are needed: the macro would take the commas between the braces for
    // argument separators.
    EXPECT_EQ(occurrences, (std::vector<int>{1, 1, 2, 2, 3, 3, 1}));
}

TEST(PerformedReading, TheDefaultReadingStaysAsWritten) {
    // No PerformedReading is alive here, so this also fails if an earlier test left the switch on.
    ReadScore score;
    ASSERT_TRUE(score.read(partwise({part({numbered(1), numbered(2, "", backward("3")),
                                           numbered(3, "", sound("dacapo=\"yes\""))})})));
    EXPECT_EQ(playedMeasures(score), (std::vector<int>{1, 2, 3}));
    // Occurrences count from 1 when performed, so 0 marks a record that was read as written.
    EXPECT_EQ(score[1].occurrence, 0);
}

TEST(PerformedReading, AnEndingThatNeverComesIsLogged) {
    PerformedReading performed;
    std::vector<std::string> lines;
    // The sink holds a reference to a local vector, so it must be taken out again before this
    // function returns.
    stage::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    ReadScore score;
    const bool read = score.read(partwise({part(
        {numbered(1), numbered(2, endingStart("1"), endingEnd("1", "stop", true)),
         numbered(3, endingStart("3"), endingEnd("3", "discontinue", false)), numbered(4)})}));
    // Comes before the ASSERT on purpose: a failed ASSERT returns at once and would leave the sink
    // writing to a vector that no longer exists.
    stage::setLogSink({});
    ASSERT_TRUE(read);
    // The second pass has no ending of its own: the first is played again.
    EXPECT_EQ(playedMeasures(score), (std::vector<int>{1, 2, 1, 2, 1, 3, 4}));
    bool logged = false;
    // Searches every collected line, since the reader may log other messages before or after this
    // one.
    for (const std::string& line : lines)
        logged =
            logged || line.find("measure 2: an ending for pass 2 never comes") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(PerformedReading, EveryTempoMarkHoldsFromWhereItStands) {
    const std::string slower =
        "<direction><direction-type><metronome><beat-unit>quarter</beat-unit>"
        "<beat-unit-dot/><per-minute>40</per-minute></metronome></direction-type></direction>";
    // Placed between two notes of a measure, because the written reading lets a mark count from
    // the start of its measure while the performed one must change only the notes behind it.
    const std::string faster = sound("tempo=\"240\"");
    // 120 in the first measure; a dotted quarter at 40 (60 quarters) from the
    // second; 240 from the middle of the third.
    const std::string score =
        partwise({part({numbered(1), numbered(2, slower),
                        measure(pitchedNote("E", 4, 1) + faster + pitchedNote("F", 4, 1) +
                                pitchedNote("G", 4, 1))})});
    PerformedReading performed;
    ReadScore read;
    ASSERT_TRUE(read.read(score));
    ASSERT_EQ(read.size(), 5u);
    // The quarters last 0.5 s at 120, 1 s each at 60 and 0.25 s at 240. That puts the second note
    // at 0.5, the third at 1.5, the fourth at 2.5 and the fifth at 2.75; the third still has 60,
    // as the mark comes after it.
    const float starts[] = {0, 0.5f, 1.5f, 2.5f, 2.75f};
    const int tempi[] = {120, 60, 60, 240, 240};
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_FLOAT_EQ(read[i].startTime, starts[i]) << i;
        EXPECT_EQ(read[i].tempo, tempi[i]) << i;
    }
}

TEST(PerformedReading, EveryPartFollowsOneOrderAndTheFirstPartsTempi) {
    const std::string slower = sound("tempo=\"60\"");
    const std::string first = part({numbered(1), numbered(2, slower, backward())});
    // Has the repeat but no tempo mark, so its times come out right only if the first part's tempo
    // is applied to it.
    const std::string second = part({numbered(1), numbered(2, "", backward())});
    PerformedReading performed;
    ReadScore score;
    ASSERT_TRUE(score.read(partwise({first, second})));
    // Each part plays 1 2 1 2, four notes, and records of equal time from the two parts stand side
    // by side. The slower tempo is not undone by going back: measure 1 lasts 0.5 s on the first
    // pass and 1 s on the second.
    ASSERT_EQ(score.size(), 8u);
    // Both parts: 0 (120), 0.5, then 60 from measure 2 on: 1.5, 2.5.
    const float starts[] = {0, 0, 0.5f, 0.5f, 1.5f, 1.5f, 2.5f, 2.5f};
    for (size_t i = 0; i < score.size(); ++i) EXPECT_FLOAT_EQ(score[i].startTime, starts[i]) << i;
}

TEST(PerformedReading, TransposingPartsSoundAtTheirPitch) {
    // The sounding key is the written one plus the chromatic steps and 12 for each octave of
    // change: for the alto saxophone 74 - 9 - 12 = 53. The fifths must move along, so that C major
    // becomes E flat major with -3.
    struct Case {
        const char* name;
        const char* transpose;
        int fifths;
        int key;
    } cases[] = {
        // Written D5 (74) in C major.
        {"clarinet in B flat", "<diatonic>-1</diatonic><chromatic>-2</chromatic>", -2, 72},
        {"clarinet in A", "<diatonic>-2</diatonic><chromatic>-3</chromatic>", 3, 71},
        {"alto saxophone",
         "<diatonic>-5</diatonic><chromatic>-9</chromatic><octave-change>-1</octave-change>", -3,
         53},
        {"horn in F", "<diatonic>-4</diatonic><chromatic>-7</chromatic>", -1, 67},
    };
    PerformedReading performed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadScore score;
        ASSERT_TRUE(score.read(partwise({part({measure(
            "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><transpose>" +
            std::string(c.transpose) + "</transpose></attributes>" + pitchedNote("D", 5, 1))})})));
        ASSERT_EQ(score.size(), 1u);
        EXPECT_EQ(score[0].key, c.key);
        EXPECT_EQ(score[0].fifths, c.fifths);
    }
}

// A tremolo with type single or with no type counts. A start type belongs to a tremolo between two
// notes and must leave the technique empty, as must other ornaments.
TEST(PerformedReading, ASingleNoteTremoloIsTheWheelFinger) {
    struct Case {
        const char* tremolo;
        const char* technique;
    } cases[] = {
        {"<tremolo type=\"single\">3</tremolo>", "WheelFinger"},
        {"<tremolo>3</tremolo>", "WheelFinger"},
        {"<tremolo type=\"start\">3</tremolo>", ""},
        {"<trill-mark/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tremolo);
        const std::string score = partwise({part(
            {measure(divisions(1) + pitchedNote("D", 4, 1,
                                                std::string("<notations><ornaments>") + c.tremolo +
                                                    "</ornaments></notations>"))})});
        {
            // Lives only to the end of this inner block, so that the read below it is done as
            // written.
            PerformedReading performed;
            ReadScore read;
            ASSERT_TRUE(read.read(score));
            EXPECT_EQ(read[0].technique, c.technique);
        }
        ReadScore asWritten;
        ASSERT_TRUE(asWritten.read(score));
        // The written reading ignores the ornament in each case, also where the performed one
        // names a technique.
        EXPECT_EQ(asWritten[0].technique, "");
    }
}

TEST(PerformedReading, SlashedGraceNotesTakeTheirTimeFromTheNoteBefore) {
    const std::string grace =
        "<note><grace slash=\"yes\"/><pitch><step>G</step><octave>4</octave></pitch></note>";
    // The two staves are run separately because a note without a staff element belongs to the
    // upper one, and the time must be taken from the note before on either staff.
    for (const bool lower : {false, true}) {
        SCOPED_TRACE(lower ? "lower staff" : "upper staff");
        const std::string staff = lower ? "<staff>2</staff>" : "";
        // The closing tag </note> has 7 characters. It is cut off so that the staff element can be
        // put inside the grace note, and is then added again.
        const std::string score = partwise(
            {part({measure("<attributes><divisions>256</divisions></attributes>" +
                           pitchedNote("C", 4, 256, staff) + grace.substr(0, grace.size() - 7) +
                           staff + "</note>" + pitchedNote("D", 4, 256, staff)),
                   measure(pitchedNote("E", 4, 256, staff))})});
        PerformedReading performed;
        ReadScore read;
        ASSERT_TRUE(read.read(score));
        ASSERT_EQ(read.size(), 4u);
        // The bar keeps its length: the notes after the grace note are where
        // they would be without it, and the grace note ends as D starts.
        EXPECT_FLOAT_EQ(read[2].startTime, 0.5f);
        // The key confirms that index 2 is D4, and so that the grace note was sorted between C4
        // and D4.
        EXPECT_EQ(read[2].key, 62);
        EXPECT_FLOAT_EQ(read[3].startTime, 1.0f);
        EXPECT_TRUE(read[1].grace);
        EXPECT_FLOAT_EQ(read[1].endTime, 0.5f);
        // Only bounds are checked: the grace note starts after C4 does and before D4, while its
        // exact length is left to the reader.
        EXPECT_LT(read[1].startTime, 0.5f);
        EXPECT_GT(read[1].startTime, 0.0f);
    }
}

TEST(PerformedReading, ASongTooLongToPerformIsRefusedUnread) {
    PerformedReading performed;
    // The first score would give (1 + 2) * 60000 = 180000 notes. The second has only 1000, but at
    // tempo 1 a quarter lasts 60 s, so each pass takes 240 s and the whole 240000 s, more than 66
    // hours.
    struct Case {
        const char* name;
        std::string score;
    } cases[] = {
        {"too many notes",
         partwise({part({numbered(1), measure(pitchedNote("D", 4, 1) + pitchedNote("E", 4, 1) +
                                              backward("60000"))})})},
        {"too many hours",
         partwise(
             {part({measure("<attributes><divisions>1</divisions></attributes>" +
                            sound("tempo=\"1\"") + pitchedNote("C", 4, 4) + backward("1000"))})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadScore score;
        EXPECT_FALSE(score.read(c.score));
        // The outcome is kept by the shared parser and describes its latest read, so it has to be
        // asked for before another score is read.
        EXPECT_EQ(MusicXMLParser::getInstance()->getLastOutcome(), ScoreReadOutcome::TooLong);
        EXPECT_EQ(score.size(), 0u);
        // A score that reads as written is no broken download: it stays.
        EXPECT_TRUE(score.fileStillThere());
    }
}

// Scores of the corpus with repeats and endings, and the notes a notation
// program's own playback strikes in them (its MIDI export, counting the notes
// in the reader's keys): the performed reading strikes as many.
TEST(PerformedReading, CorpusScoresWithRepeatsStrikeTheirPerformedNotes) {
    PIPA_SKIP_WITHOUT_CORPUS();
    const struct {
        const char* file;
        size_t struck;
    } cases[] = {
        {"testsuite/45b-RepeatWithAlternatives.xml", 5},
        {"testsuite/45k-Repeats-Chords-FiguredBass.xml", 5},
        {"w3c/repeats_basic.musicxml", 2},
        {"w3c/repeats_4x.musicxml", 4},
        {"w3c/repeats_altendings1.musicxml", 6},
        {"w3c/repeats_implied_start.musicxml", 2},
        {"osmd/test_repeat_left_barline_simple.musicxml", 2},
        {"osmd/test_repeat_volta_simple.musicxml", 4},
        {"osmd/OSMD_function_Test_Repeat.musicxml", 14},
        {"osmd/test_voltas_interrupted_1615.musicxml", 16},
        {"osmd/Expression_Test.musicxml", 20},
        {"osmd/OSMD_function_test_expressions.musicxml", 37},
        {"osmd/test_implicit_measure_repeat_singlenote.musicxml", 40},
        {"osmd/test_rehearsal_marks_bolivia.musicxml", 49},
        {"osmd/OSMD_function_test_chord_symbols.musicxml", 104},
        {"osmd/MuzioClementi_SonatinaOpus36No3_Part2.xml", 201},
        {"osmd/MuzioClementi_SonatinaOpus36No1_Part1.xml", 628},
        {"osmd/Schubert_An_die_Musik.xml", 1161},
    };
    PerformedReading performed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ReadScore score;
        ASSERT_TRUE(score.readCopyOf(std::string(PIPA_CORPUS_DIR) + "/" + c.file));
        size_t struck = 0;
        for (size_t i = 0; i < score.size(); ++i) {
            // A rest has key -1 and strikes nothing, and a record that ends a tie only prolongs
            // the note before it. Two tied quarters therefore count once; a note that both ends
            // and starts a tie is not counted either.
            if (score[i].key >= 0 && !score[i].tieStop)
                ++struck;
        }
        EXPECT_EQ(struck, c.struck);
    }
}

}  // namespace
