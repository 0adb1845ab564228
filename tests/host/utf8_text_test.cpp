// Texts cross to Java and back as real UTF-8, including characters outside the
// Basic Multilingual Plane, which JNI's "modified UTF-8" cannot carry. The Java
// side is checked in UTF-16 units (\uXXXX), independently of our conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/host/platform_utils.h"
#include "stage/jni_helper.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;
using pipa::test::RecordingHost;

struct TextCase {
    const char* name;
    std::string utf8;
    std::string utf16Escaped;
};

const std::vector<TextCase>& validTexts() {
    // The pairs can be checked by hand: U+1F3B5 less 0x10000 is 0xF3B5; its upper bits 0x3C give
    // 0xD83C and its low ten bits 0x3B5 give 0xDFB5.
    static const std::vector<TextCase> cases = {
        {"ascii", "Tips: 3 new", "Tips: 3 new"},
        {"chinese", "\xe7\x90\xb5\xe7\x90\xb6\xe5\x88\x9d\xe7\xba\xa7",  // 琵琶初级
         "\\u7435\\u7436\\u521d\\u7ea7"},
        {"emoji", "\xf0\x9f\x8e\xb5", "\\ud83c\\udfb5"},  // U+1F3B5
        {"mixed", "\xe6\x9b\xb2 \xf0\x9f\x8e\xb8!",       // 曲 🎸!
         "\\u66f2 \\ud83c\\udfb8!"},
        {"two-byte", "\xc3\xa9t\xc3\xa9", "\\u00e9t\\u00e9"},
        {"empty", "", ""},
    };
    return cases;
}

TEST_F(JvmTest, TextsReachJavaAsTheSameCharacters) {
    RecordingHost host;
    for (const auto& c : validTexts()) {
        // Drops the call of the previous case, as the comparison expects exactly one entry.
        host.clearCalls();
        PlatformUtils::getInstance()->showToast(c.utf8);
        EXPECT_EQ(host.escapedCalls(),
                  std::vector<std::string>{"showToast(\"" + c.utf16Escaped + "\")"})
            << c.name;
    }
}

TEST_F(JvmTest, TextsFromJavaArriveAsUtf8) {
    RecordingHost host;
    for (const auto& c : validTexts()) {
        // Scripted as escaped UTF-16, so a conversion that errs the same way in both directions
        // cannot hide its mistake.
        host.scriptEscaped("getAdTipsLoading", c.utf16Escaped);
        EXPECT_EQ(PlatformUtils::getInstance()->getAdTipsLoading(), c.utf8) << c.name;
    }
}

TEST_F(JvmTest, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string utf16Escaped;
    };
    // One U+FFFD stands for the longest start of a valid sequence, otherwise for a single byte. E7
    // 90 could begin a character, so it gives one mark, and a following z survives. C0 can begin
    // none, and A0 may not follow ED, nor 90 follow F4, so those bytes are replaced one by one:
    // two, three and four marks.
    const Case cases[] = {
        {"stray continuation", "a\x80z", "a\\ufffdz"},
        {"invalid byte", "a\xffz", "a\\ufffdz"},
        {"cut-off sequence at end", "ok\xe7\x90", "ok\\ufffd"},
        {"cut-off sequence inside", "\xe7\x90z", "\\ufffdz"},
        {"overlong slash", "\xc0\xaf", "\\ufffd\\ufffd"},
        {"encoded surrogate", "\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},
    };
    RecordingHost host;
    for (const auto& c : cases) {
        host.clearCalls();
        PlatformUtils::getInstance()->showToast(c.bytes);
        EXPECT_EQ(host.escapedCalls(),
                  std::vector<std::string>{"showToast(\"" + c.utf16Escaped + "\")"})
            << c.name;
    }
}

TEST_F(JvmTest, LoneSurrogateFromJavaBecomesReplacementCharacter) {
    RecordingHost host;
    host.scriptEscaped("getSystemAds", "x\\ud83cy");
    // EF BF BD is U+FFFD in UTF-8. The neighbours x and y must survive, so the unpaired unit may
    // not swallow what follows it.
    EXPECT_EQ(PlatformUtils::getInstance()->getSystemAds(), "x\xef\xbf\xbdy");
}

TEST_F(JvmTest, NullJavaStringReadsAsEmpty) {
    EXPECT_EQ(stage::JniHelper::jstringToUTF8(env, nullptr), "");
}

}  // namespace
