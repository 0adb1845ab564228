/*
 * Converts between UTF-8 bytes and code points. The single-character decoder does all the checking
 * and moves the caller's index past what it consumed; the whole-string overload just repeats it,
 * and appendUtf8 goes the other way.
 */
#include "stage/utf8.h"

namespace stage {

char32_t decodeUtf8(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards only values beyond U+10FFFF, so
    // they fall to the last branch, as stray continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kUtf8Replacement;
    }
    size_t k = i + 1;
    for (int n = 1; n < length; ++n, ++k) {
        if (k >= text.size() || (byte(k) & 0xC0) != 0x80) {
            // Leaves i on the byte that broke the sequence, as it may start a character: E4 41
            // gives U+FFFD, then "A".
            i = k;
            return kUtf8Replacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(k) & 0x3F);
        // Reject as soon as the prefix can only lead to an overlong form, a
        // surrogate or a value beyond Unicode, so the next byte starts afresh.
        if (n == 1) {
            bool bad = (length == 3 && lead == 0xE0 && byte(k) < 0xA0) ||
                       (length == 3 && lead == 0xED && byte(k) > 0x9F) ||
                       (length == 4 && lead == 0xF0 && byte(k) < 0x90) ||
                       (length == 4 && lead == 0xF4 && byte(k) > 0x8F);
            if (bad) {
                i = k;
                return kUtf8Replacement;
            }
        }
    }
    i = k;
    if (value < minimum)
        return kUtf8Replacement;
    return value;
}

// Expects a valid code point; surrogates and values above U+10FFFF are not checked here.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    // Each decoding step consumes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(decodeUtf8(text, i));
    return out;
}

}  // namespace stage
