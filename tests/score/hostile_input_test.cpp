// Inputs built to make the reader slow or greedy: each reads, or is refused
// with its outcome, and a file too big for a phone is never read into memory.
// (How long they take is measured by bench/hostile_score_bench.cpp.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "stage/autorelease_pool.h"
#include "tests/score/score_test_support.h"
#include "tests/support/named_pipe.h"

using namespace pipa::test;

namespace {

// The parser keeps only the outcome of its latest read, so this must be asked before the next one.
ScoreReadOutcome lastOutcome() {
    return MusicXMLParser::getInstance()->getLastOutcome();
}

// The attributes are pasted straight after "<note", so the text must be empty or begin with a
// space, as withAttributes writes it.
std::string oneNote(const std::string& attributes = "") {
    return "<note" + attributes +
           "><pitch><step>C</step><octave>5</octave></pitch>"
           "<duration>1</duration></note>";
}

// The names a0, a1 and so on differ because XML forbids the same attribute twice in an element; a
// repeated name could be refused for that reason and not for the number.
std::string withAttributes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
    return text;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    // Reserving the full size first avoids repeated copying as the text grows; the longest case
    // here is 200000 pieces of 7 characters.
    text.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The rows with 100 and 101 attributes stand on either side of the limit, and the row with a
// quoted '>' checks that such a sign does not end the tag and cut the count short. In the last row
// each note advances 1 and the backup returns 2, so from 5000 the notes start at 5000, 4999 and so
// on down to 3001, the reverse of the order the records need.
TEST(HostileScores, EachReadsOrIsRefusedWithItsOutcome) {
    const std::string head = divisions(1);
    struct Case {
        const char* what;
        std::string content;
        ScoreReadOutcome outcome;
    } cases[] = {
        {"many references that never end",
         partwise(
             {part({measure(head + oneNote() + "<direction><direction-type><words>" +
                            repeated("&#", 100000) + "</words></direction-type></direction>")})}),
         ScoreReadOutcome::Read},
        {"many references sharing one end",
         partwise(
             {part({measure(head + oneNote() + "<direction><direction-type><words>" +
                            repeated("&#", 50000) + "1;</words></direction-type></direction>")})}),
         ScoreReadOutcome::Read},
        {"many references that never end, in a text the reader reads",
         partwise({part({measure(head + oneNote() + "<direction><direction-type><other-direction>" +
                                 repeated("&#", 100000) +
                                 "</other-direction></direction-type></direction>" + oneNote())})}),
         ScoreReadOutcome::Read},
        {"as many attributes as an element may have",
         partwise({part({measure(head + oneNote(withAttributes(100)))})}), ScoreReadOutcome::Read},
        {"one attribute more", partwise({part({measure(head + oneNote(withAttributes(101)))})}),
         ScoreReadOutcome::NotLoaded},
        {"thousands of attributes, one quoted value holding '>' and '='",
         partwise({part({measure(head + oneNote(" t=\"a>b=c\"" + withAttributes(30000)))})}),
         ScoreReadOutcome::NotLoaded},
        {"'=' in text and comments is no attribute",
         partwise({part({measure(head + "<!--" + repeated("x=1 ", 500) + "-->" + oneNote() +
                                 "<direction><direction-type><words>" + repeated("a=b ", 500) +
                                 "</words></direction-type></direction>")})}),
         ScoreReadOutcome::Read},
        {"many comments and no instruction, an attribute after them",
         partwise({part({measure(head + repeated("<!---->", 200000) + oneNote(" a=\"1\""))})}),
         ScoreReadOutcome::Read},
        {"many unknown declarations with '=', no comment or instruction after them",
         partwise({part({measure(head + repeated("<!x a=1>", 100000) + oneNote())})}),
         ScoreReadOutcome::Read},
        {"start times that descend through one measure",
         partwise({part(
             {measure(head + "<forward><duration>5000</duration></forward>" +
                      repeated(oneNote() + "<backup><duration>2</duration></backup>", 2000))})}),
         ScoreReadOutcome::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadScore score;
        score.read(c.content);
        // Only the outcome is compared; what the records hold is left to other tests.
        EXPECT_EQ(lastOutcome(), c.outcome);
    }
}

TEST(HostileScores, AnAmpersandThatStartsNoReferenceReadsAsItself) {
    for (const std::string& text : {std::string("&#"), std::string("a&#b"), std::string("&#&#12;"),
                                    std::string("&#x&#65;"), std::string("&#1a;")}) {
        SCOPED_TRACE(text);
        ReadScore score;
        ASSERT_TRUE(score.read(partwise(
            {part({measure(divisions(1) + "<direction><direction-type><other-direction>" + text +
                           "</other-direction></direction-type></direction>" + oneNote())})})));
        // The expected text starts as the input, and only complete references are replaced, by the
        // character they number. So "&#&#12;" becomes "&#" and a form feed, and "&#x&#65;" becomes
        // "&#xA", while "&#1a;" stays, as 1a is no decimal number.
        std::string expected = text;
        // The loop ends because the replacement contains no reference; 5 is the length of "&#12;",
        // and of "&#65;" below.
        for (size_t at; (at = expected.find("&#12;")) != std::string::npos;)
            expected.replace(at, 5, "\x0c");
        for (size_t at; (at = expected.find("&#65;")) != std::string::npos;)
            expected.replace(at, 5, "A");
        // The text of other-direction arrives as the technique of the note that follows it.
        EXPECT_EQ(score[0].technique, expected);
    }
}

TEST(HostileScores, AFileOverTheLimitIsRefusedUnreadAndDeleted) {
    ReadScore score;
    const std::string path = score.dir().file("huge.xml");
    {
        // A valid score padded with white space past the limit.
        std::ofstream out(path, std::ios::binary);
        // The padding brings the file to one byte over the limit. White space after the root
        // element is legal XML, so size is the only reason to refuse it. The inner block closes
        // the stream, so the whole file is on disk before the read.
        const std::string text = partwise({part({measure(divisions(1) + oneNote())})});
        out << text << std::string(kMaxScoreBytes + 1 - text.size(), ' ');
    }
    stage::Array* notes = stage::Array::create();
    EXPECT_FALSE(MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(path, notes));
    EXPECT_EQ(lastOutcome(), ScoreReadOutcome::TooLarge);
    EXPECT_TRUE(notes->empty());
    EXPECT_FALSE(std::ifstream(path).good()) << "fetched again rather than kept";

    // Bytes already in memory meet the same limit, without a file to delete.
    std::vector<uint8_t> bytes(kMaxScoreBytes + 1, ' ');
    EXPECT_EQ(MusicXMLParser::getInstance()->readScoreBytes(bytes, notes),
              ScoreReadOutcome::TooLarge);
    std::string exact = partwise({part({measure(divisions(1) + oneNote())})});
    // The limit is inclusive: with kMaxScoreBytes bytes the score still reads.
    exact.resize(kMaxScoreBytes, ' ');
    EXPECT_EQ(MusicXMLParser::getInstance()->readScoreBytes(
                  std::vector<uint8_t>(exact.begin(), exact.end()), notes),
              ScoreReadOutcome::Read)
        << "a score of exactly the limit is read";
}

TEST(HostileScores, TheSizeLimitIsASetting) {
    MusicXMLParser* parser = MusicXMLParser::getInstance();
    ASSERT_EQ(parser->getMaxScoreBytes(), kMaxScoreBytes);
    const std::string text = partwise({part({measure(divisions(1) + oneNote())})});
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    stage::Array* notes = stage::Array::create();
    // One byte under the text's size refuses it, and exactly its size reads it.
    for (size_t limit : {text.size() - 1, text.size()}) {
        parser->setMaxScoreBytes(limit);
        EXPECT_EQ(parser->readScoreBytes(bytes, notes),
                  limit < text.size() ? ScoreReadOutcome::TooLarge : ScoreReadOutcome::Read)
            << limit;
    }
    // The parser is shared by all tests in the process, so a limit left this small would make
    // later scores come out as TooLarge. The checks in the loop are EXPECT, which lets a failure
    // still reach this line.
    parser->setMaxScoreBytes(kMaxScoreBytes);
    stage::AutoreleasePool::getInstance().drain();
}

TEST(HostileScores, AFileLargerThanThirtyTwoBitsCanCountIsRefusedUnread) {
    ReadScore score;
    const std::string path = score.dir().file("sparse.xml");
    // resize_file needs an existing file, so an empty one is made first.
    std::ofstream(path).close();
    std::error_code error;
    // 5 << 30 is 5368709120, above the 4294967296 values of 32 bits; cut to 32 bits it would look
    // like 1073741824, so the size has to be held in a wider type.
    std::filesystem::resize_file(path, uintmax_t{5} << 30, error);  // a hole: no disk used
    ASSERT_FALSE(error) << error.message();
    stage::Array* notes = stage::Array::create();
    EXPECT_FALSE(MusicXMLParser::getInstance()->getNotesFromMusicXMLAtPath(path, notes));
    EXPECT_EQ(lastOutcome(), ScoreReadOutcome::TooLarge);
}

// A pipe would wait for a writer for ever and a device may never end: what is
// not a regular file is refused unread, by every way in, and stays where it is.
TEST(HostileScores, WhatIsNoRegularFileIsRefusedUnreadAndKept) {
    TempDir dir;
    NamedPipe pipe(dir, "pipe.xml");
    ASSERT_TRUE(pipe.made());
    // A link stands in for the device, so the check has to look at what the path leads to, not at
    // the link itself.
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zero.xml").c_str()), 0);
    std::filesystem::create_directory(dir.file("folder.xml"));
    MusicXMLParser* reader = MusicXMLParser::getInstance();
    for (const char* name : {"pipe.xml", "zero.xml", "folder.xml"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        stage::Array* notes = stage::Array::create();
        // One record is put in beforehand: if the count is still 1 after both calls, a refused
        // read has neither added to the caller's list nor cleared it.
        notes->addObject(SongBook::initWithID(0, 0, 60, 1, 120, 0, 8));
        EXPECT_EQ(reader->readScoreFile(path, notes), ScoreReadOutcome::NotAFile);
        EXPECT_FALSE(reader->getNotesFromMusicXMLAtPath(path, notes));
        EXPECT_EQ(lastOutcome(), ScoreReadOutcome::NotAFile);
        EXPECT_EQ(notes->count(), 1u);
        EXPECT_FALSE(reader->isXMLAvailableAtPath(path));
        struct stat info {};
        // lstat looks at the link itself, where stat would follow it to the device and miss a
        // deleted link's own state. Unlike a file that is too large, these entries must survive
        // getNotesFromMusicXMLAtPath.
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << "deleted";
    }
    stage::AutoreleasePool::getInstance().drain();
}

}  // namespace
