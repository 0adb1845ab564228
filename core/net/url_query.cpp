/*
 * Percent-encodes a string byte by byte, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "core/net/url_query.h"

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncodeQueryValue(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first: '/' is 0x2F and becomes %2F, a space is 0x20 and
            // becomes %20.
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}
