/*
 * Reads from the parsed MusicXML tree what the score itself says about tempo, key, grace notes,
 * form, transposition and wheel finger, to be compared with what the app plays. The public
 * functions do not depend on each other and can be called in any order; each walks the measures
 * through measuresByPart and keeps no state between calls. Places use the part's index from 0 and
 * the measure's ordinal from 1, not its written number. Two functions append to the caller's
 * findings and leave those already there alone; the tree is only read.
 */
#include "tools/check_marks.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "core/score/score_numbers.h"
#include "core/score/tempo_marks.h"

using tinyxml2::XMLElement;

namespace pipa::tools {

namespace {

constexpr int kUnmarkedTempo = 120;  // the reader's tempo before any mark

// Never null, so callers can pass the result of FirstChildElement unchecked and hand the text
// straight to the number readers or to string functions.
const char* textOf(const XMLElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// A part without measures still gets its empty list; leaving it out would shift the part index of
// every later part. The pointers belong to the document, which must outlive the result.
std::vector<std::vector<const XMLElement*>> measuresByPart(const XMLElement* root) {
    std::vector<std::vector<const XMLElement*>> parts;
    for (const XMLElement* part = root->FirstChildElement("part"); part != nullptr;
         part = part->NextSiblingElement("part")) {
        parts.emplace_back();
        for (const XMLElement* measure = part->FirstChildElement("measure"); measure != nullptr;
             measure = measure->NextSiblingElement("measure"))
            parts.back().push_back(measure);
    }
    return parts;
}

// Folds zero and negative tempi into 0, which the callers take as no mark.
int tempoOfSound(const char* tempoText) {
    const int tempo = soundTempo(tempoText);
    return tempo > 0 ? tempo : 0;
}

// 0 when the direction is no tempo mark the reader would take: a sound's tempo
// comes first, and one that is not positive passes the metronome over.
int tempoOfDirection(const XMLElement* direction) {
    const XMLElement* sound = direction->FirstChildElement("sound");
    if (const char* tempoText = sound != nullptr ? sound->Attribute("tempo") : nullptr)
        return tempoOfSound(tempoText);
    // Only the first direction-type and its first metronome are looked at; a metronome in a later
    // direction-type gives no tempo.
    const XMLElement* type = direction->FirstChildElement("direction-type");
    const XMLElement* metronome = type != nullptr ? type->FirstChildElement("metronome") : nullptr;
    const int tempo = metronome != nullptr ? metronomeTempo(metronome) : 0;
    return tempo > 0 ? tempo : 0;
}

// In document order; a sound of the measure itself counts too, which the
// reader never looks at.
std::vector<int> tempoMarks(const XMLElement* measure) {
    std::vector<int> marks;
    for (const XMLElement* child = measure->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        int tempo = 0;
        if (std::strcmp(child->Name(), "direction") == 0) {
            tempo = tempoOfDirection(child);
        } else if (std::strcmp(child->Name(), "sound") == 0 && child->Attribute("tempo")) {
            tempo = tempoOfSound(child->Attribute("tempo"));
        }
        // Elements without a tempo leave 0 and add nothing, so an empty list means that the
        // measure has no usable mark.
        if (tempo > 0)
            marks.push_back(tempo);
    }
    return marks;
}

// The sound elements of a measure: its own and those of its directions.
std::vector<const XMLElement*> soundsOf(const XMLElement* measure) {
    std::vector<const XMLElement*> sounds;
    for (const XMLElement* child = measure->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "sound") == 0) {
            sounds.push_back(child);
        } else if (std::strcmp(child->Name(), "direction") == 0) {
            for (const XMLElement* sound = child->FirstChildElement("sound"); sound != nullptr;
                 sound = sound->NextSiblingElement("sound"))
                sounds.push_back(sound);
        }
    }
    return sounds;
}

// The Chinese term may stand anywhere in the text, but the English one must be the whole text once
// case, blanks, hyphens and underscores are gone: "Wheel-Finger" and "wheel finger" match, "wheel
// finger ends" does not.
bool looksLikeWheelFinger(const char* text) {
    if (std::strstr(text, "轮指") != nullptr)
        return true;
    std::string compact;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '-' || *c == '_')
            continue;
        // Only the ASCII capitals are changed, so the result does not depend on the locale and the
        // bytes of UTF-8 characters pass through untouched.
        compact += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
    }
    return compact == "wheelfinger";
}

bool isWheelFingerDirection(const XMLElement* direction) {
    for (const XMLElement* type = direction->FirstChildElement("direction-type"); type != nullptr;
         type = type->NextSiblingElement("direction-type")) {
        for (const XMLElement* child = type->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            const bool textual = std::strcmp(child->Name(), "other-direction") == 0 ||
                                 std::strcmp(child->Name(), "words") == 0;
            if (textual && looksLikeWheelFinger(textOf(child)))
                return true;
        }
    }
    return false;
}

}  // namespace

// Gives the tempo at the start of each measure, indexed by ordinal; entry 0 is only filler. Parts
// are taken as sounding together, so the first part with a mark in a measure decides for all of
// them.
std::vector<int> writtenTempoByMeasure(const XMLElement* root) {
    const auto parts = measuresByPart(root);
    size_t measures = 0;
    for (const auto& part : parts) measures = std::max(measures, part.size());
    // Sized by the longest part, so that every ordinal of every part is a valid index.
    std::vector<int> written(measures + 1, kUnmarkedTempo);
    int carried = kUnmarkedTempo;
    for (size_t m = 1; m <= measures; ++m) {
        written[m] = carried;
        for (const auto& part : parts) {
            if (m > part.size())
                continue;
            const std::vector<int> marks = tempoMarks(part[m - 1]);
            if (!marks.empty()) {
                // A measure is named by its first mark but hands on its last. With marks 90 and
                // 140 in measure 3, measure 3 gets 90, and measure 4 gets 140 if it has no mark of
                // its own.
                written[m] = marks.front();
                carried = marks.back();
                break;
            }
        }
    }
    return written;
}

// Searches the first part to its end before the second, so a key late in part 0 wins over one at
// the start of part 1. In each measure only the first attributes and their first key count.
// Without any fifths the result keeps its defaults, with found not set.
WrittenKey firstWrittenKey(const XMLElement* root) {
    WrittenKey written;
    int partIndex = 0;
    for (const auto& part : measuresByPart(root)) {
        for (size_t index = 0; index < part.size(); ++index) {
            const XMLElement* attributes = part[index]->FirstChildElement("attributes");
            const XMLElement* key =
                attributes != nullptr ? attributes->FirstChildElement("key") : nullptr;
            const XMLElement* fifths = key != nullptr ? key->FirstChildElement("fifths") : nullptr;
            // A key without fifths does not end the search; a later measure may still supply one.
            if (fifths == nullptr)
                continue;
            written.found = true;
            written.place = MeasurePlace{partIndex, static_cast<int>(index) + 1};
            written.fifths = readScoreInt(textOf(fifths));
            const XMLElement* mode = key->FirstChildElement("mode");
            written.modeWritten = mode != nullptr;
            written.mode = mode != nullptr ? textOf(mode) : "major";
            return written;
        }
        ++partIndex;
    }
    return written;
}

std::map<MeasurePlace, GraceTime> graceTimes(const XMLElement* root) {
    std::map<MeasurePlace, GraceTime> times;
    // As the reader keeps them: for the whole document, from 256, changed by
    // a measure's first attributes.
    float divisions = 256;
    int partIndex = 0;
    for (const auto& part : measuresByPart(root)) {
        for (size_t index = 0; index < part.size(); ++index) {
            const XMLElement* attributes = part[index]->FirstChildElement("attributes");
            const XMLElement* divisionsElement =
                attributes != nullptr ? attributes->FirstChildElement("divisions") : nullptr;
            if (divisionsElement != nullptr && divisionsElement->GetText() != nullptr) {
                // A value that is not positive leaves the earlier divisions in force, since they
                // are divided by below. Capping at FLT_MAX comes before the cast because
                // converting a double beyond float's range is undefined.
                const double value = readScoreDouble(divisionsElement->GetText());
                if (value > 0)
                    divisions = static_cast<float>(std::min<double>(value, FLT_MAX));
            }
            // At 256 divisions this is 24. Small divisions truncate to 0 (4 gives 0.375), and then
            // a slashed grace note takes no time and is not counted.
            const int slashedDivisions =
                truncateToInt(static_cast<double>(divisions) * 3 * 0.03125);
            for (const XMLElement* note = part[index]->FirstChildElement("note"); note != nullptr;
                 note = note->NextSiblingElement("note")) {
                const XMLElement* grace = note->FirstChildElement("grace");
                // A chord member sounds with the note before it, so counting it would add the same
                // time twice.
                if (grace == nullptr || note->FirstChildElement("chord") != nullptr)
                    continue;
                const XMLElement* duration = note->FirstChildElement("duration");
                // A written duration wins over the slash; a grace note with neither takes no time.
                const int length = duration != nullptr         ? readScoreInt(textOf(duration))
                                   : grace->Attribute("slash") ? slashedDivisions
                                                               : 0;
                // In 32nd notes, eight to a quarter: 24 divisions at 256 a quarter give 0.75.
                const float units = static_cast<float>(length) * 8.0f / divisions;
                // Written as a negation so that a NaN is passed over as well as zero and negative
                // lengths. The map entry is made only after this test, so a measure in the map has
                // at least one grace note that takes time.
                if (!(units > 0))
                    continue;
                GraceTime& time = times[MeasurePlace{partIndex, static_cast<int>(index) + 1}];
                time.count += 1;
                time.units += static_cast<double>(units);
            }
        }
        ++partIndex;
    }
    return times;
}

// Collects endings, repeats and jumps of all parts, without setting a part in the findings. They
// come part by part, not sorted by measure over the whole score.
void appendFormFindings(const XMLElement* root, std::vector<Finding>& findings) {
    // Every part repeats the score's barlines: each is told once.
    std::set<std::tuple<int, FindingKind, std::string, int, int>> told;
    auto add = [&](Finding finding) {
        finding.through = finding.measure;
        // emplace reports true only for a combination not met before. Parts that agree give one
        // finding, while parts that differ, say in the number of times, give one each.
        if (told.emplace(finding.measure, finding.kind, finding.label, finding.repeatFrom,
                         finding.repeatTimes)
                .second)
            findings.push_back(std::move(finding));
    };
    for (const auto& part : measuresByPart(root)) {
        // Both are measure ordinals, with 0 for none yet, and start afresh in each part because
        // the ordinals do.
        int lastForward = 0;
        int lastBackward = 0;
        for (size_t index = 0; index < part.size(); ++index) {
            const int ordinal = static_cast<int>(index) + 1;
            for (const XMLElement* barline = part[index]->FirstChildElement("barline");
                 barline != nullptr; barline = barline->NextSiblingElement("barline")) {
                const XMLElement* ending = barline->FirstChildElement("ending");
                if (ending != nullptr && ending->Attribute("type", "start")) {
                    Finding finding;
                    finding.kind = FindingKind::Ending;
                    finding.measure = ordinal;
                    const char* number = ending->Attribute("number");
                    finding.label = number != nullptr ? number : "";
                    add(std::move(finding));
                }
                const XMLElement* repeat = barline->FirstChildElement("repeat");
                if (repeat == nullptr)
                    continue;
                if (repeat->Attribute("direction", "forward")) {
                    lastForward = ordinal;
                } else if (repeat->Attribute("direction", "backward")) {
                    const char* timesText = repeat->Attribute("times");
                    const int times = timesText != nullptr ? readScoreInt(timesText) : 2;
                    // Back to the last forward sign, else to just after the last
                    // repeat, else to the start.
                    const int from = lastForward > lastBackward ? lastForward : lastBackward + 1;
                    // Set before the test for a single playing, so that such a repeat still bounds
                    // the section after it although it is not told.
                    lastBackward = ordinal;
                    if (times == 1)
                        continue;
                    Finding finding;
                    finding.kind = FindingKind::Repeat;
                    finding.measure = ordinal;
                    finding.repeatFrom = from;
                    // A count of 0 or less is no usable number and falls back to the usual two
                    // playings.
                    finding.repeatTimes = times > 1 ? times : 2;
                    add(std::move(finding));
                }
            }
            for (const XMLElement* sound : soundsOf(part[index])) {
                // When a sound carries both, the D.C. is told and the D.S. is not.
                const char* jump = sound->Attribute("dacapo", "yes")         ? "D.C."
                                   : sound->Attribute("dalsegno") != nullptr ? "D.S."
                                                                             : nullptr;
                if (jump == nullptr)
                    continue;
                Finding finding;
                finding.kind = FindingKind::Jump;
                finding.measure = ordinal;
                finding.label = jump;
                add(std::move(finding));
            }
        }
    }
}

// Tells a transposition where it begins or changes, not in each measure that repeats it. For
// shifts of -2, -2, 0 and -2 there are two findings, at the first and the last: the return to 0 is
// remembered but not told.
void appendTransposeFindings(const XMLElement* root, std::vector<Finding>& findings) {
    int partIndex = 0;
    for (const auto& part : measuresByPart(root)) {
        int semitones = 0;
        for (size_t index = 0; index < part.size(); ++index) {
            for (const XMLElement* attributes = part[index]->FirstChildElement("attributes");
                 attributes != nullptr; attributes = attributes->NextSiblingElement("attributes")) {
                const XMLElement* transpose = attributes->FirstChildElement("transpose");
                if (transpose == nullptr)
                    continue;
                // The limit keeps the product with 12 within 1200 either way, so it cannot
                // overflow, and addClamped looks after the sum. An octave-change of -1 with a
                // chromatic of -2 gives -14; a missing element counts as its empty text.
                const int octaves = std::clamp(
                    readScoreInt(textOf(transpose->FirstChildElement("octave-change"))), -100, 100);
                const int shift = addClamped(
                    readScoreInt(textOf(transpose->FirstChildElement("chromatic"))), octaves * 12);
                if (shift == semitones)
                    continue;
                semitones = shift;
                if (shift == 0)
                    continue;
                Finding finding;
                finding.kind = FindingKind::Transpose;
                finding.part = partIndex;
                finding.measure = static_cast<int>(index) + 1;
                finding.through = finding.measure;
                finding.semitones = shift;
                findings.push_back(std::move(finding));
            }
        }
        ++partIndex;
    }
}

// Counts directions, not texts: one that names the wheel finger twice adds 1. A measure without a
// mark has no entry.
std::map<MeasurePlace, int> wheelFingerMarks(const XMLElement* root) {
    std::map<MeasurePlace, int> marks;
    int partIndex = 0;
    for (const auto& part : measuresByPart(root)) {
        for (size_t index = 0; index < part.size(); ++index) {
            for (const XMLElement* direction = part[index]->FirstChildElement("direction");
                 direction != nullptr; direction = direction->NextSiblingElement("direction")) {
                if (isWheelFingerDirection(direction))
                    ++marks[MeasurePlace{partIndex, static_cast<int>(index) + 1}];
            }
        }
        ++partIndex;
    }
    return marks;
}

}  // namespace pipa::tools
