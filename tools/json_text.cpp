/*
 * Builds a JSON string literal by decoding the text one character at a time, escaping what JSON
 * does not allow bare and writing the rest back as UTF-8.
 */
#include "tools/json_text.h"

#include <cstdio>

#include "stage/utf8.h"

namespace pipa::tools {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // The loop has no step of its own: decodeUtf8 moves `i` on.
    for (size_t i = 0; i < text.size();) {
        const char32_t c = stage::decodeUtf8(text, i);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    stage::appendUtf8(out, c);
                }
        }
    }
    return out + "\"";
}

}  // namespace pipa::tools
