/*
 * Feeds damaged, empty, extreme and very large scores to the shared MusicXML parser and checks
 * three things after each: the outcome it reports, whether the file is still there and what the
 * note list holds. A file that does not load or has no part is deleted and the list is kept. A
 * file that loads but gives no usable records stays, and the list is emptied. Numbers out of range
 * are ignored, limited or dropped with their note, and the read succeeds unless a time would not
 * be finite.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>

#include "stage/autorelease_pool.h"
#include "tests/score/score_test_support.h"

using namespace pipa::test;

namespace {

// The parser is a single shared object that remembers only its latest read, so this has to be
// asked before anything else is parsed.
ScoreReadOutcome lastOutcome() {
    return MusicXMLParser::getInstance()->getLastOutcome();
}

// Each level takes seven characters, three to open and four to close, so a depth of 100,000 makes
// 700,000 characters. The text is well formed; only its depth is the problem.
std::string nested(size_t depth) {
    std::string text;
    text.reserve(depth * 7);
    for (size_t i = 0; i < depth; ++i) text += "<a>";
    for (size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
}

// Files that cannot be a score are deleted so that the song is fetched again,
// and only they: the list and every other file stay as they were.
TEST(MusicXMLFailures, UnloadableFilesAreDeletedAndTheListIsKept) {
    // NotLoaded stands for text the XML reader gives up on, NoPart for sound XML without a part
    // directly below the root. The UTF-16 case passes its length of 8 because the text contains
    // zero bytes, at which a plain literal would end.
    struct Case {
        const char* what;
        std::string content;
        ScoreReadOutcome outcome;
    } cases[] = {
        {"not XML", "this is not a score", ScoreReadOutcome::NotLoaded},
        {"empty file", "", ScoreReadOutcome::NotLoaded},
        {"broken XML", "<score-partwise><part><measure></part>", ScoreReadOutcome::NotLoaded},
        {"root without part", "<score-partwise><part-list/></score-partwise>",
         ScoreReadOutcome::NoPart},
        {"part below the root only", "<a><b><part/></b></a>", ScoreReadOutcome::NoPart},
        {"nested 100,000 deep", "<part>" + nested(100000) + "</part>", ScoreReadOutcome::NotLoaded},
        {"UTF-16 without byte-order mark", std::string("<\0a\0/\0>\0", 8),
         ScoreReadOutcome::NotLoaded},
        {"character reference past the reader's limit",
         partwise({part({measure("<note><pitch><step>&#4294967295;</step></pitch></note>")})}),
         ScoreReadOutcome::NotLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadScore score;
        score.dir().write("other.xml", "<keep/>");
        // A note already in the list acts as a marker: the size of 1 and key 60 checked below show
        // that a failed load neither cleared the list nor added to it.
        score.notes()->addObject(SongBook::initWithID(0, 0, 60, 1, 120, 0, 8));
        EXPECT_FALSE(score.read(c.content));
        EXPECT_EQ(lastOutcome(), c.outcome);
        EXPECT_FALSE(score.fileStillThere());
        EXPECT_EQ(score.size(), 1u);
        EXPECT_EQ(score[0].key, 60);
        EXPECT_EQ(score.dir().read("other.xml"), "<keep/>");

        // The same file read by readScoreFile, which only reads: the same
        // outcome, and the file stays.
        score.dir().write("kept.xml", c.content);
        // Deleting belongs to the other entry point. This one must report the same outcome for the
        // same content and leave the bytes on disk unchanged.
        EXPECT_EQ(MusicXMLParser::getInstance()->readScoreFile(score.dir().file("kept.xml"),
                                                               score.notes()),
                  c.outcome);
        EXPECT_EQ(score.dir().read("kept.xml"), c.content);
    }
}

// These files are valid scores in form, so fetching them again would not help and they are kept.
// Unlike after a failed load, the marker note is gone: the list is emptied before the reader finds
// that it has nothing to offer.
TEST(MusicXMLFailures, ScoresWithoutUsableRecordsStay) {
    // Times come from duration divided by divisions. In the last case 2,000,000,000 / 1e-30 is
    // 2e39, beyond the largest float of about 3.4e38, so the score is refused as not finite.
    struct Case {
        const char* what;
        std::string content;
        ScoreReadOutcome outcome;
    } cases[] = {
        {"no notes", partwise({part({measure(divisions(4))})}), ScoreReadOutcome::NoRecords},
        {"divisions of 1e-50 make infinite positions",
         partwise({part({measure("<attributes><divisions>1e-50</divisions></attributes>" +
                                 pitchedNote("C", 4, 1) + pitchedNote("D", 4, 1))})}),
         ScoreReadOutcome::NotFinite},
        {"a huge duration at a tiny division",
         partwise({part({measure("<attributes><divisions>1e-30</divisions></attributes>" +
                                 pitchedNote("C", 4, 2000000000))})}),
         ScoreReadOutcome::NotFinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadScore score;
        score.notes()->addObject(SongBook::initWithID(0, 0, 60, 1, 120, 0, 8));
        EXPECT_FALSE(score.read(c.content));
        EXPECT_EQ(lastOutcome(), c.outcome);
        EXPECT_TRUE(score.fileStillThere());
        EXPECT_EQ(score.size(), 0u);
        // With no note seen, the lowest is 88 and the highest 0. The lowest lies above the
        // highest, so the pair describes an empty range and nothing remains from an earlier score.
        EXPECT_EQ(MusicXMLParser::getInstance()->getMinNote(), 88);
        EXPECT_EQ(MusicXMLParser::getInstance()->getMaxNote(), 0);
    }
}

TEST(MusicXMLFailures, MissingFileAndNullList) {
    pipa::test::TempDir dir;
    stage::Array* notes = stage::Array::create();
    // A path without a file must give false and not throw or crash.
    EXPECT_FALSE(
        MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(dir.file("none.xml"), notes));
    // This score is valid, so the null list is the only reason for the next read to fail. The
    // caller's mistake must not cost the file.
    dir.write("score.xml", partwise({part({measure(pitchedNote("C", 4, 256))})}));
    EXPECT_FALSE(
        MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(dir.file("score.xml"), nullptr));
    EXPECT_TRUE(std::filesystem::exists(dir.file("score.xml")));
    // The array was made by create and belongs to the pool; no frame loop runs here to empty it,
    // so the test does.
    stage::AutoreleasePool::getInstance().drain();
}

// Hostile numbers give a defined result, never undefined arithmetic (the
// sanitizer build checks that): a list of finite, playable records, or, when
// the times would not be finite, a refusal that leaves an empty list.
TEST(MusicXMLFailures, HostileNumbersGiveDefinedResults) {
    // Nearly every case adds this plain note after the odd input, to show that the reader carries
    // on with what follows.
    const std::string c4 = pitchedNote("C", 4, 1);
    const ScoreReadOutcome kRead = ScoreReadOutcome::Read;
    const ScoreReadOutcome kRefused = ScoreReadOutcome::NotFinite;
    struct Case {
        const char* what;
        std::string measureContent;
        ScoreReadOutcome outcome;
        // The count includes the plain note of a second measure that every case gets. With the
        // alter of 2147483647 the odd note is dropped, so one plain note from each measure makes
        // 2; the huge duration keeps its note, so all 4 are there.
        size_t records;  // notes out of range are dropped
        int firstKey;    // of the first record; 0 when not checked
        // A tempo that is zero, negative or not a number leaves the default of 120, while one too
        // large for an int, such as 1e20, is limited to INT_MAX.
        int firstTempo;  // 0 when not checked
    } cases[] = {
        {"duration past the int range",
         pitchedNote("C", 4, 0) +
             "<note><pitch><step>D</step>"
             "<octave>4</octave></pitch><duration>99999999999999999</duration></note>" +
             c4,
         kRead, 4, 60, 120},
        {"negative duration",
         "<note><pitch><step>D</step><octave>4</octave></pitch><duration>-8</duration></note>" + c4,
         kRead, 3, 60, 0},  // the next note starts earlier
        {"divisions of inf", "<attributes><divisions>inf</divisions></attributes>" + c4, kRead, 2,
         60, 0},
        {"divisions past the float range",
         "<attributes><divisions>1e300</divisions></attributes>" + c4, kRead, 2, 60, 0},
        {"negative and zero divisions are ignored",
         "<attributes><divisions>-4</divisions></attributes>" + c4, kRead, 2, 60, 0},
        {"divisions nan", "<attributes><divisions>nan</divisions></attributes>" + c4, kRead, 2, 60,
         0},
        {"tempo 0", "<direction><sound tempo=\"0\"/></direction>" + c4, kRead, 2, 60, 120},
        {"tempo negative", "<direction><sound tempo=\"-60\"/></direction>" + c4, kRead, 2, 60, 120},
        {"tempo 1e20", "<direction><sound tempo=\"1e20\"/></direction>" + c4, kRead, 2, 60,
         INT_MAX},
        {"tempo nan", "<direction><sound tempo=\"nan\"/></direction>" + c4, kRead, 2, 60, 120},
        {"per-minute past the int range",
         "<direction><direction-type><metronome><per-minute>99999999999</per-minute></metronome>"
         "</direction-type></direction>" +
             c4,
         kRead, 2, 60, INT_MAX},
        {"alter of 1e9 reads as 1",
         "<note><pitch><step>C</step><alter>1e9</alter><octave>4</octave></pitch><duration>1</"
         "duration></note>",
         kRead, 2, 61, 0},
        {"alter past the int range",
         "<note><pitch><step>C</step><alter>2147483647</alter><octave>9</octave></"
         "pitch><duration>1</duration></note>" +
             c4,
         kRead, 2, 60, 0},
        {"alter at the int minimum",
         "<note><pitch><step>C</step><alter>-99999999999</alter><octave>4</octave></"
         "pitch><duration>1</duration></note>" +
             c4,
         kRead, 2, 60, 0},
        {"octave letters",
         "<note><pitch><step>A</step><octave>four</octave></pitch><duration>1</duration></note>" +
             c4,
         kRead, 2, 60, 0},
        {"missing step",
         "<note><pitch><octave>4</octave></pitch><duration>1</duration></note>" + c4, kRead, 2, 60,
         0},
        {"missing octave", "<note><pitch><step>C</step></pitch><duration>1</duration></note>" + c4,
         kRead, 2, 60, 0},
        {"step with spaces",
         "<note><pitch><step> C </step><octave>4</octave></pitch><duration>1</duration></note>" +
             c4,
         kRead, 2, 60, 0},
        {"staff past the int range",
         "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</"
         "duration><staff>99999999999</staff></note>",
         kRead, 2, 60, 0},
        {"missing attributes",
         "<note><grace/><pitch><step>C</step><octave>4</octave></pitch><notations><tied/></"
         "notations></note>" +
             c4,
         kRead, 3, 60, 0},
        {"backup and forward past the int range",
         c4 +
             "<backup><duration>-99999999999</duration></backup><forward><duration>99999999999</"
             "duration></forward>" +
             c4,
         kRead, 3, 60, 0},
        {"fifths past the int range",
         "<attributes><key><fifths>1e99</fifths><mode>x</mode></key></attributes>" + c4, kRead, 2,
         60, 0},
        {"a forward past the float range",
         "<attributes><divisions>1e-30</divisions></attributes>"
         "<forward><duration>2000000000</duration></forward>" +
             c4,
         kRefused, 0, 0, 0},
        {"a negative duration past the float range",
         "<attributes><divisions>1e-30</divisions></attributes>"
         "<note><pitch><step>D</step><octave>4</octave></pitch><duration>-2000000000</duration>"
         "</note>" +
             c4,
         kRefused, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadScore score;
        // The marker must be gone in every case: a read replaces the list, and a refusal empties
        // it.
        score.notes()->addObject(SongBook::initWithID(0, 0, 60, 1, 120, 0, 8));
        // The second measure follows the odd one, so a position spoiled in the first would carry
        // over into its note and show in the finite checks below.
        const bool read = score.read(partwise({part({measure(c.measureContent), measure(c4)})}));
        EXPECT_EQ(lastOutcome(), c.outcome);
        EXPECT_EQ(read, c.outcome == kRead);
        EXPECT_TRUE(score.fileStillThere());
        // The size has to be right before the records are indexed, so a mismatch ends the test
        // here.
        ASSERT_EQ(score.size(), c.records);
        for (size_t i = 0; i < score.size(); ++i) {
            // A kept record has either key -1 or a key from 45 to 86; a pitch outside that must
            // have been dropped and not bent into range.
            EXPECT_TRUE(score[i].key == -1 || (score[i].key >= 45 && score[i].key <= 86));
            EXPECT_TRUE(std::isfinite(score[i].startTime) && std::isfinite(score[i].endTime));
            EXPECT_TRUE(std::isfinite(score[i].position) && std::isfinite(score[i].duration));
        }
        // The refused cases have no first record. Their 0 in both columns keeps score[0] from
        // being read on an empty list.
        if (c.firstKey != 0) {
            EXPECT_EQ(score[0].key, c.firstKey);
        }
        if (c.firstTempo != 0) {
            EXPECT_EQ(score[0].tempo, c.firstTempo);
        }
    }
}

// A 50 MB score reads completely.
TEST(MusicXMLFailures, AScoreJustUnderTheSizeLimitReadsWhole) {
    // Four notes of duration 1 fill a bar once the divisions are 1, as set by the leading measure,
    // which holds no notes.
    const std::string bar = measure(pitchedNote("C", 4, 1) + pitchedNote("E", 4, 1) +
                                    pitchedNote("G", 4, 1) + pitchedNote("C", 5, 1));
    std::string text = "<score-partwise><part id=\"P\">" + measure(divisions(1));
    // The 200 bytes leave room for the opening tags, the leading measure and the closing tags. The
    // division rounds down, so the text stays under the limit by at most about one more bar.
    size_t bars = (kMaxScoreBytes - 200) / bar.size();
    text.reserve(bars * bar.size() + 100);
    for (size_t i = 0; i < bars; ++i) text += bar;
    text += "</part></score-partwise>";
    // These two checks guard the test itself: the text must be close to the limit, or reading it
    // proves little, and must not exceed it.
    ASSERT_GE(text.size(), kMaxScoreBytes - 2 * bar.size());
    ASSERT_LE(text.size(), kMaxScoreBytes);
    ReadScore score;
    ASSERT_TRUE(score.read(text));
    // Four records per bar with none missing shows that the reader did not stop part of the way.
    ASSERT_EQ(score.size(), bars * 4);
    const SongBook& last = score[score.size() - 1];
    // The last note of each bar is C5, twelve semitones above C4 at 60.
    EXPECT_EQ(last.key, 72);
    // Ids count from 0 across the whole score: 1,000 bars would give 4,000 records, with 3999 as
    // the last id and a start at 1999.5 s.
    EXPECT_EQ(last.noteId, static_cast<int>(bars * 4 - 1));
    // Quarter notes at 120, 0.5 s each; float sums of halves are exact here.
    EXPECT_FLOAT_EQ(last.startTime, (bars * 4 - 1) * 0.5f);
}

}  // namespace
