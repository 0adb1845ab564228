// Fuzzes what the host's texts go through in the core, without a VM. The first
// byte picks the part, the rest is the text:
//   0  the JNI string conversions both ways. Bytes taken as UTF-8 must come
//      back from UTF-16 as the UTF-8 decoder reads them; bytes taken as UTF-16
//      units must come back from UTF-8 with only lone surrogates replaced; the
//      counted length must be the built one.
//   1  the ads and tips configuration, parsed and read as the home screen
//      reads its first "home" entry; what it reads must be UTF-8.
//   2  label layout and drawing, with size, box, alignment, font and scale
//      from the next five bytes: wrapped lines stay inside the box, sizes stay
//      finite (for font sizes below a million), drawing leaves no clip behind.
// JNI's own calls (NewString, GetStringChars) need a VM; fuzz_net_reply drives
// them with a real one.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "core/net/json_reply.h"
#include "stage/autorelease_pool.h"
#include "stage/jni_helper.h"
#include "stage/label.h"
#include "stage/renderer.h"
#include "stage/system_font.h"
#include "stage/utf8.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The text as the UTF-8 decoder reads it, written out again.
std::string decodedAgain(const std::string& bytes) {
    std::string out;
    for (char32_t c : stage::decodeUtf8(bytes)) stage::appendUtf8(out, c);
    return out;
}

bool isSurrogate(jchar unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The units with every surrogate that is not part of a pair as U+FFFD.
std::vector<jchar> withoutLoneSurrogates(const std::vector<jchar>& units) {
    std::vector<jchar> out = units;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool high = out[i] >= 0xD800 && out[i] <= 0xDBFF;
        if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
            ++i;
        } else if (isSurrogate(out[i])) {
            out[i] = 0xFFFD;
        }
    }
    return out;
}

void convertBothWays(const std::string& text) {
    using stage::JniHelper;
    const std::vector<jchar> units = JniHelper::utf16FromUtf8(text);
    check(withoutLoneSurrogates(units) == units);
    const std::string back = JniHelper::utf8FromUtf16(units.data(), units.size());
    check(back == decodedAgain(text));
    check(JniHelper::utf8LengthOfUtf16(units.data(), units.size()) == back.size());

    std::vector<jchar> fromJava;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        fromJava.push_back(static_cast<jchar>(static_cast<uint8_t>(text[i]) |
                                              static_cast<uint8_t>(text[i + 1]) << 8));
    const std::string utf8 = JniHelper::utf8FromUtf16(fromJava.data(), fromJava.size());
    check(JniHelper::utf8LengthOfUtf16(fromJava.data(), fromJava.size()) == utf8.size());
    check(decodedAgain(utf8) == utf8);
    check(JniHelper::utf16FromUtf8(utf8) == withoutLoneSurrogates(fromJava));
}

void checkUtf8Member(const rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString())
        return;
    const std::string text(member->value.GetString(), member->value.GetStringLength());
    check(decodedAgain(text) == text);
}

// As the home screen reads its ads and tips (core/play/home_navigation.cpp).
void readConfiguration(const std::string& text) {
    rapidjson::Document doc;
    const bool parsed = parseJsonReply(text, doc);
    check(!parsed || jsonReplyIsSafeToParse(text));
    if (!parsed || !doc.IsObject())
        return;
    replyIntMember(doc, "errorCode");
    auto home = doc.FindMember("home");
    if (home != doc.MemberEnd() && home->value.IsArray() && !home->value.Empty() &&
        home->value[0].IsObject()) {
        for (const char* name : {"link", "img", "title"}) checkUtf8Member(home->value[0], name);
    }
    rapidjson::StringBuffer written;
    rapidjson::Writer<rapidjson::StringBuffer> writer(written);
    doc.Accept(writer);
    const std::string json(written.GetString(), written.GetSize());
    check(decodedAgain(json) == json);
}

// Ordinary sizes mostly, and the ones that must show nothing.
float sizeFrom(uint8_t code) {
    static const float kOdd[] = {0,        -1,        std::numeric_limits<float>::quiet_NaN(),
                                 INFINITY, -INFINITY, 1e30f,
                                 1e-30f,   FLT_MAX};
    return code < 0xF8 ? code * 0.75f : kOdd[code - 0xF8];
}

bool usable(float v) {
    return std::isfinite(v) && v > 0;
}

void layOut(const uint8_t* data, size_t size) {
    if (size < 5)
        return;
    static const char* const kFonts[] = {"Arial", "", "DejaVu Sans", "no such family"};
    static const stage::TextHAlignment kH[] = {
        stage::TextHAlignment::Left, stage::TextHAlignment::Center, stage::TextHAlignment::Right};
    static const stage::TextVAlignment kV[] = {
        stage::TextVAlignment::Top, stage::TextVAlignment::Center, stage::TextVAlignment::Bottom};
    const uint8_t flags = data[0];
    const float fontSize = sizeFrom(data[1]);
    const float width = sizeFrom(data[2]);
    const float height = sizeFrom(data[3]);
    const float scale = 0.125f + data[4] / 32.0f;
    const std::string font = kFonts[flags & 3];
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);

    stage::Label* label =
        stage::Label::createWithSystemFont(text, font, fontSize, stage::Size(width, height),
                                           kH[(flags >> 2) % 3], kV[(flags >> 4) % 3]);
    check(label != nullptr);
    // Only a font size near the largest float takes the text's extent past it.
    const bool finiteExtent = !(fontSize >= 1e6f);
    const stage::Size box = label->getContentSize();
    check(box.width >= 0 && box.height >= 0);
    if (finiteExtent)
        check(std::isfinite(box.width) && std::isfinite(box.height));
    if (usable(width))
        check(box.width == width);
    if (usable(height))
        check(box.height == height);
    check(label->getStringNumLines() <= stage::decodeUtf8(text).size() + 1);

    const stage::TextLayout layout = stage::layoutText(stage::SystemFont::forName(font), text,
                                                       usable(fontSize) ? fontSize : 0, width);
    for (const stage::TextLayout::Line& line : layout.lines) {
        check(!finiteExtent || std::isfinite(line.width));
        // Only a glyph wider than the box, with nothing but glyphs without
        // width before it, may pass the box's edge.
        if (usable(width))
            check(line.width <= width ||
                  std::all_of(line.glyphs.begin(), line.glyphs.end(),
                              [](const stage::TextLayout::Placed& p) { return p.x == 0; }));
    }

    stage::Renderer renderer(48, 32, stage::Renderer::flipY(32));
    const size_t clips = renderer.clipDepth();
    label->draw(renderer, stage::AffineTransform::scaling(scale, scale), 255);
    check(renderer.clipDepth() == clips);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("PIPA_QUIET_LOG", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            convertBothWays(rest);
            break;
        case 1:
            readConfiguration(rest);
            break;
        default:
            layOut(data + 1, size - 1);
            break;
    }
    stage::AutoreleasePool::getInstance().drain();
    return 0;
}
