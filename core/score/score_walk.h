#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}
struct PerformanceOrder;
namespace stage {
class Array;
}

// A record as the walk finds it: plain and small, so that the parsed document
// can be freed before the list's objects are made, and sorted cheaply.
struct NoteDraft {
    int32_t noteId = 0;
    int32_t key = 0;
    int32_t staff = 0;
    int32_t tempo = 0;
    float position = 0;
    float duration = 0;
    float startTime = 0;
    float endTime = 0;
    int32_t fifths = 0;
    int32_t measure = 0;
    int32_t occurrence = 0;  // the performed reading's pass through `measure`; else 0
    uint32_t mode = 0;       // index into ScoreDrafts::texts
    uint32_t technique = 0;  // index into ScoreDrafts::texts
    bool arpeggiate = false;
    bool grace = false;
    bool tieStart = false;
    bool tieStop = false;
};

struct ScoreDrafts {
    std::vector<NoteDraft> notes;
    // The texts records carry (modes and techniques), each kept once in a row:
    // index 0 is the empty text.
    std::vector<std::string> texts;
};

// A draft for every note and rest of every "part" child of `root`, timed in
// seconds, in document order (not yet sorted).
void walkScoreParts(const tinyxml2::XMLElement* root, ScoreDrafts& drafts);

// A performed song may have no more notes and rests than this, nor last
// longer than kMaxPerformedSeconds.
constexpr size_t kMaxPerformedRecords = 100000;
constexpr float kMaxPerformedSeconds = 6 * 3600;

// The walk as the score is performed: every part's measures in `order`, every
// tempo mark from where it stands (those of the first part for all parts),
// transposing parts at sounding pitch, slashed grace notes taking their time
// from the note before them and single-note tremolos as the wheel finger.
// False, with the drafts incomplete, when the song would have more records or
// last longer than a performed song may.
bool walkPerformedScore(const tinyxml2::XMLElement* root, const PerformanceOrder& order,
                        ScoreDrafts& drafts);

// Appends a SongBook record for each draft, in the order given (every index
// once), or in document order when `order` is empty. A record that cannot be
// allocated is left out.
void appendRecords(const ScoreDrafts& drafts, const std::vector<size_t>& order,
                   stage::Array* notes);

// The walk and appendRecords together: the document's records, unsorted.
void walkScoreParts(const tinyxml2::XMLElement* root, stage::Array* notes);
