// Replies of the content server are outside input: whatever arrives must parse
// safely or be refused.
#include "core/net/json_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens and closes `depth` arrays: nested(2) is "[[]]".
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The text is a std::string because one case contains a NUL: "[1]", the NUL and "[2]" make the 7
// bytes given there.
struct Case {
    std::string name;
    std::string text;
    bool parses;
};

TEST(JsonReplyTest, AcceptsRepliesAndRefusesHarmfulTexts) {
    const Case cases[] = {
        {"object", R"({"errorCode":0,"pu":{"imgs":["a"]}})", true},
        {"empty array", "[]", true},
        {"bare number", "42", true},
        {"tiny exponent", "[1e-400, 2.5E+300, 1e0004]", true},
        {"exponent-like text inside a string", R"({"e":"1e-99999999999"})", true},
        {"64 levels", nested(kMaxJsonDepth), true},
        {"escaped quote keeps the string open", R"(["\"[[[[", 1])", true},
        {"empty", "", false},
        {"not JSON", "<html>not json</html>", false},
        {"trailing text", "{} {}", false},
        {"65 levels", nested(kMaxJsonDepth + 1), false},
        {"10000 levels", nested(10000), false},
        {"10000 open objects", std::string(10000, '{'), false},
        {"exponent overflowing the parser", "1.0000000000e-2147483639", false},
        {"five-digit exponent", "[1e-10000]", false},
        {"invalid UTF-8", "[\"\xC3\x28\"]", false},
        {"overlong UTF-8", "[\"\xC0\xAF\"]", false},
        {"NUL inside", std::string("[1]\0[2]", 7), false},
        {"escaped surrogate pair", R"(["\ud83c\udfb5", {"\uD83C\uDFB5":1}])", true},
        {"escaped backslash before u", R"(["\\udfb5"])", true},
        {"escaped low surrogate alone", R"(["\udfb5"])", false},
        {"escaped low surrogate after another character", R"(["\ud66c\udfb5"])", false},
        {"escaped low surrogate in a name", R"({"x\uDC00":1})", false},
        {"escaped high surrogate alone", R"(["\ud83cx"])", false},
    };
    for (const auto& c : cases) {
        rapidjson::Document document;
        EXPECT_EQ(parseJsonReply(c.text, document), c.parses) << c.name;
    }
}

TEST(JsonReplyTest, ParsedReplyHoldsTheValues) {
    rapidjson::Document document;
    ASSERT_TRUE(parseJsonReply(R"({"errorCode":0,"pu":{"imgs":["p1","p2"]}})", document));
    ASSERT_TRUE(document.IsObject());
    // These are ASSERTs because RapidJSON's accessors must not be used on a value of the wrong
    // type.
    ASSERT_TRUE(document["pu"].IsObject());
    const auto& imgs = document["pu"]["imgs"];
    ASSERT_TRUE(imgs.IsArray());
    ASSERT_EQ(imgs.Size(), 2u);
    EXPECT_STREQ(imgs[1].GetString(), "p2");
}

TEST(JsonReplyTest, RefusesRepliesBeyondTheSizeLimit) {
    // The two brackets put this text two bytes over the limit; the second one takes them off the
    // spaces and is exactly as long as allowed.
    std::string huge = "[" + std::string(kMaxJsonReplyBytes, ' ') + "]";
    rapidjson::Document document;
    EXPECT_FALSE(parseJsonReply(huge, document));
    std::string large = "[" + std::string(kMaxJsonReplyBytes - 2, ' ') + "]";
    EXPECT_TRUE(parseJsonReply(large, document));
}

}  // namespace

TEST(JsonReplyTest, ErrorCodeReadsAsAnIntegerByKind) {
    // Integers keep their low 32 bits: 4294967301 is 2^32 + 5 and reads as 5. Fractions are cut
    // towards zero, so -2.9 gives -2. Strings give their leading digits, or 0 without any. Null,
    // objects, arrays and a missing member give -1, which callers cannot mistake for the 0 of
    // success.
    const std::pair<const char*, int> cases[] = {
        {R"({"errorCode":0})", 0},
        {R"({"errorCode":3})", 3},
        {R"({"errorCode":-7})", -7},
        {R"({"errorCode":true})", 1},
        {R"({"errorCode":false})", 0},
        {R"({"errorCode":4294967296})", 0},  // a 64-bit integer: its low 32 bits
        {R"({"errorCode":4294967301})", 5},
        {R"({"errorCode":18446744073709551615})", -1},  // beyond the signed range
        {R"({"errorCode":2.9})", 2},
        {R"({"errorCode":-2.9})", -2},
        {R"({"errorCode":1e300})", -1},  // no int can hold it: no success either
        {R"({"errorCode":"0"})", 0},
        {R"({"errorCode":"12abc"})", 12},
        {R"({"errorCode":"abc"})", 0},
        {R"({"errorCode":null})", -1},
        {R"({"errorCode":{}})", -1},
        {R"({"errorCode":[0]})", -1},
        {R"({"other":0})", -1},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        rapidjson::Document document;
        ASSERT_TRUE(parseJsonReply(text, document));
        EXPECT_EQ(replyIntMember(document, "errorCode"), expected);
    }
    // A reply that is no object has no members to look up; it must give -1 as well.
    rapidjson::Document array;
    ASSERT_TRUE(parseJsonReply("[0]", array));
    EXPECT_EQ(replyIntMember(array, "errorCode"), -1);
}
