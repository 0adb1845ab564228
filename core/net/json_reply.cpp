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

}  // namespace

bool jsonReplyIsSafeToParse(const std::string& text) {
    if (text.size() > kMaxJsonReplyBytes)
        return false;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Never valid in JSON; the parser would take it for the end of the text.
        if (c == '\0')
            return false;
        if (inString) {
            if (c == '\\') {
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
