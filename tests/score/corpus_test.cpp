/*
 * Reads real scores from the folder PIPA_CORPUS_DIR and checks the records that come out: first
 * all files for general rules, then single files for ties, encoding, tempo and key. Each read goes
 * through a ReadScore, which is given the path of the original and reads a copy. The parser is one
 * shared instance, and its outcome and note range describe the latest read, so they are asked for
 * before another score is read. Counts and file names are exact, so a change to the corpus means a
 * change here.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <filesystem>

#include "core/score/score_text.h"
#include "stage/file_utils.h"
#include "tests/score/score_test_support.h"

using namespace pipa::test;

namespace {

// The match is case-sensitive and looks only at the last extension, so "a.XML" is passed over and
// does not enter the file counts.
bool isScoreFile(const std::filesystem::path& path) {
    return path.extension() == ".xml" || path.extension() == ".musicxml";
}

// Every real score reads into a sorted list of sound records.
TEST(MusicXMLCorpus, EveryScoreReads) {
    PIPA_SKIP_WITHOUT_CORPUS();
    size_t files = 0;
    // Failures are collected by name instead of stopping the loop, so one run lists every score
    // that did not read.
    std::vector<std::string> unread;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PIPA_CORPUS_DIR)) {
        if (!isScoreFile(entry.path()))
            continue;
        ++files;
        ReadScore score;
        if (!score.readCopyOf(entry.path().string())) {
            unread.push_back(entry.path().filename().string());
            continue;
        }
        for (size_t i = 0; i < score.size(); ++i) {
            const SongBook& record = score[i];
            // Keys run from A2 (45) to D6 (86); -1 is the one value allowed outside that range.
            ASSERT_TRUE(record.key == -1 || (record.key >= 45 && record.key <= 86)) << entry.path();
            ASSERT_TRUE(std::isfinite(record.startTime) && std::isfinite(record.endTime));
            if (i > 0) {
                // Equal start times are allowed, as notes of a chord or of several parts begin
                // together.
                ASSERT_LE(score[i - 1].startTime, record.startTime) << entry.path();
            }
        }
    }
    EXPECT_EQ(files, 399u);
    // Every pitch of this one is above D6: no record, and the file stays.
    EXPECT_EQ(unread, std::vector<std::string>{"99a-Sibelius5-IgnoreBeaming.xml"});
}

std::string corpusFile(const std::string& name) {
    return std::string(PIPA_CORPUS_DIR) + "/" + name;
}

TEST(MusicXMLCorpus, ScoreWithoutPlayableNotesIsKept) {
    PIPA_SKIP_WITHOUT_CORPUS();
    ReadScore score;
    EXPECT_FALSE(score.readCopyOf(corpusFile("testsuite/99a-Sibelius5-IgnoreBeaming.xml")));
    EXPECT_EQ(MusicXMLParser::getInstance()->getLastOutcome(), ScoreReadOutcome::NoRecords);
    EXPECT_EQ(score.size(), 0u);
    // With no note in range the minimum lies above the maximum, so the two must not be taken as a
    // range before a score has given records.
    EXPECT_EQ(MusicXMLParser::getInstance()->getMinNote(), 88);
    EXPECT_EQ(MusicXMLParser::getInstance()->getMaxNote(), 0);
    EXPECT_TRUE(score.fileStillThere());
}

TEST(MusicXMLCorpus, TiesAtDivisions256) {
    PIPA_SKIP_WITHOUT_CORPUS();
    ReadScore score;
    ASSERT_TRUE(score.readCopyOf(corpusFile("w3c/basic_ties.musicxml")));
    ASSERT_EQ(score.size(), 6u);
    // Tied notes stay separate records. Record 1 ties to 2, and 3, 4 and 5 form a chain, whose
    // middle record has both flags set.
    const int keys[] = {72, 76, 76, 72, 72, 72};
    const float starts[] = {0, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f};
    const bool tieStarts[] = {false, true, false, true, true, false};
    const bool tieStops[] = {false, false, true, false, true, true};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(score[i].key, keys[i]) << i;
        EXPECT_FLOAT_EQ(score[i].startTime, starts[i]) << i;
        EXPECT_EQ(score[i].tieStart, tieStarts[i]) << i;
        EXPECT_EQ(score[i].tieStop, tieStops[i]) << i;
        EXPECT_EQ(score[i].tempo, 120);
    }
    // The last record lasts from 3.0 to 4.0 s: two quarters at 120, each 0.5 s.
    EXPECT_FLOAT_EQ(score[5].endTime, 4.0f);
}

TEST(MusicXMLCorpus, Utf16WithByteOrderMarkReads) {
    PIPA_SKIP_WITHOUT_CORPUS();
    ReadScore score;
    ASSERT_TRUE(
        score.readCopyOf(corpusFile("osmd/test_UTF16LEBOM_decoding_nested_tuplet.musicxml")));
    // The loop below indexes the first five records, so a shorter list must end the test here.
    ASSERT_GE(score.size(), 5u);
    const int keys[] = {72, 71, 69, 67, 65};
    // Divisions 24: a quarter (24) is 8 units, 0.5 s; an eighth (8) is 1/6 s.
    const float starts[] = {0, 0.5f, 1.0f, 1.0f + 1.0f / 6, 1.0f + 2.0f / 6};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(score[i].key, keys[i]) << i;
        EXPECT_NEAR(score[i].startTime, starts[i], 1e-5) << i;
    }
}

TEST(MusicXMLCorpus, ProcessingInstructionInsideElementsIsSkipped) {
    PIPA_SKIP_WITHOUT_CORPUS();
    ReadScore score;
    ASSERT_TRUE(score.readCopyOf(corpusFile("osmd/test_slide_glissando.musicxml")));
    EXPECT_EQ(score.size(), 272u);  // 408 notes, 136 of them below A2
    EXPECT_EQ(score[0].tempo, 78);  // from the metronome mark
    // 45 is the lowest key the reader keeps, which agrees with the notes below A2 being left out
    // of the count.
    EXPECT_EQ(MusicXMLParser::getInstance()->getMinNote(), 45);
}

// A dotted quarter is 1.5 quarters, so 100 of them a minute make 150 quarters a minute, and one
// quarter lasts 60 / 150 = 0.4 s.
TEST(MusicXMLCorpus, ADottedQuarterMetronomeMarkIsReadInQuarters) {
    PIPA_SKIP_WITHOUT_CORPUS();
    ReadScore score;
    ASSERT_TRUE(score.readCopyOf(corpusFile("testsuite/31c-MetronomeMarks.xml")));
    ASSERT_GE(score.size(), 2u);
    // Dotted quarter = 100 in the first measure, without a sound's tempo.
    for (size_t i = 0; i < score.size(); ++i) EXPECT_EQ(score[i].tempo, 150) << i;
    EXPECT_FLOAT_EQ(score[1].startTime, 0.4f);  // a quarter at 150
}

// The key of the first part's first measure, as written: false when it has
// none with fifths.
bool firstMeasureKey(const std::string& path, int& fifths, std::string& mode, bool& modeWritten) {
    // Looks the key up directly in the XML, not through MusicXMLParser, so the test has a value of
    // its own to compare with. The out parameters are set only when the result is true.
    std::vector<uint8_t> bytes;
    std::string problem;
    tinyxml2::XMLDocument document;
    if (!stage::FileUtils::getInstance().getDataFromFile(path, bytes) ||
        !prepareScoreText(bytes, problem) ||
        document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
            tinyxml2::XML_SUCCESS)
        return false;
    // The handle carries a null through the chain, so a missing element at any step gives a null
    // key and not a crash. Only the first attributes element of the first measure is looked at.
    const tinyxml2::XMLElement* key = tinyxml2::XMLConstHandle(document.RootElement())
                                          .FirstChildElement("part")
                                          .FirstChildElement("measure")
                                          .FirstChildElement("attributes")
                                          .FirstChildElement("key")
                                          .ToElement();
    const tinyxml2::XMLElement* fifthsElement =
        key != nullptr ? key->FirstChildElement("fifths") : nullptr;
    if (fifthsElement == nullptr)
        return false;
    fifths = fifthsElement->IntText();
    const tinyxml2::XMLElement* modeElement = key->FirstChildElement("mode");
    modeWritten = modeElement != nullptr;
    // An empty mode element counts as written, yet still gives "major".
    mode = modeWritten && modeElement->GetText() != nullptr ? modeElement->GetText() : "major";
    return true;
}

// A score keyed in its first measure gives every record that key, whether or
// not it writes the key's mode (then major).
TEST(MusicXMLCorpus, TheFirstMeasuresKeyIsEveryRecordsKey) {
    PIPA_SKIP_WITHOUT_CORPUS();
    size_t keyed = 0;
    size_t withoutMode = 0;
    size_t withoutModeNotInD = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PIPA_CORPUS_DIR)) {
        int fifths = 0;
        std::string mode;
        bool modeWritten = false;
        if (!isScoreFile(entry.path()) ||
            !firstMeasureKey(entry.path().string(), fifths, mode, modeWritten))
            continue;
        SCOPED_TRACE(entry.path().string());
        ReadScore score;
        // A score that gives no records is left out before the counting, so keyed covers only
        // scores that were compared.
        if (!score.readCopyOf(entry.path().string()))
            continue;
        ++keyed;
        withoutMode += modeWritten ? 0 : 1;
        // Two fifths are D major. Of the 167 scores without a mode, 162 have another key, so a
        // reader that always answered D major would fail here.
        withoutModeNotInD += !modeWritten && fifths != 2 ? 1 : 0;
        for (size_t i = 0; i < score.size(); ++i) {
            // Every record is compared with the first measure's key, including records from
            // measures after a key change.
            ASSERT_EQ(score[i].fifths, fifths) << i;
            ASSERT_EQ(score[i].mode, mode) << i;
        }
    }
    EXPECT_EQ(keyed, 359u);
    EXPECT_EQ(withoutMode, 167u);
    EXPECT_EQ(withoutModeNotInD, 162u);
}

}  // namespace
