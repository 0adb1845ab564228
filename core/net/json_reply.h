#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

// Parses a reply of the content server into `document`. Refuses, before building
// anything, texts that could harm the process: larger than kMaxJsonReplyBytes,
// nested deeper than kMaxJsonDepth (the document's destructor recurses), or with
// an exponent of more than four digits (this RapidJSON's exponent arithmetic
// overflows on those), or holding a NUL byte. Strings must be valid UTF-8, escaped characters
// too: a low surrogate escaped without its high one is refused. True when `document` holds the
// parsed reply.
constexpr size_t kMaxJsonReplyBytes = 16u * 1024u * 1024u;
constexpr int kMaxJsonDepth = 64;

bool parseJsonReply(const std::string& text, rapidjson::Document& document);

// The pre-check alone: true when `text` is small, shallow, has sane exponents and no lone
// escaped low surrogate.
bool jsonReplyIsSafeToParse(const std::string& text);

// The integer a reply's member counts as: a missing member -1; a boolean 1 or
// 0; a number that fits an int itself; a 64-bit integer its low 32 bits; a
// floating-point number truncated toward zero; a string its leading decimal
// integer (as atoi reads it); anything else -1. `object` must be an object.
int replyIntMember(const rapidjson::Value& object, const char* name);
