#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

// The order in which a score's measures are played: repeats played out with
// their times, endings taken on their passes, D.C., D.S., to coda and fine
// followed. Every part follows the order found in the first part.
struct PerformanceOrder {
    // Indexes into a part's measures (from 0), in the order they are played.
    std::vector<size_t> measures;
    // A mark the order could not follow, read as written instead.
    struct Unresolved {
        size_t measure = 0;  // index into the part's measures, from 0
        std::string what;    // "D.S. without a segno"
    };
    std::vector<Unresolved> unresolved;
    // The order would be longer than any song read this way may be; `measures`
    // is then incomplete.
    bool tooLong = false;
};

// More measures than this in the performed order is no song to read.
constexpr size_t kMaxPerformedMeasures = 1000000;

// The order of the first "part" child of `root`'s measures.
PerformanceOrder performanceOrder(const tinyxml2::XMLElement* root);
