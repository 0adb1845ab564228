#pragma once

#include <tuple>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}
namespace stage {
class Array;
}

namespace pipa::tools {

struct MeasurePlace {
    int part = 0;     // index of the "part" element, from 0
    int measure = 0;  // ordinal of the "measure" element within its part, from 1

    bool operator<(const MeasurePlace& other) const {
        return std::tie(part, measure) < std::tie(other.part, other.measure);
    }
    bool operator==(const MeasurePlace& other) const {
        return part == other.part && measure == other.measure;
    }
};

struct DroppedNote {
    MeasurePlace place;
    int key = 0;
};

struct LocatedNotes {
    std::vector<MeasurePlace> recordPlaces;  // one per record of the reader's list
    std::vector<DroppedNote> dropped;        // in document order
};

// Finds the measure of every record the reader made of the document `root`
// (`sorted`, its list as it gave it) and of every pitched note it dropped.
// The records carry no measure, so the reader's own walk is run once more to
// get them in document order, and the note elements are matched with them
// one by one; a note is dropped exactly when its key is outside the reader's
// range. False when the document, this walk and `sorted` do not agree
// record for record, which would be a fault here, not in the score.
bool locateNotes(const tinyxml2::XMLElement* root, const stage::Array* sorted,
                 LocatedNotes& located);

}  // namespace pipa::tools
