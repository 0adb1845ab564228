// `pipa listen`, run as a user runs it, on recordings made by formula and on
// one of our example songs played by them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/listen/synthetic_plucks.h"
#include "tests/support/named_pipe.h"
#include "tests/support/tool_run.h"
#include "tools/wav_reader.h"

using namespace pipa::test;
using pipa::listen::testing::Pluck;
using pipa::listen::testing::synthesise;

namespace {

// PIPA_SOURCE_DIR is joined to the path as adjacent string literals, so the build must define it
// as a quoted string.
const std::string kSong = PIPA_SOURCE_DIR "/examples/scores/d_major_melody.musicxml";

// The names come back in the order they were printed, so comparing the result with a list checks
// the order of the fields as well as their presence. The document must be a JSON object.
std::vector<std::string> names(const rapidjson::Document& doc) {
    std::vector<std::string> got;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) got.push_back(m->name.GetString());
    return got;
}

TEST(ListenTool, PrintsTheNotesHeardAsJsonLines) {
    TempDir dir;
    std::vector<Pluck> plucks = {{0.3, 57}, {0.8, 64}, {1.3, 69}};
    // Six strokes on one key, a twelfth of a second apart: the last falls at 1.8 + 5/12, about
    // 2.22 s, well inside the 2.8 s recording.
    for (int s = 0; s < 6; ++s) plucks.push_back({1.8 + s / 12.0, 62, 0.25});
    ASSERT_TRUE(pipa::tools::writeWav(dir.file("played.wav"), synthesise(plucks, 2.8), 44100));
    const ToolRun run = runPipa(dir, {"listen", dir.file("played.wav")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<rapidjson::Document> records = parseLines(run.out);
    // Nine plucks give five records: three single notes, the six strokes joined into one tremolo,
    // and a closing summary with fields of its own, which the loop below leaves out.
    ASSERT_EQ(records.size(), 5u) << run.out;
    const std::vector<std::string> fields = {"onset", "key", "cents", "strength", "tremolo", "strokes"};
    const int keys[] = {57, 64, 69, 62};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(names(records[i]), fields);
        EXPECT_EQ(records[i]["key"].GetInt(), keys[i]);
        EXPECT_NEAR(records[i]["onset"].GetDouble(), i < 3 ? plucks[i].onset : 1.8, 0.01);
    }
    EXPECT_FALSE(records[0]["tremolo"].GetBool());
    EXPECT_TRUE(records[3]["tremolo"].GetBool());
    EXPECT_EQ(records[3]["strokes"].GetInt(), 6);
    EXPECT_EQ(records[4]["notes"].GetInt(), 4);
}

// The example song as a learner plays it: its notes at their times, the
// wheel-finger note as a tremolo, the closing chord strummed.
std::vector<Pluck> playSong(const TempDir& dir, int changedNote, int shift) {
    const ToolRun notes = runPipa(dir, {"notes", kSong});
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot return from a function that has a
    // value to give back. Callers therefore check the size of the result.
    EXPECT_EQ(notes.status, 0) << notes.err;
    std::vector<Pluck> plucks;
    int index = 0;
    // No start equals -1, so the first note never reaches plucks.back() on an empty list.
    double lastStart = -1;
    for (const rapidjson::Document& record : parseLines(notes.out)) {
        // Rests and tied continuations are not struck.
        if (!record.HasMember("key") || record["key"].GetInt() < 0 || record["tieStop"].GetBool())
            continue;
        const double start = 0.5 + record["startTime"].GetDouble();
        // The index counts struck notes only, from 0: 2 changes the third, and -1 changes none.
        const int key = record["key"].GetInt() + (index == changedNote ? shift : 0);
        ++index;
        if (record["technique"].GetString() == std::string("WheelFinger")) {
            const double end = 0.5 + record["endTime"].GetDouble();
            // Stopping 0.05 s early keeps a stroke off the note's very end: a one-second note from
            // 0.5 gets twelve, the last near 1.42.
            for (double t = start; t < end - 0.05; t += 1 / 12.0) plucks.push_back({t, key, 0.25});
        } else {
            // Notes sharing a start are spread 20 ms apart, each after the one before: 2.0, 2.02,
            // 2.04.
            const double at = start == lastStart ? plucks.back().onset + 0.02 : start;
            plucks.push_back({at, key, 0.3});
        }
        // The score's start is kept, not the strummed onset; otherwise a chord's third note would
        // no longer match and would fall back onto the first.
        lastStart = start;
    }
    return plucks;
}

TEST(ListenTool, JudgesThePracticeOfAScoreBySound) {
    TempDir dir;
    const std::vector<Pluck> right = playSong(dir, -1, 0);
    // Also guards right.back() below, which needs a note to exist.
    ASSERT_GT(right.size(), 10u);
    ASSERT_TRUE(pipa::tools::writeWav(dir.file("right.wav"),
                                      synthesise(right, right.back().onset + 1.0), 44100));
    const ToolRun run = runPipa(dir, {"listen", dir.file("right.wav"), "--score", kSong});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<rapidjson::Document> records = parseLines(run.out);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(names(records[0]), (std::vector<std::string>{"note", "key", "keys", "wheel", "result",
                                                           "heardKey", "onset", "latencyMs"}));
    // The last record is the summary, so the loop stops before it. At twelve strokes a second the
    // third comes about 167 ms after the first, hence the wider latency bound for wheel notes.
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(records[i]["result"].GetString(), "right");
        EXPECT_EQ(records[i]["heardKey"].GetInt(), records[i]["key"].GetInt());
        // A wheel-finger note is heard once three of its strokes came.
        EXPECT_LT(records[i]["latencyMs"].GetDouble(), records[i]["wheel"].GetBool() ? 300.0 : 60.0);
    }
    const rapidjson::Document& summary = records.back();
    EXPECT_EQ(summary["right"].GetInt(), summary["expected"].GetInt());

    // The third note a semitone too high: wrong, with the key heard; the rest
    // still right.
    const std::vector<Pluck> wrong = playSong(dir, 2, 1);
    ASSERT_TRUE(pipa::tools::writeWav(dir.file("wrong.wav"),
                                      synthesise(wrong, wrong.back().onset + 1.0), 44100));
    const ToolRun judged = runPipa(dir, {"listen", dir.file("wrong.wav"), "--score", kSong});
    // Status 1 means the recording was heard but not all of it was right; 2 is for a file that
    // cannot be heard.
    EXPECT_EQ(judged.status, 1) << judged.out << judged.err;
    records = parseLines(judged.out);
    // Three notes and the summary at least, so records[2] is a note.
    ASSERT_GE(records.size(), 4u);
    EXPECT_STREQ(records[2]["result"].GetString(), "wrong");
    EXPECT_EQ(records[2]["heardKey"].GetInt(), records[2]["key"].GetInt() + 1);
    EXPECT_EQ(records.back()["wrong"].GetInt(), 1);
    // A wrong note counts as wrong only, not as missed too.
    EXPECT_EQ(records.back()["missed"].GetInt(), 0);
}

TEST(ListenTool, AFileItCannotHearIsOneLineAndExitStatus2) {
    TempDir dir;
    dir.write("text.wav", "no sound here");
    // 8-bit PCM, and 16-bit PCM at a rate the listening does not take.
    std::string eightBit = std::string("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x44\xac\0\0\x01\0\x08\0data\x08\0\0\0", 44) +
                           std::string(8, '\x80');
    // The header contains zero bytes, so its length of 44 is given explicitly; without it the
    // string would end at the first zero.
    dir.write("eight.wav", eightBit);
    // Synthesised and written at the same 12000 Hz, so the file is well formed and only its rate
    // is refused.
    ASSERT_TRUE(pipa::tools::writeWav(dir.file("slow.wav"), synthesise({{0.1, 60}}, 0.5, 12000), 12000));
    // Opening a pipe for reading can wait for a writer, so this case also needs the tool to end
    // rather than hang.
    const NamedPipe pipe(dir, "pipe.wav");
    const struct {
        std::string file;
        // A fragment the error line must contain. Nothing creates none.wav, and its message has to
        // name the file.
        std::string says;
    } cases[] = {{"text.wav", "not a WAV"}, {"eight.wav", "8 bits"}, {"slow.wav", "12000 Hz"},
                 {"none.wav", "none.wav"}, {"pipe.wav", "not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = runPipa(dir, {"listen", dir.file(c.file)});
        EXPECT_EQ(run.status, 2);
        // Nothing may reach standard output, so a reader of the JSON lines never takes a refused
        // file for a result.
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

}  // namespace
