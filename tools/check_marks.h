#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/check_locate.h"
#include "tools/check_score.h"

namespace tinyxml2 {
class XMLElement;
}

namespace pipa::tools {

// What the document says that the reader does not read, or reads once only.

// The tempo each measure ordinal is written at (index = ordinal; index 0
// unused): the first tempo mark of the measure in the first part that has one
// there, else the tempo left by the marks before (the last mark of a measure),
// else 120. A mark is read as the reader reads its first one.
std::vector<int> writtenTempoByMeasure(const tinyxml2::XMLElement* root);

// The key signature the reader takes: the first key with fifths in the first
// attributes of a measure, parts and measures in document order.
struct WrittenKey {
    bool found = false;
    MeasurePlace place;
    int fifths = 2;
    bool modeWritten = false;
    std::string mode = "major";
};
WrittenKey firstWrittenKey(const tinyxml2::XMLElement* root);

// Grace notes that take time in the reader's walk, per measure: a slashed one
// without a duration gets 3/32 of a quarter's divisions (rounded down), one
// with a duration takes it. Each pushes the notes after it in its part later
// by its length, in 32nd notes.
struct GraceTime {
    int count = 0;
    double units = 0;
};
std::map<MeasurePlace, GraceTime> graceTimes(const tinyxml2::XMLElement* root);

// Repeats, endings, da capo and dal segno, once per measure for all parts.
void appendFormFindings(const tinyxml2::XMLElement* root, std::vector<Finding>& findings);

// Parts for transposing instruments, where their transposition begins or changes.
void appendTransposeFindings(const tinyxml2::XMLElement* root, std::vector<Finding>& findings);

// Directions that look like a wheel-finger mark, counted per measure.
std::map<MeasurePlace, int> wheelFingerMarks(const tinyxml2::XMLElement* root);

}  // namespace pipa::tools
