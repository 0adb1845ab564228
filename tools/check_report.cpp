/*
 * Turns a finished ScoreCheck into output, as sentences for a person or as one JSON object per
 * line. Both printers go in the same order: the key, the findings as they are already sorted, then
 * a summary. The text side joins a place and a sentence for each finding, while the JSON side
 * builds each line with JsonLine and picks its fields by the finding's kind. Nothing here changes
 * the check. Measures are held as ordinals counted from 1 and turned into written numbers through
 * measureNumbers, so a check with findings or a written key needs the layout of at least one part.
 */
#include "tools/check_report.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/audio/pipa_audio_types.h"
#include "tools/json_text.h"

namespace pipa::tools {

namespace {

// Serves both the sentences and the JSON arrays, as ", " is a valid separator in each. An empty
// list gives an empty string.
std::string joined(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(values[i]);
    }
    return text;
}

// Zero takes the plural, as in "0 notes". Callers may pass a verb along with the noun so that both
// agree with the count: "1 grace note takes", "2 grace notes take".
std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// At most `digits` decimals, without trailing zeros: 0.75, 1.5, 3.
std::string decimal(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string out = text;
    // Zeros are stripped only behind a decimal point. With digits at 0, a value of 10 prints as
    // "10" and would otherwise shrink to "1".
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        // 3.000 has become "3." by now, so the bare point goes too; 0.750 has become "0.75" and
        // stays.
        if (out.back() == '.')
            out.pop_back();
    }
    return out;
}

std::string keyList(const std::vector<int>& keys) {
    return std::string(keys.size() == 1 ? "key " : "keys ") + joined(keys);
}

// Gives the number written in the document, or the ordinal when the measure has none. A negative
// part stands for all parts and borrows the numbering of the first.
std::string measureName(const ScoreCheck& check, int part, int ordinal) {
    const auto& numbers = check.measureNumbers[static_cast<size_t>(part < 0 ? 0 : part)];
    // An ordinal of 0 wraps round to the largest size_t, so the bounds check below sends it to the
    // fallback instead of reading before the list.
    const size_t index = static_cast<size_t>(ordinal - 1);
    if (index < numbers.size() && !numbers[index].empty())
        return numbers[index];
    return std::to_string(ordinal);
}

// The part must be a real index, 0 or more, so callers test for -1 first. A part without an id is
// named by its position from 1: index 0 becomes "1".
std::string partName(const ScoreCheck& check, int part) {
    const std::string& id = check.partIds[static_cast<size_t>(part)];
    return id.empty() ? std::to_string(part + 1) : id;
}

// Names the part only if the finding belongs to one and the score has several, as in "part P2,
// measures 3 to 5". A finding whose last measure is not after its first is given as a single
// measure.
std::string placeText(const ScoreCheck& check, const Finding& f) {
    std::string text;
    if (f.part >= 0 && check.partIds.size() > 1)
        text = "part " + partName(check, f.part) + ", ";
    if (f.through > f.measure)
        return text + "measures " + measureName(check, f.part, f.measure) + " to " +
               measureName(check, f.part, f.through);
    return text + "measure " + measureName(check, f.part, f.measure);
}

// Each kind reads its own few fields of the finding, so whoever appends a finding must have filled
// those. The key ranges are spelled out in the sentences and have to be changed by hand along with
// the limits they quote.
std::string findingText(const ScoreCheck& check, const Finding& f) {
    switch (f.kind) {
        case FindingKind::Dropped:
            return plural(f.count, "note", "notes") + " dropped (" + keyList(f.keys) +
                   " outside 45 to 86)";
        case FindingKind::Tempo:
            return "played at " + std::to_string(f.playedTempo) + ", written " +
                   std::to_string(f.writtenTempo) +
                   " (the app keeps its first tempo direction's tempo throughout)";
        // The sign of the semitones becomes a word: -2 reads "2 semitones lower", 3 reads "3
        // semitones higher".
        case FindingKind::Transpose:
            return "written for a transposing instrument that sounds " +
                   plural(std::abs(f.semitones), "semitone", "semitones") +
                   (f.semitones < 0 ? " lower" : " higher") + "; the app plays the written pitches";
        // The start of the repeat is an ordinal as well, so it goes through measureName like the
        // finding's own place. The number of times is added only from 3 upwards.
        case FindingKind::Repeat:
            return "repeat back to measure " + measureName(check, f.part, f.repeatFrom) +
                   " not played" +
                   (f.repeatTimes > 2 ? " (written " + std::to_string(f.repeatTimes) + " times)"
                                      : std::string()) +
                   ": the app plays the section once";
        case FindingKind::Ending:
            return "ending " + f.label +
                   " is not skipped: the app plays every ending, one after the other";
        case FindingKind::Jump:
            return f.label + " not followed: the app plays straight on";
        case FindingKind::Practice:
            return plural(f.count, "note", "notes") + " outside the practice range 57 to 81 (" +
                   keyList(f.keys) + "): the practice button is hidden";
        // The spread is kept in seconds and rounded to whole milliseconds: 0.0334 reads "33 ms".
        case FindingKind::Chord:
            return "chord of " + std::to_string(f.count) + " notes (" + keyList(f.keys) +
                   ") struck over " +
                   std::to_string(static_cast<int>(std::lround(f.spreadSeconds * 1000))) +
                   " ms, one note a frame";
        case FindingKind::Grace:
            return plural(f.count, "grace note", "grace notes") + " (" + keyList(f.keys) +
                   ") struck with the note after " + (f.count == 1 ? "it" : "them") +
                   ", not before it";
        case FindingKind::GraceTime:
            return plural(f.count, "grace note takes", "grace notes take") + " " +
                   decimal(f.delayUnits, 3) + " 32nd notes (" + decimal(f.delaySeconds, 3) +
                   " s): the notes after " + (f.count == 1 ? "it" : "them") +
                   " in the part come that much later";
        case FindingKind::WheelLost:
            return plural(f.count, "wheel-finger mark reaches", "wheel-finger marks reach") +
                   " no struck note (write other-direction \"WheelFinger\" just before the note)";
        case FindingKind::Wheel:
            return "wheel finger on " + keyList(f.keys);
        case FindingKind::Unfollowed:
            return f.label + ": played as written";
    }
    // Reached only by a value that is none of the enumerators. With no default in the switch, a
    // compiler can warn when a new kind has no case.
    return "";
}

// The tonic of a key signature in a mode, as "E♭"; empty for a mode without
// a known tonic or more than double sharps or flats.
std::string tonicName(int fifths, const std::string& mode) {
    // How far a mode's tonic lies above the major tonic of the same signature, in steps of a
    // fifth. With no sharps or flats, major is on C and minor on A, three steps up (C G D A),
    // while lydian is on F, one step down.
    static const struct {
        const char* mode;
        int fifthsAboveMajor;
    } kModes[] = {{"major", 0},    {"ionian", 0},  {"minor", 3},      {"aeolian", 3}, {"dorian", 2},
                  {"phrygian", 4}, {"lydian", -1}, {"mixolydian", 1}, {"locrian", 5}};
    for (const auto& known : kModes) {
        if (mode != known.mode)
            continue;
        // Beyond these limits no mode in the table has a tonic within double sharps or flats:
        // lydian gets as far as 20 (B𝄪) and locrian as far as -20 (F𝄫). The test also keeps the
        // sums below from overflowing.
        if (fifths < -20 || fifths > 20)
            return "";
        // Places on the line of fifths from F: F C G D A E B, then each again
        // a sharp higher (or a flat lower).
        const int place = fifths + known.fifthsAboveMajor + 1;
        // The remainder of a negative number is negative in C++, so 7 is added to bring the letter
        // into 0 to 6. Three flats in major give place -2, letter 5 (E) and sharps (-2 - 5) / 7 =
        // -1, which is E♭.
        const int letter = ((place % 7) + 7) % 7;
        const int sharps = (place - letter) / 7;
        static const char* const kAccidentals[] = {"𝄫", "♭", "", "♯", "𝄪"};
        if (sharps < -2 || sharps > 2)
            return "";
        return std::string(1, "FCGDAEB"[letter]) + kAccidentals[sharps + 2];
    }
    return "";
}

// The key the strings name their notes in, in numbered notation: "1=♭B".
std::string namesKeyText(int fifths) {
    // Indexed directly by the result of keySigForFifths, so the names must stay in the order of
    // its values.
    static const char* const kNames[kPipaKeySigCount] = {"D", "C", "E", "F", "G", "A", "B", "♭B"};
    return std::string("1=") + kNames[keySigForFifths(fifths)];
}

std::string keyText(const ScoreCheck& check) {
    const KeyReading& key = check.key;
    const std::string tonic = tonicName(key.fifths, key.mode);
    // When the tonic has no name, the raw fifths and the mode in quotes are shown, so an odd mode
    // text stays visible to the reader.
    std::string text = tonic.empty()
                           ? "fifths " + std::to_string(key.fifths) + ", mode '" + key.mode + "'"
                           : tonic + " " + key.mode + ", fifths " + std::to_string(key.fifths);
    if (!key.written) {
        // Without a written key there is no place to name, so the part and measure are left alone.
        text = "none written, read as " + text;
    } else {
        std::string place;
        if (check.partIds.size() > 1)
            place = "part " + partName(check, key.part) + ", ";
        place += "measure " + measureName(check, key.part, key.measure);
        text += " (" + place + (key.modeWritten ? "" : ", no mode: read as major") + ")";
    }
    return "key: " + text + "; notes are named in " + namesKeyText(key.fifths);
}

// Seconds to the millisecond; a score's times are finite (the reader refuses others).
std::string jsonSeconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Builds one JSON object on one line. The adding methods return the object itself so that calls
// can be chained, and fields come out in the order of the calls.
class JsonLine {
public:
    // The value goes in as it is, so it must already be valid JSON; text has to come through
    // string(), which quotes it. The name is quoted here.
    JsonLine& field(const char* name, const std::string& jsonValue) {
        text_ += text_.empty() ? "{" : ", ";
        text_ += jsonString(name) + ": " + jsonValue;
        return *this;
    }
    JsonLine& number(const char* name, int value) { return field(name, std::to_string(value)); }
    JsonLine& string(const char* name, const std::string& value) {
        return field(name, jsonString(value));
    }
    JsonLine& boolean(const char* name, bool value) {
        return field(name, value ? "true" : "false");
    }
    JsonLine& numbers(const char* name, const std::vector<int>& values) {
        return field(name, "[" + joined(values) + "]");
    }
    // The closing brace is written here and not stored. At least one field must have been added,
    // since the opening brace comes with the first.
    void print(std::FILE* out) const { std::fprintf(out, "%s}\n", text_.c_str()); }

private:
    std::string text_;
};

// The fields common to all kinds come first: the ordinal as "measure", the written number if there
// is one, and the part whenever the finding has one, even in a score with a single part.
void printFindingJson(const ScoreCheck& check, const Finding& f, std::FILE* out) {
    JsonLine line;
    line.number("measure", f.measure);
    const auto& numbers = check.measureNumbers[static_cast<size_t>(f.part < 0 ? 0 : f.part)];
    // The measure must be 1 or more, as it is used less one to index the list.
    if (static_cast<size_t>(f.measure) <= numbers.size() && !numbers[f.measure - 1].empty())
        line.string("number", numbers[f.measure - 1]);
    if (f.part >= 0)
        line.string("part", partName(check, f.part));
    line.string("kind", findingKindName(f.kind)).boolean("differs", isDifference(f.kind));
    // Only the practice and tempo kinds write "through" here; for the others the line gives just
    // the first measure.
    switch (f.kind) {
        case FindingKind::Dropped:
        case FindingKind::Grace:
        case FindingKind::Wheel:
            line.number("count", f.count).numbers("keys", f.keys);
            break;
        case FindingKind::Practice:
            line.number("through", f.through).number("count", f.count).numbers("keys", f.keys);
            break;
        case FindingKind::GraceTime:
            line.number("count", f.count)
                .field("units", decimal(f.delayUnits, 3))
                .field("seconds", jsonSeconds(f.delaySeconds));
            break;
        case FindingKind::Tempo:
            line.number("through", f.through)
                .number("written", f.writtenTempo)
                .number("played", f.playedTempo);
            break;
        case FindingKind::Transpose:
            line.number("semitones", f.semitones);
            break;
        case FindingKind::Repeat:
            line.number("from", f.repeatFrom).number("times", f.repeatTimes);
            break;
        case FindingKind::Ending:
            line.string("ending", f.label);
            break;
        case FindingKind::Jump:
            line.string("jump", f.label);
            break;
        case FindingKind::Unfollowed:
            line.string("what", f.label);
            break;
        case FindingKind::Chord:
            line.number("count", f.count)
                .numbers("keys", f.keys)
                .field("spread", jsonSeconds(f.spreadSeconds));
            break;
        case FindingKind::WheelLost:
            line.number("count", f.count);
            break;
    }
    line.print(out);
}

}  // namespace

// The outcome is tested first, so a score that leaves nothing to play is "not at all" whatever
// findings it has.
const char* checkVerdict(const ScoreCheck& check) {
    if (check.outcome != ScoreReadOutcome::Read)
        return "not at all";
    return check.differences() == 0 ? "as written" : "differently";
}

void printCheckText(const ScoreCheck& check, std::FILE* out) {
    std::fprintf(out, "%s\n", keyText(check).c_str());
    for (const Finding& f : check.findings)
        std::fprintf(out, "%s: %s\n", placeText(check, f).c_str(), findingText(check, f).c_str());
    std::fprintf(
        out, "summary: %s and %s played, %s dropped; duration %.1f s; practice button %s\n",
        plural(check.notes, "note", "notes").c_str(), plural(check.rests, "rest", "rests").c_str(),
        std::to_string(check.dropped).c_str(), static_cast<double>(check.durationSeconds),
        check.practiceShown ? "shown" : "hidden");
    // Both refusals need an outcome other than Read, and the dropped count tells them apart: none
    // dropped means the score had no notes, otherwise its notes all fell outside the range.
    if (check.outcome != ScoreReadOutcome::Read && check.dropped == 0) {
        std::fprintf(out, "the app will not load this score: read, no notes\n");
    } else if (check.outcome != ScoreReadOutcome::Read) {
        std::fprintf(out,
                     "the app will not load this score: read, no playable notes (all %s "
                     "outside keys 45 to 86)\n",
                     plural(check.dropped, "note lies", "notes lie").c_str());
    } else if (check.differences() == 0) {
        std::fprintf(out, "the app plays this score as written\n");
    } else {
        std::fprintf(out, "the app plays this score differently: %s\n",
                     plural(check.differences(), "difference", "differences").c_str());
    }
}

// The first line is an object of kind "key", ahead of the findings. A consumer should tell the
// lines apart by "kind", not by position.
void printCheckJson(const ScoreCheck& check, std::FILE* out) {
    JsonLine key;
    key.string("kind", "key")
        .number("fifths", check.key.fifths)
        .string("mode", check.key.mode)
        .boolean("written", check.key.written);
    // The place is added only for a written key, whose part is then a valid index. Unlike in the
    // findings, the part is left out when the score has just one.
    if (check.key.written) {
        key.boolean("modeWritten", check.key.modeWritten).number("measure", check.key.measure);
        const auto& numbers = check.measureNumbers[static_cast<size_t>(check.key.part)];
        const size_t index = static_cast<size_t>(check.key.measure - 1);
        if (index < numbers.size() && !numbers[index].empty())
            key.string("number", numbers[index]);
        if (check.partIds.size() > 1)
            key.string("part", partName(check, check.key.part));
    }
    key.string("names", namesKeyText(check.key.fifths)).print(out);
    for (const Finding& f : check.findings) printFindingJson(check, f, out);
    // The chain runs on a temporary, which lives until the end of the whole statement, so print()
    // still finds its text.
    JsonLine()
        .string("kind", "summary")
        .string("plays", checkVerdict(check))
        .number("differences", check.differences())
        .number("notes", check.notes)
        .number("rests", check.rests)
        .number("dropped", check.dropped)
        .field("duration", jsonSeconds(check.durationSeconds))
        .boolean("practice", check.practiceShown)
        .print(out);
}

}  // namespace pipa::tools
