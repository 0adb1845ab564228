#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Far above what any MusicXML element carries.
constexpr size_t kMaxAttributesPerElement = 100;

// Turns the bytes of a score file into text the XML reader accepts, or says
// why it cannot. Notation programs write files the reader would refuse:
// UTF-16 with a byte-order mark (transcoded to UTF-8 here) and processing
// instructions inside the document (removed here; only a leading XML
// declaration stays). Numeric character references longer than any Unicode
// character needs are refused, because the reader cannot evaluate them safely.
// False (with `problem` set) for UTF-16 without a byte-order mark, UTF-16 that
// does not transcode, such references, and an element with more attributes
// than kMaxAttributesPerElement (the reader would take quadratic time on it).
// Linear in the size of the text.
[[nodiscard]] bool prepareScoreText(std::vector<uint8_t>& bytes, std::string& problem);

enum class ScoreTextState {
    Ready,           // the reader may take the bytes as they are
    NeedsPreparing,  // prepareScoreText would change them (or may still refuse them)
    Refused,         // prepareScoreText would refuse them; `problem` says why
};
// What prepareScoreText would do with the bytes, without changing or copying
// them, so that a file that needs nothing can go to the reader directly.
ScoreTextState inspectScoreText(const uint8_t* begin, const uint8_t* end, std::string& problem);

// Exposed for tests: the UTF-16 part alone. False for an odd length or an
// unpaired surrogate. `bytes` begins with the byte-order mark.
[[nodiscard]] bool transcodeUtf16WithBom(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& utf8);
