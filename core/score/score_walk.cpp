#include "core/score/score_walk.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/score/performance_order.h"
#include "core/score/pitch_names.h"
#include "core/score/score_numbers.h"
#include "core/score/song_book.h"
#include "core/score/tempo_marks.h"
#include "stage/array.h"

using tinyxml2::XMLElement;

namespace {

// tinyxml2 takes nodes from pools in document order, so the nodes the walk
// reads next lie a little further on in memory. Asking for them ahead keeps
// the walk from waiting for memory at every node: it reads a large score in
// less than half the time. A prefetch never faults, whatever the address.
constexpr uintptr_t kPrefetchAhead = 8192;

inline void prefetchAhead(const tinyxml2::XMLNode* node) {
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(node) + kPrefetchAhead;
    __builtin_prefetch(reinterpret_cast<const void*>(ahead));
    __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64));
}

// Never returns null: a missing element or one without text gives "", which readScoreInt reads as
// 0, so callers can pass a child that was not found.
const char* textOf(const XMLElement* element) {
    if (element != nullptr && element->FirstChild() != nullptr)
        prefetchAhead(element->FirstChild());
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// strcmp without the library call: most names differ from the one looked
// for in their first letter.
inline bool isNamed(const char* name, const char* wanted) {
    while (*name == *wanted) {
        if (*name == '\0')
            return true;
        ++name;
        ++wanted;
    }
    return false;
}

bool named(const XMLElement* element, const char* name) {
    return isNamed(element->Name(), name);
}

// FirstChildElement(name), with the cheaper comparison.
const XMLElement* firstChildNamed(const XMLElement* parent, const char* name) {
    for (const XMLElement* child = parent->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (named(child, name))
            return child;
    }
    return nullptr;
}

// A double that does not fit a float becomes the largest float of its sign.
float narrowToFloat(double value) {
    // Only finite values are capped, so infinity and NaN pass through; a value too small for a
    // float becomes 0, which unitsOf checks for.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(value);
}

// A tempo mark as the performed reading meets it: in which performed measure,
// how far into it (32nd notes), and its tempo.
struct TempoChange {
    size_t step = 0;
    float offset = 0;
    int tempo = 0;
};

// The tempo before the score's first tempo mark.
constexpr int kUnmarkedTempo = 120;

// The note that later ones on the same staff take their time from: start and end are in seconds,
// position in units from the start of the part, eight to a quarter note.
struct LastNote {
    float start = 0;
    float position = 0;
    float end = 0;
};

// The children of a "note" that the reader looks at: the first of each name.
struct NoteParts {
    const XMLElement* chord = nullptr;
    const XMLElement* grace = nullptr;
    const XMLElement* duration = nullptr;
    const XMLElement* staff = nullptr;
    const XMLElement* pitch = nullptr;
    const XMLElement* notations = nullptr;

    explicit NoteParts(const XMLElement* note) {
        // One pass over the children instead of one search per name; the first
        // letter rules out most names without a comparison.
        for (const XMLElement* child = note->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            prefetchAhead(child);
            const char* name = child->Name();
            const XMLElement** slot = nullptr;
            switch (name[0]) {
                case 'c':
                    slot = isNamed(name, "chord") ? &chord : nullptr;
                    break;
                case 'g':
                    slot = isNamed(name, "grace") ? &grace : nullptr;
                    break;
                case 'd':
                    slot = isNamed(name, "duration") ? &duration : nullptr;
                    break;
                case 's':
                    slot = isNamed(name, "staff") ? &staff : nullptr;
                    break;
                case 'p':
                    slot = isNamed(name, "pitch") ? &pitch : nullptr;
                    break;
                case 'n':
                    slot = isNamed(name, "notations") ? &notations : nullptr;
                    break;
                default:
                    break;
            }
            if (slot != nullptr && *slot == nullptr)
                *slot = child;
        }
    }
};

// The children of a "pitch" that give its key: the first of each name.
struct PitchParts {
    const XMLElement* step = nullptr;
    const XMLElement* octave = nullptr;
    const XMLElement* alter = nullptr;

    explicit PitchParts(const XMLElement* pitch) {
        for (const XMLElement* child = pitch->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            const char* name = child->Name();
            const XMLElement** slot = isNamed(name, "step")     ? &step
                                      : isNamed(name, "octave") ? &octave
                                      : isNamed(name, "alter")  ? &alter
                                                                : nullptr;
            if (slot != nullptr && *slot == nullptr)
                *slot = child;
        }
    }
};

// The app's own name for the wheel finger, which a single-note tremolo also means.
constexpr char kWheelFingerText[] = "WheelFinger";

// The drafts' texts start with the empty text and "major".
constexpr uint32_t kMajorText = 1;

class ScoreWalk {
public:
    explicit ScoreWalk(ScoreDrafts& drafts) : drafts_(drafts) {
        drafts_.notes.clear();
        // Entries 0 and 1 must stay in this order: textIndex returns 0 for an empty text, and
        // mode_ starts at 1.
        drafts_.texts.assign({std::string(), "major"});
    }

    // Note ids and measure numbers begin again for each part, so they are unique only within one.
    // Tempo, key and divisions are not reset, and the drafts of earlier parts stay in the list.
    void readPart(const XMLElement* part) {
        measureStart_ = 0;
        lastUpper_ = LastNote();
        lastLower_ = LastNote();
        currentStaff_ = 1;
        noteCount_ = 0;
        measureNumber_ = 0;
        for (const XMLElement* measure = part->FirstChildElement("measure"); measure != nullptr;
             measure = measure->NextSiblingElement("measure")) {
            ++measureNumber_;
            // These reads must come before walkMeasure, which derives its time scale from
            // divisions and tempo. Tempo and key are each looked for until found and then stay
            // fixed; notes in earlier measures keep the defaults of 120 and 2 fifths in major.
            readDivisions(measure);
            if (!tempoFound_)
                readTempo(measure);
            if (!keyFound_)
                readKey(measure);
            walkMeasure(measure);
        }
    }

    // The part's measures in the performed order. The first part read sets the
    // tempo changes every later part follows. False when the song grows past
    // what a performed song may be.
    bool readPartPerformed(const XMLElement* part, const PerformanceOrder& order) {
        performed_ = true;
        measureStart_ = 0;
        lastUpper_ = LastNote();
        lastLower_ = LastNote();
        currentStaff_ = 1;
        noteCount_ = 0;
        transposeShift_ = 0;
        nextTempoChange_ = 0;
        tempo_ = kUnmarkedTempo;
        std::vector<const XMLElement*> measures;
        for (const XMLElement* measure = part->FirstChildElement("measure"); measure != nullptr;
             measure = measure->NextSiblingElement("measure"))
            measures.push_back(measure);
        std::vector<int32_t> played(measures.size(), 0);
        for (step_ = 0; step_ < order.measures.size(); ++step_) {
            const size_t index = order.measures[step_];
            if (index >= measures.size())
                continue;
            const XMLElement* measure = measures[index];
            measureNumber_ = static_cast<int32_t>(index) + 1;
            occurrence_ = ++played[index];
            readDivisions(measure);
            readTranspose(measure);
            if (!keyFound_)
                readKey(measure);
            walkMeasure(measure);
            if (tooLong_)
                return false;
        }
        tempoOwner_ = true;
        return true;
    }

private:
    void readTranspose(const XMLElement* measure) {
        const XMLElement* attributes = firstChildNamed(measure, "attributes");
        const XMLElement* transpose =
            attributes != nullptr ? attributes->FirstChildElement("transpose") : nullptr;
        if (transpose == nullptr)
            return;
        const int octaves = std::clamp(
            readScoreInt(textOf(transpose->FirstChildElement("octave-change"))), -10, 10);
        const int chromatic =
            std::clamp(readScoreInt(textOf(transpose->FirstChildElement("chromatic"))), -120, 120);
        transposeShift_ = chromatic + octaves * 12;
    }

    // The fifths of a key sounded `semitones` higher: each semitone is seven
    // fifths, kept within seven sharps or flats.
    static int transposedFifths(int fifths, int semitones) {
        int shifted = (fifths + semitones * 7) % 12;
        if (shifted > 7)
            shifted -= 12;
        if (shifted < -7)
            shifted += 12;
        // A key of more than six sharps or flats keeps the side it was written on.
        if (shifted == 6 && fifths < 0)
            shifted = -6;
        return shifted;
    }

    // The tempo of a direction, as readTempo takes it; 0 for none.
    static int directionTempo(const XMLElement* direction) {
        const XMLElement* sound = direction->FirstChildElement("sound");
        const char* tempoText = sound != nullptr ? sound->Attribute("tempo") : nullptr;
        if (tempoText != nullptr)
            return std::max(soundTempo(tempoText), 0);
        const XMLElement* type = firstChildNamed(direction, "direction-type");
        const XMLElement* metronome =
            type != nullptr ? type->FirstChildElement("metronome") : nullptr;
        return metronome != nullptr ? std::max(metronomeTempo(metronome), 0) : 0;
    }

    // A new tempo from `position` on: both staves' timing restarts there, so
    // the time already passed keeps the tempo it was played at.
    void changeTempo(float position, int tempo) {
        if (tempo == tempo_)
            return;
        const float oldSeconds = (60.0f / static_cast<float>(tempo_)) * 0.125f;
        for (LastNote* last : {&lastUpper_, &lastLower_}) {
            last->start = last->start + (position - last->position) * oldSeconds;
            last->position = position;
        }
        tempo_ = tempo;
        secondsPerUnit_ = (60.0f / static_cast<float>(tempo_)) * 0.125f;
    }

    // The first part's tempo changes up to `offset` into this measure, for a
    // later part.
    void followTempoChanges(float offset) {
        while (nextTempoChange_ < tempoChanges_.size()) {
            const TempoChange& change = tempoChanges_[nextTempoChange_];
            if (change.step > step_ || (change.step == step_ && change.offset > offset))
                return;
            changeTempo(change.step == step_ ? measureStart_ + change.offset : measureStart_,
                        change.tempo);
            ++nextTempoChange_;
        }
    }

    // Takes the first "attributes" of the measure, so its value holds from the measure's first
    // note on, wherever the element stands. A missing, zero or negative value keeps the previous
    // divisions.
    void readDivisions(const XMLElement* measure) {
        const XMLElement* attributes = firstChildNamed(measure, "attributes");
        const XMLElement* divisions =
            attributes != nullptr ? attributes->FirstChildElement("divisions") : nullptr;
        if (divisions == nullptr || divisions->GetText() == nullptr)
            return;
        double value = readScoreDouble(divisions->GetText());
        if (value > 0)
            divisions_ = narrowToFloat(value);
    }

    void readTempo(const XMLElement* measure) {
        for (const XMLElement* direction = measure->FirstChildElement("direction");
             direction != nullptr; direction = direction->NextSiblingElement("direction")) {
            const XMLElement* sound = direction->FirstChildElement("sound");
            const char* tempoText = sound != nullptr ? sound->Attribute("tempo") : nullptr;
            if (tempoText != nullptr) {
                // A sound's tempo that is not positive passes over this direction
                // entirely; its metronome is not consulted.
                int candidate = soundTempo(tempoText);
                if (candidate > 0) {
                    setTempo(candidate);
                    return;
                }
                continue;
            }
            const XMLElement* type = firstChildNamed(direction, "direction-type");
            const XMLElement* metronome =
                type != nullptr ? type->FirstChildElement("metronome") : nullptr;
            int candidate = metronome != nullptr ? metronomeTempo(metronome) : 0;
            if (candidate > 0) {
                setTempo(candidate);
                return;
            }
        }
    }

    void setTempo(int tempo) {
        tempo_ = tempo;
        tempoFound_ = true;
    }

    void readKey(const XMLElement* measure) {
        const XMLElement* attributes = firstChildNamed(measure, "attributes");
        const XMLElement* key =
            attributes != nullptr ? attributes->FirstChildElement("key") : nullptr;
        if (key == nullptr)
            return;
        // The mode is optional in a key: without one the key counts as major.
        // A key without fifths (one written note by note) gives no key.
        const XMLElement* fifths = key->FirstChildElement("fifths");
        if (fifths == nullptr)
            return;
        const XMLElement* mode = key->FirstChildElement("mode");
        mode_ = mode != nullptr ? textIndex(textOf(mode)) : kMajorText;
        fifths_ = readScoreInt(textOf(fifths));
        if (performed_)
            fifths_ = transposedFifths(fifths_, transposeShift_);
        keyFound_ = true;
    }

    void walkMeasure(const XMLElement* measure) {
        pendingText_.clear();
        upperOffset_ = 0;
        lowerOffset_ = 0;
        furthestOffset_ = 0;
        float quarterSeconds = 60.0f / static_cast<float>(tempo_);
        secondsPerUnit_ = quarterSeconds * 0.125f;
        slashedGraceDuration_ = truncateToInt(static_cast<double>(divisions_) * 3 * 0.03125);
        if (performed_ && tempoOwner_)
            followTempoChanges(0);

        for (const XMLElement* child = measure->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            if (named(child, "note")) {
                readNote(child);
            } else if (named(child, "direction")) {
                if (performed_ && !tempoOwner_) {
                    const int tempo = directionTempo(child);
                    if (tempo > 0) {
                        const float offset = currentStaff_ == 2 ? lowerOffset_ : upperOffset_;
                        tempoChanges_.push_back(TempoChange{step_, offset, tempo});
                        changeTempo(measureStart_ + offset, tempo);
                    }
                }
                readDirectionText(child);
            } else if (named(child, "backup")) {
                const XMLElement* duration = firstChildNamed(child, "duration");
                if (duration == nullptr)
                    continue;
                // A backup always returns to the measure start, whatever its length.
                upperOffset_ = 0;
                lowerOffset_ = 0;
                float units = unitsOf(readScoreInt(textOf(duration)));
                float back = units * secondsPerUnit_;
                lastUpper_.end -= back;
                lastLower_.end -= back;
            } else if (named(child, "forward")) {
                const XMLElement* duration = firstChildNamed(child, "duration");
                if (duration == nullptr)
                    continue;
                float units = unitsOf(readScoreInt(textOf(duration)));
                if (currentStaff_ == 1) {
                    advance(upperOffset_, units);
                } else if (currentStaff_ == 2) {
                    advance(lowerOffset_, units);
                }
            }
        }
        // The measure is as long as the furthest point any staff reached in it,
        // not where the staff walked last ended, so a backup before a shorter
        // staff does not pull every later note earlier.
        measureStart_ += furthestOffset_;
    }

    // Keeps the text for the next note in pendingText_. A direction with a metronome and no
    // "other-direction" leaves a waiting text in place, while other kinds clear it.
    void readDirectionText(const XMLElement* direction) {
        const XMLElement* type = firstChildNamed(direction, "direction-type");
        if (type == nullptr) {
            pendingText_.clear();
        } else if (const XMLElement* other = firstChildNamed(type, "other-direction")) {
            pendingText_ = textOf(other);
        } else if (firstChildNamed(type, "metronome") == nullptr) {
            pendingText_.clear();
        }
    }

    void readNote(const XMLElement* note) {
        NoteParts parts(note);
        bool chord = parts.chord != nullptr;
        bool grace = parts.grace != nullptr;
        int durationDivisions = 0;
        if (parts.duration != nullptr) {
            durationDivisions = readScoreInt(textOf(parts.duration));
        } else if (grace && parts.grace->Attribute("slash") != nullptr) {
            durationDivisions = slashedGraceDuration_;
        }
        // Performed, a slashed grace note without a duration takes its time from
        // the note before it: the bar keeps its length.
        const bool stealsTime = performed_ && grace && parts.duration == nullptr &&
                                parts.grace->Attribute("slash") != nullptr;
        if (parts.staff != nullptr)
            currentStaff_ = readScoreInt(textOf(parts.staff));
        bool upper = currentStaff_ == 1;
        if (performed_ && tempoOwner_ && !chord)
            followTempoChanges(upper ? upperOffset_ : lowerOffset_);

        bool pitched = parts.pitch != nullptr;
        int key = -1;
        bool tieStart = false;
        bool tieStop = false;
        bool arpeggiate = false;
        if (pitched) {
            key = soundingKey(parts.pitch);
            readNotations(parts.notations, tieStart, tieStop, arpeggiate);
            if (performed_) {
                key = addClamped(key, transposeShift_);
                if (pendingText_.empty() && hasSingleTremolo(parts.notations))
                    pendingText_ = kWheelFingerText;
            }
        }

        float units = unitsOf(durationDivisions);
        float position = measureStart_ + (upper ? upperOffset_ : lowerOffset_);
        LastNote& last = upper ? lastUpper_ : lastLower_;
        float& offset = upper ? upperOffset_ : lowerOffset_;

        if (pitched && (key < kLowestScoreKey || key > kHighestScoreKey)) {
            pendingText_.clear();
            if (chord)
                return;
            if (stealsTime)
                return;
            // Still the note the next chord members take their time from.
            if (!(grace && upper)) {
                LastNote dropped;
                dropped.position = position;
                SongBook::timesFor(tempo_, position, units, last.start, last.position,
                                   dropped.start, dropped.end);
                last = dropped;
            }
            advance(offset, units);
            return;
        }

        NoteDraft record;
        record.noteId = noteCount_;
        record.key = key;
        record.staff = currentStaff_;
        record.tempo = tempo_;
        record.position = position;
        record.duration = units;
        record.mode = mode_;
        record.fifths = fifths_;
        record.arpeggiate = arpeggiate;
        record.grace = grace;
        record.tieStart = tieStart;
        record.tieStop = tieStop;
        record.technique = pendingText_.empty() ? 0 : textIndex(pendingText_.c_str());
        record.measure = measureNumber_;
        record.occurrence = occurrence_;

        if (stealsTime && chord && !drafts_.notes.empty()) {
            // A further note of a grace chord sounds with the chord's first.
            const NoteDraft& first = drafts_.notes.back();
            record.position = first.position;
            record.startTime = first.startTime;
            record.endTime = first.endTime;
        } else if (stealsTime && !chord) {
            float end = 0;
            SongBook::timesFor(tempo_, position, 0, last.start, last.position, end, end);
            record.endTime = end;
            record.startTime = end - units * secondsPerUnit_;
        } else if (chord) {
            record.position = last.position;
            record.startTime = last.start;
            record.endTime = last.end;
        } else {
            SongBook::timesFor(tempo_, position, units, last.start, last.position, record.startTime,
                               record.endTime);
            if (pitched && grace && upper) {
                placeUpperGrace(record);
            } else {
                last = LastNote{record.startTime, record.position, record.endTime};
            }
        }

        const NoteDraft* previous = drafts_.notes.empty() ? nullptr : &drafts_.notes.back();
        if (pitched && arpeggiate && chord && previous != nullptr && previous->arpeggiate) {
            // Each further note of a rolled chord sounds 75 ms after the one before.
            record.startTime = previous->startTime + 0.075f;
            record.endTime = previous->endTime + 0.075f;
        }

        drafts_.notes.push_back(record);
        pendingText_.clear();
        ++noteCount_;
        if (performed_ && (drafts_.notes.size() > kMaxPerformedRecords ||
                           !(record.endTime <= kMaxPerformedSeconds)))
            tooLong_ = true;
        if (!chord && !stealsTime)
            advance(offset, units);
    }

    // The index of a text in the drafts' table; a text equal to the last one
    // added shares its entry, which keeps runs of one technique small.
    uint32_t textIndex(const char* text) {
        if (text[0] == '\0')
            return 0;
        // Only the last entry is compared, so the run "a", "a", "b", "a" adds three entries.
        // back() is valid because the constructor adds two.
        if (drafts_.texts.back() != text)
            drafts_.texts.emplace_back(text);
        return static_cast<uint32_t>(drafts_.texts.size() - 1);
    }

    // A grace note on the upper staff ends where this part's previous record
    // ends; the part's first record starts the timing of both staves instead.
    void placeUpperGrace(NoteDraft& record) {
        // This test also keeps back() below valid, since a note already kept in this part means
        // that the list is not empty.
        if (noteCount_ == 0) {
            lastUpper_ = LastNote{record.startTime, record.position, record.endTime};
            lastLower_ = lastUpper_;
            return;
        }
        const NoteDraft& previous = drafts_.notes.back();
        float length = record.endTime - record.startTime;
        // The end moves to the previous record's end and the length is kept: with that end at 2.0
        // s and a length of 0.1 s, the grace note runs from 1.9 to 2.0.
        record.endTime = previous.endTime;
        record.startTime = record.endTime - length;
    }

    // F in octave 4 with alter 1 gives 65, stores 1 at index 44 and returns 66. A pitch without
    // "alter" stores 0 over an earlier value. An unknown step gives tone 0, whose index -21 lies
    // outside the table, so the range check must stay.
    int soundingKey(const XMLElement* pitch) {
        PitchParts parts(pitch);
        int unaltered = toneFromStepAndOctave(textOf(parts.step), textOf(parts.octave));
        int alter = parts.alter != nullptr ? readScoreInt(textOf(parts.alter)) : 0;
        int index = unaltered - kLowestTableKey;
        if (index >= 0 && index < kAccidentalTableSize)
            noteAccidental[index] = alter;
        return addClamped(unaltered, alter);
    }

    static bool hasSingleTremolo(const XMLElement* notations) {
        if (notations == nullptr)
            return false;
        for (const XMLElement* ornaments = notations->FirstChildElement("ornaments");
             ornaments != nullptr; ornaments = ornaments->NextSiblingElement("ornaments")) {
            const XMLElement* tremolo = ornaments->FirstChildElement("tremolo");
            if (tremolo == nullptr)
                continue;
            const char* type = tremolo->Attribute("type");
            if (type == nullptr || std::strcmp(type, "single") == 0)
                return true;
        }
        return false;
    }

    // Compares the value of each "tied" element's first attribute, whatever that attribute's name.
    // One note can set both flags, as when one tie ends and another begins.
    static void readNotations(const XMLElement* notations, bool& tieStart, bool& tieStop,
                              bool& arpeggiate) {
        if (notations == nullptr)
            return;
        for (const XMLElement* tied = notations->FirstChildElement("tied"); tied != nullptr;
             tied = tied->NextSiblingElement("tied")) {
            const tinyxml2::XMLAttribute* first = tied->FirstAttribute();
            if (first == nullptr)
                continue;
            if (std::strcmp(first->Value(), "stop") == 0)
                tieStop = true;
            if (std::strcmp(first->Value(), "start") == 0)
                tieStart = true;
        }
        arpeggiate = notations->FirstChildElement("arpeggiate") != nullptr;
    }

    float unitsOf(int durationDivisions) const {
        // Divisions too small for a float leave no finite position; the
        // reading is refused for that instead of dividing by zero.
        if (divisions_ == 0.0f)
            return std::numeric_limits<float>::infinity();
        // With 4 divisions a duration of 2 gives 2 * 8 / 4 = 4 units, an eighth note.
        float eighths = static_cast<float>(durationDivisions) * 8.0f;
        return eighths / divisions_;
    }

    // Offsets move forward only here, so that furthestOffset_ sees each step. A staff of 32 units,
    // a backup and a staff of 16 leave the measure 32 long.
    void advance(float& offset, float units) {
        offset += units;
        furthestOffset_ = std::max(furthestOffset_, offset);
    }

    ScoreDrafts& drafts_;

    // Whole document.
    float divisions_ = 256;
    int tempo_ = 120;
    uint32_t mode_ = kMajorText;
    int fifths_ = 2;
    bool tempoFound_ = false;
    bool keyFound_ = false;

    // Per part.
    float measureStart_ = 0;
    int32_t measureNumber_ = 0;
    LastNote lastUpper_;
    LastNote lastLower_;
    int currentStaff_ = 1;
    int noteCount_ = 0;

    // The performed reading.
    bool performed_ = false;
    bool tempoOwner_ = false;  // the first part is read: later parts follow its tempi
    bool tooLong_ = false;
    std::vector<TempoChange> tempoChanges_;
    size_t nextTempoChange_ = 0;
    size_t step_ = 0;  // the place in the performed order
    int32_t occurrence_ = 0;
    int transposeShift_ = 0;

    // Per measure.
    float upperOffset_ = 0;
    float lowerOffset_ = 0;
    float furthestOffset_ = 0;
    std::string pendingText_;
    float secondsPerUnit_ = 0;
    int slashedGraceDuration_ = 0;
};

}  // namespace

// Clears the drafts through the constructor, then reads the parts one after another. One walk
// serves them all, so a tempo found in the first part also times the second. root must not be
// null.
void walkScoreParts(const XMLElement* root, ScoreDrafts& drafts) {
    ScoreWalk walk(drafts);
    for (const XMLElement* part = root->FirstChildElement("part"); part != nullptr;
         part = part->NextSiblingElement("part")) {
        walk.readPart(part);
    }
}

bool walkPerformedScore(const XMLElement* root, const PerformanceOrder& order,
                        ScoreDrafts& drafts) {
    ScoreWalk walk(drafts);
    for (const XMLElement* part = root->FirstChildElement("part"); part != nullptr;
         part = part->NextSiblingElement("part")) {
        if (!walk.readPartPerformed(part, order))
            return false;
    }
    return true;
}

void appendRecords(const ScoreDrafts& drafts, const std::vector<size_t>& order,
                   stage::Array* notes) {
    const size_t count = drafts.notes.size();
    notes->reserve(notes->count() + count);
    for (size_t k = 0; k < count; ++k) {
        const NoteDraft& draft = drafts.notes[order.empty() ? k : order[k]];
        SongBook* record = SongBook::initWithID(draft.noteId, 0, draft.key, draft.staff,
                                                draft.tempo, draft.position, draft.duration);
        if (record == nullptr)
            continue;
        record->startTime = draft.startTime;
        record->endTime = draft.endTime;
        record->mode = drafts.texts[draft.mode];
        record->fifths = draft.fifths;
        record->arpeggiate = draft.arpeggiate;
        record->grace = draft.grace;
        record->tieStart = draft.tieStart;
        record->tieStop = draft.tieStop;
        record->technique = drafts.texts[draft.technique];
        record->measure = draft.measure;
        record->occurrence = draft.occurrence;
        notes->addObject(record);
    }
}

void walkScoreParts(const XMLElement* root, stage::Array* notes) {
    ScoreDrafts drafts;
    walkScoreParts(root, drafts);
    appendRecords(drafts, {}, notes);
}
