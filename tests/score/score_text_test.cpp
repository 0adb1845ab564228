/*
 * Checks the step that turns the raw bytes of a score into UTF-8 text the XML parser can take.
 * prepareScoreText rewrites a byte vector in place or refuses it with a problem text, and
 * inspectScoreText gives its verdict on the bytes without changing them. The tests cover UTF-16,
 * processing instructions, character references and the limit on attributes, then check that the
 * two functions agree. A last test compares the attribute limit with a slow, plain scan over
 * random documents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/score/score_text.h"
#include "tests/score/score_test_support.h"

using namespace pipa::test;

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}
std::string textOf(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// UTF-16 of a UTF-8 text that holds only characters this helper needs.
std::vector<uint8_t> utf16(const std::u16string& text, bool littleEndian) {
    // Starts with the byte-order mark, FF FE for little-endian and FE FF for big-endian. Tests
    // that need text without a mark cut these two bytes off again.
    std::vector<uint8_t> out =
        littleEndian ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
    // Writes code units as they are, without looking at surrogates. Pairs therefore come out
    // right, and a lone half can be written on purpose for the refusal test.
    for (char16_t unit : text) {
        uint8_t low = static_cast<uint8_t>(unit & 0xFF);
        uint8_t high = static_cast<uint8_t>(unit >> 8);
        if (littleEndian) {
            out.push_back(low);
            out.push_back(high);
        } else {
            out.push_back(high);
            out.push_back(low);
        }
    }
    return out;
}

// The two Chinese characters take three bytes each in UTF-8. The last character lies beyond 16
// bits, so it arrives as the pair D83C DFB5 and has to be joined into the four bytes F0 9F 8E B5.
// The expected text has no byte-order mark, so the mark must be gone from the result.
TEST(ScoreText, TranscodesUtf16WithByteOrderMark) {
    const std::u16string text = u"<a>\u7435\u7436 \U0001F3B5</a>";
    const std::string expected = "<a>\xE7\x90\xB5\xE7\x90\xB6 \xF0\x9F\x8E\xB5</a>";
    for (bool littleEndian : {true, false}) {
        std::vector<uint8_t> bytes = utf16(text, littleEndian);
        std::string problem;
        ASSERT_TRUE(prepareScoreText(bytes, problem)) << problem;
        EXPECT_EQ(textOf(bytes), expected);
    }
}

// The five inputs are a byte left over after the last unit, a high surrogate with no low one after
// it, a low one with no high one before it, and UTF-16 without a mark in either byte order. Each
// refusal has to come with a reason.
TEST(ScoreText, RefusesTextItCannotTurnIntoUtf8) {
    std::vector<uint8_t> odd = utf16(u"<a/>", true);
    odd.push_back('x');
    std::vector<uint8_t> loneHigh = utf16(u"<a>\xD800</a>", true);
    std::vector<uint8_t> loneLow = utf16(u"<a>\xDC00</a>", false);
    std::vector<uint8_t> noBomLittle = utf16(u"<a/>", true);
    noBomLittle.erase(noBomLittle.begin(), noBomLittle.begin() + 2);
    std::vector<uint8_t> noBomBig = utf16(u"<a/>", false);
    noBomBig.erase(noBomBig.begin(), noBomBig.begin() + 2);
    for (std::vector<uint8_t>* bytes : {&odd, &loneHigh, &loneLow, &noBomLittle, &noBomBig}) {
        std::string problem;
        EXPECT_FALSE(prepareScoreText(*bytes, problem));
        EXPECT_FALSE(problem.empty());
    }
}

// The XML declaration stays, even after a UTF-8 mark and spaces, but an instruction whose name
// merely begins with xml goes. Zeros are dropped only while another digit follows, so &#000;
// becomes &#0; and not an empty reference. Comments and CDATA pass through byte for byte.
TEST(ScoreText, RemovesProcessingInstructionsAndLeadingZerosOutsideCommentsAndCdata) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<a><?pi x?><b/></a>", "<?xml version=\"1.0\"?>\n<a><b/></a>"},
        {"\xEF\xBB\xBF  <?xml version='1.0'?><a/><?tail?>",
         "\xEF\xBB\xBF  <?xml version='1.0'?><a/>"},
        {"<!DOCTYPE a><?style x?><a/>", "<!DOCTYPE a><a/>"},
        {"<?xml-stylesheet href='s'?><a/>", "<a/>"},  // not the XML declaration
        {"<a><!-- <?kept?> --><![CDATA[<?kept?>]]><?gone?></a>",
         "<a><!-- <?kept?> --><![CDATA[<?kept?>]]></a>"},
        {"<a><?open</a>", "<a><?open</a>"},  // unterminated: left for the parser to refuse
        {"<a>&#169;&#x1F3B5;</a>", "<a>&#169;&#x1F3B5;</a>"},
        {"<a b='&#0000000000087;'>&#x00000041;&#000;&#x0;</a>", "<a b='&#87;'>&#x41;&#0;&#x0;</a>"},
        {"<!-- &#0000000000087; --><a/>", "<!-- &#0000000000087; --><a/>"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = bytesOf(c.in);
        std::string problem;
        ASSERT_TRUE(prepareScoreText(bytes, problem)) << c.in;
        EXPECT_EQ(textOf(bytes), c.out);
    }
}

// Length is judged after leading zeros are dropped: &#0001000000000; still has ten digits and is
// refused, while nine, as in &#999999999;, are accepted. In hexadecimal eight digits are already
// too many. For text that is no proper reference, the digits just before the semicolon count: ten
// after the space are refused and nine pass. With a capital X the zeros are not dropped, so its
// eleven digits are refused.
TEST(ScoreText, RefusesCharacterReferencesTooLongToEvaluate) {
    const char* refused[] = {"<a>&#4294967295;</a>", "<a b='&#xFFFFFFFF;'/>", "<a>&#x10000000;</a>",
                             "<a>&#0001000000000;</a>",
                             // no references, but the reader still walks the digits before ';'
                             "<a>&#1 1234567890;</a>", "<a>&#X00000000041;</a>",
                             "<a>&#x1 12345678;</a>"};
    for (const char* text : refused) {
        std::vector<uint8_t> bytes = bytesOf(text);
        std::string problem;
        EXPECT_FALSE(prepareScoreText(bytes, problem)) << text;
    }
    // These stay within the limits or are not evaluated at all: long references in a comment or
    // CDATA, and a run of digits with no semicolon after it.
    const char* accepted[] = {"<a>&#x10FFFF;&#999999999;</a>",
                              "<!-- &#4294967295; --><a/>",
                              "<a><![CDATA[&#4294967295;]]></a>",
                              "<a>&#12345678x;</a>",
                              "<a>&#1 123456789;</a>",
                              "<a>&#X41;</a>",
                              "<a>&#123456789012</a>"};
    for (const char* text : accepted) {
        std::vector<uint8_t> bytes = bytesOf(text);
        std::string problem;
        EXPECT_TRUE(prepareScoreText(bytes, problem)) << text;
    }
}

// Takes the whole path from UTF-16 bytes in a file to records. One instruction stands between
// elements and one inside a note, and the second note must still get its pitch and start half a
// second in.
TEST(ScoreText, ReaderReadsUtf16ScoreWithInstructionsInside) {
    std::string score =
        partwise({part({measure(divisions(1) + "<?Finale x?>" + pitchedNote("C", 4, 1) +
                                "<note><?pi?><pitch><step>D</step><octave>4</octave></pitch>"
                                "<duration>1</duration></note>")})});
    std::u16string wide(score.begin(), score.end());  // the fixture is ASCII
    std::vector<uint8_t> bytes = utf16(wide, false);
    ReadScore read;
    ASSERT_TRUE(read.read(std::string(bytes.begin(), bytes.end())));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].key, 60);
    EXPECT_EQ(read[1].key, 62);
    EXPECT_FLOAT_EQ(read[1].startTime, 0.5f);
}

// Takes its argument by value, so the caller's bytes keep their mark.
std::vector<uint8_t> withoutByteOrderMark(std::vector<uint8_t> bytes) {
    bytes.erase(bytes.begin(), bytes.begin() + 2);
    return bytes;
}

// What prepareScoreText does must be what inspectScoreText says it would do.
TEST(ScoreText, InspectionForetellsThePreparation) {
    // Put into two of the cases below so that ordinary nested markup surrounds what they test.
    const std::string note = "<note><pitch><step>C</step><octave>4</octave></pitch></note>";
    // The verdict may be cautious: a mere &# is enough for NeedsPreparing, even where preparing
    // finds nothing to change. Ready is strict and promises that the bytes can be used as they
    // are. The long tag holds 606 spaces, room for 101 attributes of six characters such as a0=""
    // with its space, and must still be Ready because it has none.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ScoreTextState state;
    } cases[] = {
        {"plain", bytesOf("<?xml version=\"1.0\"?>\n<a b=\"1\">" + note + "</a>"),
         ScoreTextState::Ready},
        {"empty", {}, ScoreTextState::Ready},
        {"an instruction inside", bytesOf("<a><?pi?>" + note + "</a>"),
         ScoreTextState::NeedsPreparing},
        {"a reference", bytesOf("<a>&#65;</a>"), ScoreTextState::NeedsPreparing},
        {"a reference with leading zeros", bytesOf("<a>&#0065;</a>"),
         ScoreTextState::NeedsPreparing},
        {"'&#' that is no reference", bytesOf("<a>&#</a>"), ScoreTextState::NeedsPreparing},
        {"UTF-16 with a byte-order mark", utf16(u"<a/>", true), ScoreTextState::NeedsPreparing},
        {"UTF-16 without one", withoutByteOrderMark(utf16(u"<a/>", true)), ScoreTextState::Refused},
        {"a long tag without attributes", bytesOf("<a" + std::string(101 * 6, ' ') + ">"),
         ScoreTextState::Ready},
    };
    // Builds one element with the attributes a0 to a100, 101 in all, which is more than is
    // allowed.
    std::string many = "<a";
    for (int i = 0; i < 101; ++i) many += " a" + std::to_string(i) + "=\"\"";
    std::vector<uint8_t> refused = bytesOf(many + "/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_EQ(inspectScoreText(c.bytes.data(), c.bytes.data() + c.bytes.size(), problem),
                  c.state);
        // Preparing changes its argument, so it works on a copy and the original is left for the
        // comparison.
        std::vector<uint8_t> prepared = c.bytes;
        const bool accepted = prepareScoreText(prepared, problem);
        // Both other states have to lead to acceptance; only Refused may make preparing fail.
        EXPECT_EQ(accepted, c.state != ScoreTextState::Refused);
        // A text that needs preparing may still come out as it was ("&#65;").
        if (c.state == ScoreTextState::Ready) {
            EXPECT_EQ(prepared, c.bytes) << "a ready text is read as it is";
        }
    }
    std::string problem;
    EXPECT_EQ(inspectScoreText(refused.data(), refused.data() + refused.size(), problem),
              ScoreTextState::Refused);
    // The reason must name attributes. The random test below relies on that word to tell this
    // refusal from others.
    EXPECT_NE(problem.find("attributes"), std::string::npos) << problem;
}

// The plain way to find an element with too many attributes: from each '<'
// outside comments, CDATA and instructions, count '=' outside quoted values
// up to the tag's '>' or the next '<'.
bool tooManyAttributesByTheLetter(const std::string& text) {
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        // Picks the end mark of a section whose content is not markup. Null means an ordinary tag,
        // and that includes closing tags and DOCTYPE.
        const char* close = text.compare(at, 4, "<!--") == 0        ? "-->"
                            : text.compare(at, 9, "<![CDATA[") == 0 ? "]]>"
                            : text.compare(at, 2, "<?") == 0        ? "?>"
                                                                    : nullptr;
        if (close != nullptr) {
            // The search starts two characters in, so the question mark that opens an instruction
            // is not taken for the one that closes it.
            const size_t after = text.find(close, at + 2);
            // An unclosed section swallows the rest of the text, so no further element can be
            // found.
            if (after == std::string::npos)
                return false;
            at = after + std::strlen(close);
            continue;
        }
        size_t attributes = 0;
        char quote = 0;
        // Steps past the '<' first. When the loop stops at the next '<', at still points to it, so
        // the outer search finds it and starts a new count there.
        for (++at; at < text.size(); ++at) {
            const char c = text[at];
            // Inside a value only the quote that opened it has a meaning; '=', '<', '>' and the
            // other kind of quote are passed over.
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                // Counts '=' in place of whole attributes, so exactly the limit passes and the
                // next one is too many.
                if (++attributes > kMaxAttributesPerElement)
                    return true;
            } else if (c == '>' || c == '<') {
                break;
            }
        }
    }
    return false;
}

TEST(ScoreText, FindsElementsWithTooManyAttributesAsThePlainScanDoes) {
    // A fixed seed, so a document that fails once comes back on the next run.
    std::mt19937 random(20261225);
    auto pick = [&](std::initializer_list<const char*> choices) {
        return std::string(*(choices.begin() + random() % choices.size()));
    };
    size_t refusedCount = 0;
    for (int document = 0; document < 3000; ++document) {
        std::string text = "<?xml version=\"1.0\"?><score>";
        const int pieces = 1 + static_cast<int>(random() % 8);
        for (int piece = 0; piece < pieces; ++piece) {
            // Six equally likely draws, two of which give an element with attributes, as those
            // decide the verdict. The others are there to mislead a scan that counts '=' in the
            // wrong place.
            switch (random() % 6) {
                case 0:
                case 1: {
                    // 101 is refused in the test above, and 99 and 100 lie just below it, where a
                    // count that is off by one would show.
                    const int counts[] = {0, 1, 3, 99, 100, 101, 140};
                    const int count = counts[random() % 7];
                    text += "<e";
                    for (int i = 0; i < count; ++i) {
                        // Values hold markup and the other kind of quote.
                        const bool doubleQuoted = random() % 2 != 0;
                        const std::string quote = doubleQuoted ? "\"" : "'";
                        text += " a" + std::to_string(i) + "=" + quote +
                                pick({"1", "<", ">", "=", "<b c=1>", "-->", "<!--", "<?", "?>"}) +
                                (doubleQuoted ? "'" : "\"") + quote;
                    }
                    text += pick({">", "/>", " >"});
                    break;
                }
                case 2:
                    // Text between tags may hold '=' and '>' of its own, which must not be added
                    // to an element.
                    text += pick({"</e>", "text", "a=b>c", "x == y", ">=<"});
                    break;
                case 3:
                    // The 150 signs would be over the limit if the inside of a comment were
                    // counted. The start of an element inside the comment must not begin a count
                    // either.
                    text += "<!--" + std::string(random() % 2 ? 150 : 3, '=') +
                            pick({"<e a=1>", "", "<"}) + "-->";
                    break;
                case 4:
                    text += "<![CDATA[" + std::string(120, '=') + "<e b=2>]]>";
                    break;
                case 5:
                    text += pick({"<?pi a=1 b=2?>", "<!DOCTYPE x>", "<e\n\ta=\"1\"\n>"});
                    break;
            }
        }
        // May leave the root, a comment or an attribute value open, so both scans also have to
        // agree on text that ends too soon.
        text += pick({"</score>", "", "<!-- open", "<e a=\"open"});
        const std::vector<uint8_t> bytes = bytesOf(text);
        std::string problem;
        // Only a refusal for attributes counts as one here, since the plain scan knows of no other
        // reason.
        const bool refused = inspectScoreText(bytes.data(), bytes.data() + bytes.size(), problem) ==
                                 ScoreTextState::Refused &&
                             problem.find("attributes") != std::string::npos;
        ASSERT_EQ(refused, tooManyAttributesByTheLetter(text)) << text;
        refusedCount += refused;
    }
    // Agreement would prove little if nearly all documents went the same way, so each verdict has
    // to come up more than 100 times in the 3000.
    EXPECT_GT(refusedCount, 100u) << "the documents must test both verdicts";
    EXPECT_LT(refusedCount, 2900u);
}

}  // namespace
