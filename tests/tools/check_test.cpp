// `pipa check` run as a score author runs it, on small scores written for each
// thing the app plays differently, on an example song and on the corpus.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

// `extra` goes in front of the pitch, where MusicXML expects elements such as <chord/>. There is
// no alter element, so only natural notes can be written: D4 is key 62, C2 is key 36, G6 is key
// 91. The duration is a bare 1, so its length depends on the divisions in force.
std::string note(const std::string& step, int octave, const std::string& extra = "") {
    return "<note>" + extra + "<pitch><step>" + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>1</duration></note>";
}
// In MusicXML a chord note starts together with the note before it and does not move the time on.
// It must therefore follow a normal note in the same measure text, never open one.
std::string chordNote(const std::string& step, int octave) {
    return note(step, octave, "<chord/>");
}
// Moves the time on by one division like note() does, so it counts in the song's duration but
// strikes nothing.
std::string rest() {
    return "<note><rest/><duration>1</duration></note>";
}
std::string measure(int number, const std::string& content) {
    return "<measure number=\"" + std::to_string(number) + "\">" + content + "</measure>";
}
// The tempo sits in a sound element inside a direction. The table below also has a bare <sound>
// directly in the measure, which the reader does not see, so the two forms must stay distinct.
std::string tempoMark(int tempo) {
    return "<direction><direction-type><words>T</words></direction-type><sound tempo=\"" +
           std::to_string(tempo) + "\"/></direction>";
}
// `perMinute` counts beats of the given unit, not quarters. A dotted quarter at 100 is 100 x 1.5 =
// 150 quarters a minute; an eighth at 77 is 38.5, which the check reports as 39.
std::string metronomeMark(const std::string& beatUnit, int dots, int perMinute) {
    std::string text =
        "<direction><direction-type><metronome><beat-unit>" + beatUnit + "</beat-unit>";
    for (int i = 0; i < dots; ++i) text += "<beat-unit-dot/>";
    return text + "<per-minute>" + std::to_string(perMinute) +
           "</per-minute></metronome></direction-type></direction>";
}
// Where the caller puts this in the measure text matters: a WheelFinger mark belongs to what comes
// right after it, so before a note it applies and before a rest it is lost.
std::string otherDirection(const std::string& text) {
    return "<direction><direction-type><other-direction>" + text +
           "</other-direction></direction-type></direction>";
}
// Add it before the notes for a forward repeat or the start of an ending, and after them for a
// backward repeat, since it lands exactly where the caller joins it.
std::string barline(const std::string& content) {
    return "<barline>" + content + "</barline>";
}

// One part; divisions 1, so a note of duration 1 is a quarter note (0.5 s at
// the reader's tempo of 120 when no mark is read).
std::string score(const std::vector<std::string>& measures, const std::string& attributes = "") {
    // `attributes` is raw XML set right after the divisions of the first measure, such as a key or
    // a transpose element. MusicXML attributes hold until changed, so later measures need none,
    // but one may bring its own, as the 256-division grace case does.
    std::string text =
        "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/></part-list>"
        "<part id=\"P1\">";
    for (size_t i = 0; i < measures.size(); ++i) {
        std::string content = measures[i];
        if (i == 0)
            content =
                "<attributes><divisions>1</divisions>" + attributes + "</attributes>" + content;
        // Measures are numbered from 1, so the measure a test expects in a finding is the position
        // in the list plus one.
        text += measure(static_cast<int>(i) + 1, content);
    }
    return text + "</part></score-partwise>";
}

// Four quarter notes in range 57..81: a measure the app plays as written.
const std::string kPlainMeasure = note("D", 4) + note("E", 4) + note("F", 4) + note("G", 4);

// The check's lines: each names its kind, and the last is the summary.
std::vector<rapidjson::Document> parseFindings(const std::string& out) {
    // Uses EXPECT because gtest's ASSERT macros only work in functions that return void. The test
    // goes on after a failure here, so callers check the size or emptiness themselves before
    // indexing.
    std::vector<rapidjson::Document> docs = parseLines(out);
    for (const rapidjson::Document& doc : docs)
        EXPECT_TRUE(doc.IsObject() && doc.HasMember("kind"));
    // The conditions run from left to right, so back() is not called on an empty list and the kind
    // is not read from a line that lacks it.
    EXPECT_TRUE(!docs.empty() && docs.back().IsObject() && docs.back().HasMember("kind") &&
                std::string(docs.back()["kind"].GetString()) == "summary")
        << out;
    return docs;
}

// The value must be an array of ints; rapidjson's typed getters assert on anything else. The order
// is kept, so comparisons also check the order of the keys.
std::vector<int> intArray(const rapidjson::Value& value) {
    std::vector<int> out;
    for (const auto& item : value.GetArray()) out.push_back(item.GetInt());
    return out;
}

// A number of a JSON line as it is written there.
std::string jsonSecondsText(const std::string& line, const std::string& name) {
    // Matching the text keeps trailing zeros that a parsed number would lose: "2.000" and 2 are
    // the same double. The key includes the quotes, the colon and one space, so it depends on how
    // the tool spaces its JSON.
    const std::string key = "\"" + name + "\": ";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size();
    // The value ends at the next comma or closing brace, so this suits plain numbers, not strings
    // or arrays. From `"duration": 4.094}` it takes 4.094.
    return line.substr(from, line.find_first_of(",}", from) - from);
}

// Compares whole lines, so a finding with extra or missing words at either end does not pass as a
// match.
bool hasLine(const std::string& out, const std::string& expected) {
    for (const std::string& line : lines(out))
        if (line == expected)
            return true;
    return false;
}

// Each case runs through the JSON form and the text form of the same score, so both must tell the
// same finding and end with the same status.
TEST(CheckTool, EachDifferenceIsToldInItsMeasure) {
    struct Case {
        const char* what;
        std::string score;
        // The exit status: 1 when the app plays something differently, 0 when it does not. The
        // wheel-finger case that applies as written has a finding and still ends with 0.
        int status;
        const char* kind;  // exactly one finding of this kind
        // The first measure of a finding that covers several; the last is `through` in the
        // details. A new tempo in measure 2 with no mark in measure 3 gives measure 2 through 3. A
        // repeat is told at its backward barline, with its start in `from`.
        int measure;
        // Integer members of the JSON finding and their values. Members not listed here are not
        // checked.
        std::vector<std::pair<const char*, int>> details;
        // Compared in the order the tool gives them: C6 then G3 is 84, 55, not sorted. An empty
        // list means the case does not look at the keys.
        std::vector<int> keys;
        const char* line;  // the finding as a person reads it
    } cases[] = {
        {"notes outside the reader's range",
         score({kPlainMeasure, note("E", 2) + note("F", 2) + note("G", 6) + note("D", 4)}),
         1,
         "dropped",
         2,
         {{"count", 3}},
         {40, 41, 91},
         "measure 2: 3 notes dropped (keys 40, 41, 91 outside 45 to 86)"},
        {"a dropped chord member",
         score({note("D", 4) + chordNote("C", 2) + note("E", 4) + note("F", 4) + note("G", 4)}),
         1,
         "dropped",
         1,
         {{"count", 1}},
         {36},
         "measure 1: 1 note dropped (key 36 outside 45 to 86)"},
        {"a tempo mark after the first",
         score({tempoMark(100) + kPlainMeasure, tempoMark(60) + kPlainMeasure, kPlainMeasure}),
         1,
         "tempo",
         2,
         {{"through", 3}, {"written", 60}, {"played", 100}},
         {},
         "measures 2 to 3: played at 100, written 60 (the app keeps its first tempo direction's "
         "tempo throughout)"},
        {"metronome marks of other beat units, in quarters a minute",
         score({metronomeMark("quarter", 1, 100) + kPlainMeasure,
                metronomeMark("eighth", 0, 77) + kPlainMeasure}),
         1,
         "tempo",
         2,
         {{"through", 2}, {"written", 39}, {"played", 150}},
         {},
         "measure 2: played at 150, written 39 (the app keeps its first tempo direction's tempo "
         "throughout)"},
        {"a tempo the reader does not see (a sound of the measure itself)",
         score({"<sound tempo=\"90\"/>" + kPlainMeasure}),
         1,
         "tempo",
         1,
         {{"through", 1}, {"written", 90}, {"played", 120}},
         {},
         "measure 1: played at 120, written 90 (the app keeps its first tempo direction's tempo "
         "throughout)"},
        {"a transposing part",
         score({kPlainMeasure},
               "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>"),
         1,
         "transpose",
         1,
         {{"semitones", -2}},
         {},
         "measure 1: written for a transposing instrument that sounds 2 semitones lower; the app "
         "plays the written pitches"},
        {"a repeat",
         score({kPlainMeasure, barline("<repeat direction=\"forward\"/>") + kPlainMeasure,
                kPlainMeasure + barline("<repeat direction=\"backward\" times=\"3\"/>")}),
         1,
         "repeat",
         3,
         {{"from", 2}, {"times", 3}},
         {},
         "measure 3: repeat back to measure 2 not played (written 3 times): the app plays the "
         "section once"},
        {"an ending",
         score({kPlainMeasure, barline("<ending number=\"2\" type=\"start\"/>") + kPlainMeasure}),
         1,
         "ending",
         2,
         {},
         {},
         "measure 2: ending 2 is not skipped: the app plays every ending, one after the other"},
        {"a da capo",
         score({kPlainMeasure, kPlainMeasure + "<direction><direction-type><words>D.C.</words>"
                                               "</direction-type><sound dacapo=\"yes\"/>"
                                               "</direction>"}),
         1,
         "jump",
         2,
         {},
         {},
         "measure 2: D.C. not followed: the app plays straight on"},
        {"notes outside the practice range",
         score({kPlainMeasure, note("C", 6) + note("G", 3) + note("A", 3) + note("D", 4)}),
         1,
         "practice",
         2,
         {{"count", 2}},
         {84, 55},
         "measure 2: 2 notes outside the practice range 57 to 81 (keys 84, 55): the practice "
         "button is hidden"},
        {"a chord of three; one of two strikes within 30 ms",
         score({note("D", 4) + chordNote("A", 4) + note("E", 4) + note("F", 4) + note("G", 4),
                note("D", 4) + chordNote("F", 4) + chordNote("A", 4) + note("E", 4) + note("F", 4) +
                    note("G", 4)}),
         1,
         "chord",
         2,
         {{"count", 3}},
         {62, 65, 69},
         "measure 2: chord of 3 notes (keys 62, 65, 69) struck over 33 ms, one note a frame"},
        {"a wheel-finger mark written as words",
         score({"<direction><direction-type><words>WheelFinger</words></direction-type>"
                "</direction>" +
                kPlainMeasure}),
         1,
         "wheel-lost",
         1,
         {{"count", 1}},
         {},
         "measure 1: 1 wheel-finger mark reaches no struck note (write other-direction "
         "\"WheelFinger\" just before the note)"},
        {"a wheel-finger mark on a rest",
         score(
             {otherDirection("WheelFinger") + rest() + note("D", 4) + note("E", 4) + note("F", 4)}),
         1,
         "wheel-lost",
         1,
         {{"count", 1}},
         {},
         "measure 1: 1 wheel-finger mark reaches no struck note (write other-direction "
         "\"WheelFinger\" just before the note)"},
        {"the wheel finger where it applies, as written",
         score({kPlainMeasure, note("D", 4) + otherDirection("WheelFinger") + note("E", 4) +
                                   note("F", 4) + note("G", 4)}),
         0,
         "wheel",
         2,
         {{"count", 1}},
         {64},
         "measure 2: wheel finger on key 64"},
        {"nothing the app keeps",
         score({note("C", 2) + note("C", 7)}),
         1,
         "dropped",
         1,
         {{"count", 2}},
         {36, 96},
         "the app will not load this score: read, no playable notes (all 2 notes lie outside "
         "keys 45 to 86)"},
    };
    // The chord case rests on one strike per frame at 60 frames a second: three notes span two
    // frame steps, 33 ms, and are told, while the two-note chord in measure 1 spans one step, 17
    // ms, and stays under the 30 ms limit. Were both told, the count of one finding would fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each round, so every case can use the same file name without seeing
        // an earlier score.
        TempDir dir;
        dir.write("score.xml", c.score);
        ToolRun json = runPipa(dir, {"check", "--json", dir.file("score.xml")});
        EXPECT_EQ(json.status, c.status) << json.out << json.err;
        EXPECT_EQ(json.err, "");
        std::vector<rapidjson::Document> docs = parseFindings(json.out);
        // An ASSERT leaves the whole test, so the remaining cases do not run after a failure here.
        ASSERT_FALSE(docs.empty());
        int found = 0;
        for (const rapidjson::Document& doc : docs) {
            // The key line, the summary and findings of other kinds share the output. They are
            // passed over, so a case does not fail because its score causes a second kind of
            // finding.
            if (std::string(doc["kind"].GetString()) != c.kind)
                continue;
            ++found;
            EXPECT_EQ(doc["measure"].GetInt(), c.measure);
            // A "wheel" finding only tells where the mark takes effect, so it is the one kind in
            // this table that is not a difference.
            EXPECT_EQ(doc["differs"].GetBool(), std::string(c.kind) != "wheel");
            for (const auto& [name, value] : c.details)
                EXPECT_EQ(doc[name].GetInt(), value) << name;
            // Cases without keys skip this because rapidjson needs the member to exist before it
            // is read with [].
            if (!c.keys.empty()) {
                EXPECT_EQ(intArray(doc["keys"]), c.keys);
            }
        }
        // Exactly one, so a run of measures split into several findings fails just as a missing
        // finding does.
        EXPECT_EQ(found, 1) << json.out;

        ToolRun text = runPipa(dir, {"check", dir.file("score.xml")});
        EXPECT_EQ(text.status, c.status);
        EXPECT_TRUE(hasLine(text.out, c.line)) << text.out;
    }
}

// The key the reader takes, and the key the strings name their notes in,
// come first.
TEST(CheckTool, TheKeyIsNamedAsTheAppReadsIt) {
    // A minor key, a missing mode, a church mode, the mode "none" and no key at all. The key line
    // names two things that can differ: the key as read, and the 1= key the notes are named in.
    struct Case {
        std::string attributes;
        std::string line;
        int fifths;
        const char* mode;
        bool written;
        // False both when the key has no mode element and when there is no key; `mode` then holds
        // what the reader falls back to, here major.
        bool modeWritten;
        const char* names;
    } cases[] = {
        {"<key><fifths>-3</fifths><mode>minor</mode></key>",
         "key: C minor, fifths -3 (measure 1); notes are named in 1=♭B", -3, "minor", true, true,
         "1=♭B"},
        {"<key><fifths>-3</fifths></key>",
         "key: E♭ major, fifths -3 (measure 1, no mode: read as major); notes are named in 1=♭B",
         -3, "major", true, false, "1=♭B"},
        {"<key><fifths>6</fifths><mode>dorian</mode></key>",
         "key: G♯ dorian, fifths 6 (measure 1); notes are named in 1=D", 6, "dorian", true, true,
         "1=D"},
        {"<key><fifths>1</fifths><mode>none</mode></key>",
         "key: fifths 1, mode 'none' (measure 1); notes are named in 1=G", 1, "none", true, true,
         "1=G"},
        {"", "key: none written, read as D major, fifths 2; notes are named in 1=D", 2, "major",
         false, false, "1=D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        dir.write("score.xml", score({kPlainMeasure}, c.attributes));
        ToolRun text = runPipa(dir, {"check", dir.file("score.xml")});
        // No form of the key counts as a difference, not even a missing one, so the status stays
        // 0.
        EXPECT_EQ(text.status, 0) << text.err;
        ASSERT_FALSE(lines(text.out).empty());
        EXPECT_EQ(lines(text.out).front(), c.line);
        ToolRun json = runPipa(dir, {"check", "--json", dir.file("score.xml")});
        std::vector<rapidjson::Document> docs = parseFindings(json.out);
        ASSERT_FALSE(docs.empty());
        const rapidjson::Document& key = docs.front();
        EXPECT_STREQ(key["kind"].GetString(), "key");
        EXPECT_EQ(key["fifths"].GetInt(), c.fifths);
        EXPECT_STREQ(key["mode"].GetString(), c.mode);
        EXPECT_EQ(key["written"].GetBool(), c.written);
        // The member is asked for first, so a key line without modeWritten counts as false instead
        // of reading a member that is not there.
        EXPECT_EQ(key.HasMember("modeWritten") && key["modeWritten"].GetBool(), c.modeWritten);
        // With no key written there is no measure to point at, so the member must be absent, not
        // zero.
        EXPECT_EQ(key.HasMember("measure"), c.written);
        EXPECT_STREQ(key["names"].GetString(), c.names);
    }
}

TEST(CheckTool, SummaryCountsWhatTheAppPlays) {
    // Tempo 120, quarter notes of 0.5 s: three notes, a rest and a dropped note
    // take 2.5 s; the last record is the note after the dropped one.
    TempDir dir;
    dir.write("score.xml",
              score({note("D", 4) + rest() + note("E", 4) + note("C", 2) + note("F", 4)}));
    ToolRun run = runPipa(dir, {"check", "--json", dir.file("score.xml")});
    EXPECT_EQ(run.status, 1);
    std::vector<rapidjson::Document> docs = parseFindings(run.out);
    ASSERT_EQ(docs.size(), 3u) << run.out;  // the key, one finding, the summary
    const rapidjson::Document& summary = docs.back();
    EXPECT_STREQ(summary["plays"].GetString(), "differently");
    EXPECT_EQ(summary["differences"].GetInt(), 1);
    EXPECT_EQ(summary["notes"].GetInt(), 3);
    // D4, E4 and F4. C2 is key 36, below the lowest key 45, so it goes to `dropped` and is not
    // counted here.
    EXPECT_EQ(summary["rests"].GetInt(), 1);
    EXPECT_EQ(summary["dropped"].GetInt(), 1);
    // Five quarters of 0.5 s. The rest and the dropped note keep their time, otherwise this would
    // be 2.0 or 1.5.
    EXPECT_DOUBLE_EQ(summary["duration"].GetDouble(), 2.5);
    // Key 36 also lies outside the practice range 57 to 81, but a dropped note does not hide the
    // practice button or add a practice finding.
    EXPECT_TRUE(summary["practice"].GetBool());
}

TEST(CheckTool, ExampleSongsPlayAsWrittenButForTheirGraces) {
    TempDir dir;
    {
        // Its two-note strum spreads over one frame only, and its rolled chord
        // is rolled as written; its two slashed graces take no time at 4
        // divisions a quarter, so each is struck with the note after it.
        const std::string song = PIPA_SOURCE_DIR "/examples/scores/strums_and_graces.musicxml";
        ToolRun text = runPipa(dir, {"check", song});
        EXPECT_EQ(text.status, 1) << text.out;
        const std::vector<std::string> expected = {
            "key: D major, fifths 2 (measure 1); notes are named in 1=D",
            "measure 1: 1 grace note (key 76) struck with the note after it, not before it",
            "measure 2: 1 grace note (key 69) struck with the note after it, not before it",
            "summary: 13 notes and 1 rest played, 0 dropped; duration 11.1 s; practice button "
            "shown",
            "the app plays this score differently: 2 differences"};
        // The full output is compared, so an unwanted chord finding for the strum or the rolled
        // chord fails here too.
        EXPECT_EQ(lines(text.out), expected);
    }
    const std::string song = PIPA_SOURCE_DIR "/examples/server/attachments/12.xml";
    ToolRun text = runPipa(dir, {"check", song});
    EXPECT_EQ(text.status, 0) << text.out;
    ASSERT_FALSE(lines(text.out).empty());
    EXPECT_EQ(lines(text.out).back(), "the app plays this score as written");
    ToolRun json = runPipa(dir, {"check", "--json", song});
    EXPECT_EQ(json.status, 0);
    std::vector<rapidjson::Document> docs = parseFindings(json.out);
    // No line between the key and the summary means no finding, which is what "as written" stands
    // on.
    ASSERT_EQ(docs.size(), 2u) << json.out;  // the key and the summary
    EXPECT_STREQ(docs[0]["kind"].GetString(), "key");
    EXPECT_STREQ(docs[1]["plays"].GetString(), "as written");
}

// The findings of a score as a person reads them, between the key and the
// summary.
std::vector<std::string> findingLines(const std::string& out) {
    // The text form has the key line first, and the summary and the verdict last. Five lines
    // therefore leave two findings.
    std::vector<std::string> all = lines(out);
    // With fewer than three lines the end of the range would lie before its start. Exactly three
    // give an empty list, a score without findings.
    if (all.size() < 3)
        return {};
    return std::vector<std::string>(all.begin() + 1, all.end() - 2);
}

// Grace notes carry no duration element in MusicXML. `grace` is replaced whole, so that a test can
// add attributes such as slash.
std::string graceNote(const std::string& step, int octave, const std::string& grace = "<grace/>") {
    return "<note>" + grace + "<pitch><step>" + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch></note>";
}

TEST(CheckTool, GraceNotesAreToldAsTheAppPlaysThem) {
    // At 256 divisions a quarter a slashed grace without a duration takes 24
    // of them, 0.75 of a 32nd note (0.047 s at 120).
    const std::string divisions256 = "<attributes><divisions>256</divisions></attributes>";
    // note() cannot be used once the divisions are 256: its duration of 1 would be 1/256 of a
    // quarter. Here 256 makes a full quarter again.
    auto quarter = [](const std::string& step) {
        return "<note><pitch><step>" + step +
               "</step><octave>4</octave></pitch><duration>256</duration></note>";
    };
    struct Case {
        const char* what;
        std::string score;
        std::vector<std::string> findings;
        // Seconds as printed. The first score has four quarters, 4 x 0.5 = 2.000, so its graces
        // add nothing. The second has eight quarters, 4.0 s, plus two graces of 24/256 of a
        // quarter, 2 x 0.0469 = 0.094, which makes 4.094.
        const char* duration;
    } cases[] = {
        {"graces without time, struck with their note (not a chord of three)",
         score({note("D", 4) + graceNote("E", 4) + graceNote("F", 4) + note("G", 4) + note("A", 4) +
                note("B", 4)}),
         {"measure 1: 2 grace notes (keys 64, 65) struck with the note after them, not before it"},
         "2.000"},
        {"slashed graces that take time lengthen the song",
         score({kPlainMeasure, divisions256 + quarter("D") +
                                   graceNote("E", 4, "<grace slash=\"yes\"/>") + quarter("F") +
                                   graceNote("G", 4, "<grace slash=\"yes\"/>") + quarter("A") +
                                   quarter("B")}),
         {"measure 2: 2 grace notes take 1.5 32nd notes (0.094 s): the notes after them in the "
          "part come that much later"},
         "4.094"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("score.xml", c.score);
        ToolRun text = runPipa(dir, {"check", dir.file("score.xml")});
        EXPECT_EQ(text.status, 1) << text.err;
        EXPECT_EQ(findingLines(text.out), c.findings) << text.out;
        ToolRun json = runPipa(dir, {"check", "--json", dir.file("score.xml")});
        std::vector<rapidjson::Document> docs = parseFindings(json.out);
        // JSON adds two lines to the findings, the key and the summary. The text form has a
        // verdict line as well, which is why findingLines() cuts three.
        ASSERT_EQ(docs.size(), c.findings.size() + 2) << json.out;
        EXPECT_TRUE(docs[1]["differs"].GetBool());
        // Both cases have two graces told in a single finding, which comes right after the key
        // line.
        EXPECT_EQ(docs[1]["count"].GetInt(), 2);
        EXPECT_EQ(jsonSecondsText(lines(json.out).back(), "duration"), c.duration);
    }
}

// Notes outside the practice range in consecutive measures are one finding.
TEST(CheckTool, PracticeRangeFindingsCoverRunsOfMeasures) {
    // G3 is key 55, below 57; A3 is 57 and just inside. So each such measure has two notes outside
    // the range, both with the same key.
    const std::string low = note("G", 3) + note("A", 3) + note("G", 3) + note("D", 4);
    TempDir dir;
    // Measures 2 and 3 give two notes each and measure 4 gives one, C6, so the first finding
    // counts 5 notes but lists each key once. The plain measure 5 ends the run, and measure 6
    // starts a new finding.
    dir.write("score.xml",
              score({kPlainMeasure, low, low, note("C", 6) + kPlainMeasure, kPlainMeasure, low}));
    ToolRun text = runPipa(dir, {"check", dir.file("score.xml")});
    EXPECT_EQ(text.status, 1);
    const std::vector<std::string> expected = {
        "measures 2 to 4: 5 notes outside the practice range 57 to 81 (keys 55, 84): the "
        "practice button is hidden",
        "measure 6: 2 notes outside the practice range 57 to 81 (key 55): the practice button is "
        "hidden"};
    EXPECT_EQ(findingLines(text.out), expected) << text.out;
    ToolRun json = runPipa(dir, {"check", "--json", dir.file("score.xml")});
    std::vector<rapidjson::Document> docs = parseFindings(json.out);
    ASSERT_EQ(docs.size(), 4u) << json.out;
    EXPECT_EQ(docs[1]["measure"].GetInt(), 2);
    EXPECT_EQ(docs[1]["through"].GetInt(), 4);
    EXPECT_EQ(docs[1]["count"].GetInt(), 5);
    EXPECT_EQ(intArray(docs[1]["keys"]), (std::vector<int>{55, 84}));
    // A finding of a single measure still has `through`, equal to its own measure.
    EXPECT_EQ(docs[2]["through"].GetInt(), 6);
}

TEST(CheckTool, ChordSpreadIsWhatTheDemonstrationDoes) {
    // Chords of two, three and four notes a measure apart: the demonstration's
    // own strikes (pipa timeline) give each chord's spread.
    TempDir dir;
    dir.write("score.xml",
              score({note("D", 4) + chordNote("F", 4) + note("E", 4) + note("F", 4) + note("G", 4),
                     note("D", 4) + chordNote("F", 4) + chordNote("A", 4) + note("E", 4) +
                         note("F", 4) + note("G", 4),
                     note("D", 4) + chordNote("F", 4) + chordNote("A", 4) + chordNote("D", 5) +
                         note("E", 4) + note("F", 4) + note("G", 4)}));
    // The expected spreads are taken from the timeline instead of being written out, so the check
    // and the demonstration cannot drift apart unnoticed.
    ToolRun timeline = runPipa(dir, {"timeline", dir.file("score.xml")});
    ASSERT_EQ(timeline.status, 0) << timeline.err;
    std::vector<rapidjson::Document> strikes = parseLines(timeline.out);
    strikes.pop_back();  // the count
    // A chord is a run of strikes in consecutive frames.
    std::vector<double> spreads;
    // `i` stands on the first strike of a run and `j` moves just past its last. Quarters at 120
    // are 0.5 s or 30 frames apart, so the note after a chord cannot join its run.
    for (size_t i = 0; i < strikes.size();) {
        size_t j = i + 1;
        while (j < strikes.size() &&
               strikes[j]["frame"].GetInt() == strikes[j - 1]["frame"].GetInt() + 1)
            ++j;
        // A run of one is a single note and is left out. Three strikes in frames f, f+1 and f+2
        // give 2/60 = 0.033 s; four give 0.050 s.
        if (j - i > 1)
            spreads.push_back((strikes[j - 1]["frame"].GetInt() - strikes[i]["frame"].GetInt()) /
                              60.0);
        i = j;
    }
    // Must stop the test here, since the spreads are indexed up to 2 below.
    ASSERT_EQ(spreads.size(), 3u) << timeline.out;

    ToolRun check = runPipa(dir, {"check", "--json", dir.file("score.xml")});
    std::vector<rapidjson::Document> docs = parseFindings(check.out);
    std::vector<std::pair<int, double>> chords;  // measure, spread
    for (const rapidjson::Document& doc : docs)
        if (std::string(doc["kind"].GetString()) == "chord")
            chords.emplace_back(doc["measure"].GetInt(), doc["spread"].GetDouble());
    // The two-note chord (one frame, 17 ms) is within 30 ms.
    EXPECT_LT(spreads[0], 0.030);
    ASSERT_EQ(chords.size(), 2u) << check.out;
    EXPECT_EQ(chords[0].first, 2);
    // The tolerance of 1 ms is far below the 16.7 ms of a frame, so a spread wrong by one frame
    // fails.
    EXPECT_NEAR(chords[0].second, spreads[1], 0.001);
    EXPECT_EQ(chords[1].first, 3);
    EXPECT_NEAR(chords[1].second, spreads[2], 0.001);
}

TEST(CheckTool, MistakesAreOneLineAndExitTwo) {
    TempDir dir;
    dir.write("ok.xml", score({kPlainMeasure}));
    dir.write("broken.xml", "<?xml version=\"1.0\"?>\n<score-partwise>\n<part></score-partwise>\n");
    // Loads as XML but has no part, so it reaches a later step of the reader than the broken file
    // and gets a different message.
    dir.write("nopart.xml", "<?xml version=\"1.0\"?><score-partwise/>");
    const std::string ok = dir.file("ok.xml");
    const std::string missing = dir.file("missing.xml");
    const std::string broken = dir.file("broken.xml");
    const std::string noPart = dir.file("nopart.xml");
    const std::string hint = "; try 'pipa check --help'";
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"check"}, "pipa check: missing FILE" + hint},
        {{"check", "--bogus", ok}, "pipa check: unknown option '--bogus'" + hint},
        {{"check", ok, ok}, "pipa check: unexpected argument '" + ok + "'" + hint},
        {{"check", "--json=yes", ok}, "pipa check: --json takes no value" + hint},
        {{"check", missing}, "pipa check: " + missing + ": no such file" + hint},
        {{"check", dir.path()}, "pipa check: " + dir.path() + ": a folder, not a file" + hint},
        {{"check", broken},
         "pipa check: " + broken +
             ": not a readable score: the document did not load: mismatched element at line 3" +
             hint},
        {{"check", "--json", noPart},
         "pipa check: " + noPart + ": not a readable score: the document has no part" + hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ToolRun run = runPipa(dir, c.args);
        // Status 2 keeps a mistake in the call or the file apart from 1, a score that was checked
        // and is played differently.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // The exact text with one newline at the end proves that nothing else, such as an engine
        // log line, reaches stderr.
        EXPECT_EQ(run.err, c.line + "\n");
    }
    // The loop has already run the check on this file, so it must still be there afterwards.
    EXPECT_TRUE(std::filesystem::exists(broken)) << "the reader deletes what it cannot read";
    // Help is asked for after a valid FILE, so it must win over checking that file and end with 0,
    // not with the status of the score.
    for (const char* help : {"-h", "--help"}) {
        ToolRun run = runPipa(dir, {"check", ok, help});
        EXPECT_EQ(run.status, 0);
        // rfind with position 0 can only match at the very start, so this tests that the output
        // begins with the usage line.
        EXPECT_EQ(run.out.rfind("usage: pipa check FILE", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// Dotted quarter = 100 in measure 1 (150 quarters a minute, which the app
// plays), dotted quarter = 77 in measure 3 (116).
TEST(CheckTool, MetronomeMarksOfOtherBeatUnitsAreComparedInQuarters) {
    // The corpus path is fixed when the test is built. An empty one skips the test, and GTEST_SKIP
    // returns at once, so the path is not used.
    if (std::string(PIPA_CORPUS_DIR).empty())
        GTEST_SKIP() << "no MusicXML corpus beside the checkout (PIPA_CORPUS_DIR)";
    TempDir dir;
    const std::string song = PIPA_CORPUS_DIR "/testsuite/31c-MetronomeMarks.xml";
    ToolRun text = runPipa(dir, {"check", song});
    EXPECT_EQ(text.status, 1);
    const std::vector<std::string> expected = {
        "measure 3: played at 150, written 116 (the app keeps its first tempo direction's tempo "
        "throughout)"};
    // A dotted quarter at 77 is 77 x 1.5 = 115.5 quarters, told as 116. The mark in measure 1 sets
    // the tempo that is played, so it causes no finding, and one line is all there may be.
    EXPECT_EQ(findingLines(text.out), expected) << text.out;
}

TEST(CheckTool, EveryCorpusScoreIsChecked) {
    if (std::string(PIPA_CORPUS_DIR).empty())
        GTEST_SKIP() << "no MusicXML corpus beside the checkout (PIPA_CORPUS_DIR)";
    TempDir dir;
    int files = 0;
    int dropped = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PIPA_CORPUS_DIR)) {
        // The comparison is exact, so files with another extension or one in capitals are passed
        // over and not counted.
        const std::string extension = entry.path().extension().string();
        if (extension != ".xml" && extension != ".musicxml")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        ToolRun run = runPipa(dir, {"check", "--json", entry.path().string()});
        // Any other status, such as the -1 a ToolRun starts with, ends the whole walk; the trace
        // above names the score.
        ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 2) << run.status;
        // A corpus may hold files the reader cannot take. That is accepted as long as the tool
        // says so in one line; there are no findings to parse then.
        if (run.status == 2) {
            EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
            continue;
        }
        EXPECT_EQ(run.err, "");
        std::vector<rapidjson::Document> docs = parseFindings(run.out);
        ASSERT_FALSE(docs.empty());
        // parseFindings() expects the last line to be the summary, which holds the number of
        // dropped notes of the whole score.
        dropped += docs.back()["dropped"].GetInt();
    }
    // Without this, a wrong path to an existing folder without scores would pass with nothing
    // checked.
    EXPECT_GT(files, 0);
    // Only noted in gtest's report for comparing runs; no number of dropped notes makes the test
    // fail.
    RecordProperty("droppedNotes", dropped);
}

}  // namespace
