#pragma once

#include <cstddef>
#include <string>

// The two pieces of work the reading benchmarks compare. Each returns what it
// got, so that a run that read nothing is never counted.
namespace pipa::bench {

using ScoreWork = size_t (*)(const std::string&);

// File to sorted records, records freed: the number of records.
size_t readScore(const std::string& path);

// tinyxml2's load with its defaults, as the reader loads; the document goes at
// the end. 1 for a loaded document.
size_t loadWithTinyxml2(const std::string& path);

}  // namespace pipa::bench
