/*
 * Turns a finished score check into output, either as sentences for a person or as one JSON object
 * per line. Both printers go through the findings in the order the check holds them and end with
 * totals and a verdict. Small helpers build the names of parts and measures and the lists of keys,
 * so the same place is named alike in both forms. Nothing is changed in the check; the text goes
 * to the stream the caller passes.
 */
#include "tools/check_report.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/json_text.h"

namespace pipa::tools {

namespace {

// Gives "60, 64" for two values and an empty string for none. The JSON arrays are built from it
// too, so the separator has to stay valid there.
std::string joined(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(values[i]);
    }
    return text;
}

// Takes whole phrases, so a verb can change along with its noun. A count of 0 takes the plural
// form.
std::string plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string keyList(const std::vector<int>& keys) {
    return std::string(keys.size() == 1 ? "key " : "keys ") + joined(keys);
}

// Prefers the number written in the score and falls back to the ordinal when it is empty or
// missing. A score whose first measure is numbered "0" thus has ordinal 1 shown as "0". A negative
// part stands for the whole score and uses the numbers of the first part, so the check must hold
// at least one part.
std::string measureName(const ScoreCheck& check, int part, int ordinal) {
    const auto& numbers = check.measureNumbers[static_cast<size_t>(part < 0 ? 0 : part)];
    const size_t index = static_cast<size_t>(ordinal - 1);
    if (index < numbers.size() && !numbers[index].empty())
        return numbers[index];
    return std::to_string(ordinal);
}

// Unlike measureName, this needs a part index of 0 or more; callers test for that first. A part
// without an id is named by position, counted from 1.
std::string partName(const ScoreCheck& check, int part) {
    const std::string& id = check.partIds[static_cast<size_t>(part)];
    return id.empty() ? std::to_string(part + 1) : id;
}

std::string placeText(const ScoreCheck& check, const Finding& f) {
    std::string text;
    // The part is left out when the finding concerns all parts or the score has just one.
    if (f.part >= 0 && check.partIds.size() > 1)
        text = "part " + partName(check, f.part) + ", ";
    if (f.through > f.measure)
        return text + "measures " + measureName(check, f.part, f.measure) + " to " +
               measureName(check, f.part, f.through);
    return text + "measure " + measureName(check, f.part, f.measure);
}

// Reads just the fields that belong to the finding's kind, so whoever creates a finding must have
// filled those in.
std::string findingText(const ScoreCheck& check, const Finding& f) {
    switch (f.kind) {
        case FindingKind::Dropped:
            return plural(f.count, "note", "notes") + " dropped (" + keyList(f.keys) +
                   " outside 45 to 86)";
        case FindingKind::Tempo:
            return "played at " + std::to_string(f.playedTempo) + ", written " +
                   std::to_string(f.writtenTempo) +
                   " (the app keeps its first tempo direction's tempo throughout)";
        case FindingKind::Transpose:
            return "written for a transposing instrument that sounds " +
                   plural(std::abs(f.semitones), "semitone", "semitones") +
                   (f.semitones < 0 ? " lower" : " higher") + "; the app plays the written pitches";
        case FindingKind::Repeat:
            // The count is mentioned from 3 times on, since a plain repeat already means twice.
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
        case FindingKind::Chord:
            // The spread is kept in seconds and shown as rounded milliseconds: 0.0334 becomes 33.
            return "chord of " + std::to_string(f.count) + " notes (" + keyList(f.keys) +
                   ") struck over " +
                   std::to_string(static_cast<int>(std::lround(f.spreadSeconds * 1000))) +
                   " ms, one note a frame";
        case FindingKind::WheelLost:
            return plural(f.count, "wheel-finger mark reaches", "wheel-finger marks reach") +
                   " no struck note (write other-direction \"WheelFinger\" just before the note)";
        case FindingKind::Wheel:
            return "wheel finger on " + keyList(f.keys);
    }
    return "";
}

// Seconds to the millisecond; a score's times are finite (the reader refuses others).
std::string jsonSeconds(double seconds) {
    // The largest float has 39 digits before the point, so with sign, point, three decimals and
    // the end mark it takes 45 characters and fits.
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// Collects the fields of one JSON object in call order. The opening brace is written with the
// first field and the closing one by print, so at least one field must be added before printing.
// The adding methods return the object itself, which lets calls be chained.
class JsonLine {
public:
    // The value is inserted as it stands, so it must already be valid JSON; the name is quoted
    // here. The other adding methods convert their value and end up here.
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
    void print(std::FILE* out) const { std::fprintf(out, "%s}\n", text_.c_str()); }

private:
    std::string text_;
};

void printFindingJson(const ScoreCheck& check, const Finding& f, std::FILE* out) {
    JsonLine line;
    line.number("measure", f.measure);
    const auto& numbers = check.measureNumbers[static_cast<size_t>(f.part < 0 ? 0 : f.part)];
    // The written number is given beside the ordinal when there is one; otherwise the field is
    // left out rather than sent empty. The ordinal starts at 1, hence the minus 1 in the index.
    if (static_cast<size_t>(f.measure) <= numbers.size() && !numbers[f.measure - 1].empty())
        line.string("number", numbers[f.measure - 1]);
    // A finding about the whole score has no part field, which is how a consumer tells it from one
    // about a single part.
    if (f.part >= 0)
        line.string("part", partName(check, f.part));
    line.string("kind", findingKindName(f.kind)).boolean("differs", isDifference(f.kind));
    switch (f.kind) {
        case FindingKind::Dropped:
        case FindingKind::Practice:
        case FindingKind::Wheel:
            line.number("count", f.count).numbers("keys", f.keys);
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

// A score that was read but gave no records also counts as "not at all", whatever findings it has.
const char* checkVerdict(const ScoreCheck& check) {
    if (check.outcome != ScoreReadOutcome::Read)
        return "not at all";
    return check.differences() == 0 ? "as written" : "differently";
}

void printCheckText(const ScoreCheck& check, std::FILE* out) {
    for (const Finding& f : check.findings)
        std::fprintf(out, "%s: %s\n", placeText(check, f).c_str(), findingText(check, f).c_str());
    // Notes and rests count the records the reader made, so dropped notes are in neither figure.
    std::fprintf(
        out, "summary: %s and %s played, %s dropped; duration %.1f s; practice button %s\n",
        plural(check.notes, "note", "notes").c_str(), plural(check.rests, "rest", "rests").c_str(),
        std::to_string(check.dropped).c_str(), static_cast<double>(check.durationSeconds),
        check.practiceShown ? "shown" : "hidden");
    // The outcome is tested before the differences, because a score that will not load can have
    // findings too. Dropped notes decide whether it is described as having no notes or none that
    // are playable.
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

void printCheckJson(const ScoreCheck& check, std::FILE* out) {
    for (const Finding& f : check.findings) printFindingJson(check, f, out);
    // The summary is written even when there are no findings, so the output ends with this object
    // in either case. The temporary line lives until the end of the whole expression, after print
    // has run.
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
