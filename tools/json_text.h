#pragma once

#include <string>

namespace pipa::tools {

// A JSON string literal of a text, quotes included. Bytes that are not UTF-8
// (a Latin-1 file, a reference past Unicode) become U+FFFD, so that every line
// a tool prints stays valid JSON.
std::string jsonString(const std::string& text);

}  // namespace pipa::tools
