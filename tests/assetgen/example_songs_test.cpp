// The example songs of the content server: their scores read with the
// techniques they teach, their committed page pictures are exactly what the
// asset generator draws from them today, and the song library names only
// scores and pages that are there.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"
#include "tests/support/temp_dir.h"

using namespace pipa::test;

namespace {

// The macro is a string literal joined to the path at compile time. The trailing slash matters,
// since the tests append names directly.
const std::string kServer = PIPA_SOURCE_DIR "/examples/server/";

// The ids are kept as text because they are pasted into file names; the test turns the number in
// the reply into text to compare it.
struct Song {
    const char* id;    // song and attachment id
    const char* puId;  // its score pages
    const char* name;
};
const Song kSongs[] = {
    {"101", "2001", "茉莉花"},
    {"102", "2002", "小白菜"},
    {"103", "2003", "紫竹调"},
};

// A newline at the end of the text adds no empty last line: "a\nb\n" gives two lines, and an empty
// text gives none. Empty lines in the middle are kept.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The generator's stdout (one path written a line), or empty when it failed.
std::vector<std::string> runAssetgen(const std::string& mode, const std::string& input,
                                     const std::string& output) {
    // The single quotes keep paths with spaces whole. An empty input drops its argument altogether
    // instead of passing an empty one, so the banner mode gets only the mode and the output path.
    std::string command = std::string("'") + PIPA_BINARY_DIR + "/bin/pipa_assetgen' " + mode +
                          (input.empty() ? "" : " '" + input + "'") + " '" + output + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string out;
    char buffer[4096];
    // Reads until the generator closes its end, so it can write everything before pclose waits for
    // it. Appending exactly n bytes keeps a short last chunk free of leftovers from the one
    // before.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = ::pclose(pipe);
    // A generator killed by a signal has no exit code, so that is asked first. Whatever it printed
    // before failing is dropped, and callers notice the failure by the number of paths.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return linesOf(out);
}

std::vector<std::string> drawPages(const std::string& score, const std::string& prefix) {
    return runAssetgen("--score-pages", score, prefix);
}

// Width and height from a PNG's header chunk, or 0 x 0.
std::pair<int, int> pngSize(const std::string& png) {
    // 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type and 4 each for width
    // and height. The length is tested first so that the later reads stay inside the text. The
    // comparison starts at 1 because the signature's first byte is not a letter.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG stores numbers with the highest byte first: the bytes 0, 0, 2, 208 give 2 * 256 + 208 =
    // 720. Without the unsigned cast, 208 could be read as a negative number.
    auto be32 = [&](size_t at) {
        int v = 0;
        for (size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// Ties three things together for each song: what the generator draws now, the picture names listed
// in the page reply, and the committed picture files. Fresh drawings go to a temporary directory,
// so the committed ones are not overwritten.
TEST(ExampleSongs, CommittedPagesAreWhatTheGeneratorDraws) {
    for (const Song& song : kSongs) {
        SCOPED_TRACE(song.name);
        TempDir dir;
        std::vector<std::string> pages =
            drawPages(kServer + "attachments/" + song.id + ".xml", dir.file("song"));
        // A failed generator gives an empty list. Without this check the loop below would run zero
        // times and compare no picture.
        ASSERT_GE(pages.size(), 1u);
        ASSERT_LE(pages.size(), 3u);

        rapidjson::Document reply;
        reply.Parse(readFile(kServer + "pu/" + song.puId + ".json").c_str());
        ASSERT_TRUE(reply.IsObject());
        EXPECT_EQ(reply["errorCode"].GetInt(), 0);
        const rapidjson::Value& pu = reply["pu"];
        EXPECT_EQ(std::to_string(pu["id"].GetInt()), song.puId);
        EXPECT_STREQ(pu["name"].GetString(), song.name);
        const rapidjson::Value& imgs = pu["imgs"];
        // Equal sizes are required before the loop, which uses one index for both lists.
        ASSERT_EQ(imgs.Size(), pages.size());

        for (size_t i = 0; i < pages.size(); ++i) {
            std::string committedName =
                std::string("song") + song.id + "_page" + std::to_string(i + 1) + ".png";
            // Pages are numbered from 1 while the list starts at 0, so pages[0] is song_page1.png.
            EXPECT_EQ(pages[i], dir.file("song_page" + std::to_string(i + 1) + ".png"));
            // The "{base}" marker is compared as plain text; the committed reply has to contain it
            // unreplaced.
            EXPECT_EQ(imgs[static_cast<rapidjson::SizeType>(i)].GetString(),
                      "{base}/pictures/" + committedName);
            std::string drawn = readFile(pages[i]);
            EXPECT_EQ(pngSize(drawn), std::make_pair(720, 1000));
            // Byte for byte: a change to the drawing or the score must come
            // with newly drawn pictures (examples/server/README.md says how;
            // the text comes from the system's fonts).
            EXPECT_TRUE(drawn == readFile(kServer + "pictures/" + committedName))
                << committedName << " differs from a fresh drawing of " << song.id << ".xml";
        }
    }
}

TEST(ExampleSongs, TheCommittedAdPictureIsWhatTheGeneratorDraws) {
    TempDir dir;
    ASSERT_EQ(runAssetgen("--ad-banner", "", dir.file("ad.png")).size(), 1u);
    const std::string drawn = readFile(dir.file("ad.png"));
    EXPECT_EQ(pngSize(drawn), std::make_pair(480, 240));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both pictures' bytes, as
    // EXPECT_EQ would.
    EXPECT_TRUE(drawn == readFile(kServer + "pictures/ad_home.png"));
}

// The fields stay zero when a score cannot be read, which is why the test first asks for more than
// zero records.
struct Features {
    size_t records = 0;
    int minKey = 0, maxKey = 0;
    float seconds = 0;
    int wheels = 0, graces = 0, tiePairs = 0, chords = 0;
};

// Reads one score with the shared parser and walks its records once, comparing each with the one
// just before it. A text the parser does not accept yields the zero-filled result.
Features featuresOf(const std::string& path) {
    std::string text = readFile(path);
    stage::Array* notes = stage::Array::create();
    // This count keeps the array alive while it is filled and walked. It is given back after the
    // walk, and the drain that follows clears autoreleased objects before the next song is read.
    notes->retain();
    MusicXMLParser* parser = MusicXMLParser::getInstance();
    Features f;
    if (parser->readScoreBytes(std::vector<uint8_t>(text.begin(), text.end()), notes) ==
        ScoreReadOutcome::Read) {
        f.records = notes->count();
        // The key range is asked of the parser, not of the records, so it has to be taken before
        // the parser reads another score.
        f.minKey = parser->getMinNote();
        f.maxKey = parser->getMaxNote();
        const SongBook* previous = nullptr;
        for (stage::Ref* object : *notes) {
            const auto* r = static_cast<const SongBook*>(object);
            // The largest end time is kept instead of the last one, because a long note may
            // outlast a record that comes after it.
            f.seconds = std::max(f.seconds, r->endTime);
            f.wheels += r->technique == "WheelFinger";
            f.graces += r->grace;
            // A chord member shares its first note's place in the measure.
            if (previous != nullptr && !r->grace && !previous->grace && r->key > 0 &&
                previous->key > 0 && r->position == previous->position) {
                // Counts members beyond the first: a chord of three notes adds 2. Grace notes and
                // records without a positive key are left out on both sides of the comparison.
                ++f.chords;
            }
            // Both halves must be neighbours with the same key. A note held over three records
            // counts as two pairs when the middle one both ends and starts a tie.
            if (previous != nullptr && previous->tieStart && r->tieStop && r->key == previous->key)
                ++f.tiePairs;
            // Updated for grace notes too, so a grace note between two notes stops them from being
            // compared with each other.
            previous = r;
        }
    }
    notes->release();
    stage::AutoreleasePool::getInstance().drain();
    return f;
}

TEST(ExampleSongs, ReadWithEveryTechniqueTheyTeachInPracticeRange) {
    for (const Song& song : kSongs) {
        SCOPED_TRACE(song.name);
        Features f = featuresOf(kServer + "attachments/" + song.id + ".xml");
        // An unread score would have a highest key and a length of 0, which pass the upper limits
        // below, so it is stopped here with a clearer failure.
        ASSERT_GT(f.records, 0u);
        // Practice is offered only for scores within these keys.
        EXPECT_GE(f.minKey, 57);
        EXPECT_LE(f.maxKey, 81);
        EXPECT_GE(f.seconds, 15);
        EXPECT_LE(f.seconds, 40);
        EXPECT_GE(f.wheels, 1);
        EXPECT_GE(f.graces, 1);
        EXPECT_GE(f.tiePairs, 1);
        EXPECT_GE(f.chords, 1);
    }
}

// Follows each row of the tab-separated library to the files it names, then compares the song ids
// and their order with a fixed list.
TEST(ExampleSongs, LibraryNamesScoresAndPagesThatExist) {
    std::vector<std::string> lines = linesOf(readFile(kServer + "library.tsv"));
    // One heading line and at least one song; the heading is read by index right after this.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 1), "#");
    std::vector<std::string> songIds;
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::vector<std::string> fields;
        std::istringstream in(lines[i]);
        // Splitting this way drops an empty field at the end of a row, so a row whose sixth field
        // is empty counts five and fails the check below.
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 6u);
        songIds.push_back(fields[0]);
        // The attachment is found through the second field, not the song's own id in the first, so
        // the two may differ.
        EXPECT_FALSE(readFile(kServer + "attachments/" + fields[1] + ".xml").empty());
        rapidjson::Document reply;
        reply.Parse(readFile(kServer + "pu/" + fields[2] + ".json").c_str());
        ASSERT_TRUE(reply.IsObject());
        EXPECT_EQ(reply["pu"]["name"].GetString(), fields[3]);
        EXPECT_TRUE(fields[4] == "0" || fields[4] == "1");
    }
    // Order and number count as well: a song added to, removed from or moved in the library needs
    // the same change here.
    EXPECT_EQ(songIds, (std::vector<std::string>{"101", "102", "103", "12"}));
}

}  // namespace
