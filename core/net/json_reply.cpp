#include "core/net/json_reply.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kMaxExponentDigits = 4;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The number of significant digits of the exponent that starts at text[at]
// (just after the 'e'), and where it ends.
size_t exponentDigits(const std::string& text, size_t at, size_t& end) {
    size_t i = at;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0') ++i;
    size_t digits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
    end = i;
    return digits;
}

// The UTF-16 unit of the four hexadecimal digits at text[at], or -1.
int escapedUnit(const std::string& text, size_t at) {
    if (text.size() < 4 || at > text.size() - 4)
        return -1;
    int unit = 0;
    for (size_t k = at; k < at + 4; ++k) {
        const char c = text[k];
        int digit = 0;
        if (isDigit(c)) {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace

bool jsonReplyIsSafeToParse(const std::string& text) {
    if (text.size() > kMaxJsonReplyBytes)
        return false;
    int depth = 0;
    bool inString = false;
    size_t afterHighSurrogate = 0;  // where an escaped high surrogate ended
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Never valid in JSON; the parser would take it for the end of the text.
        if (c == '\0')
            return false;
        if (inString) {
            if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
                // This RapidJSON checks that a high surrogate has its low one,
                // but writes a low one alone as bytes that are not UTF-8.
                const int unit = escapedUnit(text, i + 2);
                if (unit >= 0xDC00 && unit <= 0xDFFF && i != afterHighSurrogate)
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF)
                    afterHighSurrogate = i + 6;
                ++i;
            } else if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > kMaxJsonDepth)
                    return false;
                break;
            case ']':
            case '}':
                if (depth > 0)
                    --depth;
                break;
            case 'e':
            case 'E':
                // An exponent only after a digit or a decimal point.
                if (i > 0 && (isDigit(text[i - 1]) || text[i - 1] == '.')) {
                    size_t end = i + 1;
                    if (exponentDigits(text, i + 1, end) > kMaxExponentDigits)
                        return false;
                    i = end - 1;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

bool parseJsonReply(const std::string& text, rapidjson::Document& document) {
    if (!jsonReplyIsSafeToParse(text)) {
        document.SetNull();
        return false;
    }
    // Iterative: nesting never grows the call stack. Validated: no broken UTF-8
    // reaches the consumers (and from them Java strings).
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
        text.data(), text.size());
    return !document.HasParseError();
}

int replyIntMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject())
        return -1;
    auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return -1;
    const rapidjson::Value& v = member->value;
    if (v.IsBool())
        return v.GetBool() ? 1 : 0;
    if (v.IsInt())
        return v.GetInt();
    if (v.IsInt64())
        return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v.GetInt64())));
    if (v.IsUint64())
        return -1;  // above the signed 64-bit range
    if (v.IsDouble()) {
        const double d = std::trunc(v.GetDouble());
        // Outside an int the conversion is undefined; such codes are no success.
        if (!(d >= INT32_MIN && d <= INT32_MAX))
            return -1;
        return static_cast<int>(d);
    }
    if (v.IsString()) {
        long long n = std::strtoll(v.GetString(), nullptr, 10);
        if (n > INT32_MAX || n < INT32_MIN)
            return -1;
        return static_cast<int>(n);
    }
    return -1;
}
