#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pipa::tools {

// Every tool refuses a score file the same way, before reading it: why the
// file at `path` is refused ("no such file", "a folder, not a file", "not a
// regular file", "cannot be read (why)", or over the reader's size limit), or
// empty when it may be read.
std::string scoreFileRefusal(const std::string& path);
// The same for a file of any size that is not a score (a recording).
std::string inputFileRefusal(const std::string& path);

// The bytes of the score file, never more than the reader's size limit: false
// with `problem` (as scoreFileRefusal says it) when they cannot be had.
bool readScoreFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem);

}  // namespace pipa::tools
