#pragma once

#include <string>

namespace stage {

constexpr char32_t kUtf8Replacement = 0xFFFD;

// Decodes one UTF-8 sequence starting at text[i] (i < text.size()) and
// advances i. Overlong forms, surrogates, values above U+10FFFF and cut-off
// sequences become U+FFFD, one per maximal invalid prefix, so text from
// outside never reaches JNI or a font as anything but Unicode.
char32_t decodeUtf8(const std::string& text, size_t& i);
std::u32string decodeUtf8(const std::string& text);

void appendUtf8(std::string& out, char32_t c);

}  // namespace stage
