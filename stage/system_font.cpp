/*
 * Finds the faces for a family name through stb_truetype, looks characters up in them, rasterises
 * glyphs to coverage bitmaps and breaks text into lines. The constructor collects the faces in
 * fallback order, and glyphFor returns the first that has a character, with its advance for font
 * size 1. layoutText multiplies those advances by the size, and bitmap later renders a glyph at a
 * pixel size. Families that use the same file share one Face and so one bitmap cache. The caches
 * take no lock, so calls must not overlap on several threads.
 */
#include "stage/system_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "stage/log.h"
#include "stage/platform/system_fonts.h"
#include "stage/utf8.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace stage {

struct SystemFont::Face {
    // info points into these bytes, so they must stay unchanged for as long as the face is used.
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to one unit of font size
    std::unordered_map<uint64_t, Bitmap> bitmaps;
};

namespace {
constexpr size_t kMaxCachedBitmaps = 8192;

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error; ferror tells them apart, so a half-read
    // file is refused.
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok && !out.empty();
}

// Faces are shared by every family name that maps to the same file.
std::shared_ptr<SystemFont::Face> loadFace(const platform::FontFile& file) {
    // Weak pointers let a face go with its last user. A failed load leaves an empty entry, so the
    // next call tries the file again.
    static std::map<std::string, std::weak_ptr<SystemFont::Face>> loaded;
    std::string key = file.path + "#" + std::to_string(file.index);
    if (auto existing = loaded[key].lock())
        return existing;
    auto face = std::make_shared<SystemFont::Face>();
    if (!readFile(file.path, face->data))
        return nullptr;
    int offset = stbtt_GetFontOffsetForIndex(face->data.data(), file.index);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset))
        return nullptr;
    // Font units times emScale give ems: with 1000 units to the em it is 0.001.
    face->emScale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
    loaded[key] = face;
    return face;
}

bool isWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || c >= 0x20000;
}

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
}  // namespace

// A family without faces is kept too, so the system is asked once per name.
SystemFont& SystemFont::forName(const std::string& family) {
    static std::map<std::string, std::unique_ptr<SystemFont>> fonts;
    auto& slot = fonts[family];
    if (!slot)
        slot.reset(new SystemFont(family));
    return *slot;
}

SystemFont::SystemFont(const std::string& family) {
    for (const platform::FontFile& file : platform::systemFontFiles(family)) {
        if (auto face = loadFace(file))
            faces_.push_back(std::move(face));
    }
    if (faces_.empty()) {
        log("SystemFont: no font for \"%s\"; text is measured but not drawn", family.c_str());
        // At size 20 these give an ascent of 16 and a line height of 24.
        metrics_ = Metrics{0.8f, -0.2f, 1.2f};
        return;
    }
    const Face& first = *faces_.front();
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&first.info, &ascent, &descent, &gap);
    metrics_.ascent = ascent * first.emScale;
    metrics_.descent = descent * first.emScale;
    // Descent is negative below the baseline, so subtracting it adds: 800, -200 and a gap of 100
    // at 1000 units per em make 1.1.
    metrics_.lineHeight = (ascent - descent + gap) * first.emScale;
}

SystemFont::~SystemFont() = default;

SystemFont::Glyph SystemFont::glyphFor(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end())
        return it->second;
    Glyph glyph;
    glyph.advance = codepoint < 0x80 ? 0.5f : 1.0f;
    for (size_t f = 0; f < faces_.size(); ++f) {
        int index = stbtt_FindGlyphIndex(&faces_[f]->info, static_cast<int>(codepoint));
        // Index 0 is the font's missing glyph, so the next face gets its turn.
        if (index == 0)
            continue;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&faces_[f]->info, index, &advance, &bearing);
        glyph = Glyph{static_cast<int>(f), index, advance * faces_[f]->emScale};
        break;
    }
    // Without a face that has it, a character still takes the first face's
    // placeholder glyph so that it shows as something.
    if (glyph.face < 0 && !faces_.empty() && codepoint >= 0x20) {
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&faces_[0]->info, 0, &advance, &bearing);
        glyph = Glyph{0, 0, advance * faces_[0]->emScale};
    }
    glyphs_.emplace(codepoint, glyph);
    return glyph;
}

// The reference lasts until this face's cache is cleared, which a later call can do, even one
// through another family sharing the face.
const SystemFont::Bitmap& SystemFont::bitmap(const Glyph& glyph, float pixelSize) {
    static const Bitmap kEmpty;
    if (glyph.face < 0 || glyph.face >= static_cast<int>(faces_.size()))
        return kEmpty;
    // Written as a negation so that NaN is refused as well.
    if (!(pixelSize > 0) || pixelSize > kMaxPixelSize)
        return kEmpty;
    Face& face = *faces_[glyph.face];
    // Sizes are kept to quarter pixels so that the cache stays small.
    uint32_t quarters = static_cast<uint32_t>(std::lround(pixelSize * 4));
    uint64_t key = (static_cast<uint64_t>(glyph.index) << 32) | quarters;
    auto it = face.bitmaps.find(key);
    if (it != face.bitmaps.end())
        return it->second;
    if (face.bitmaps.size() >= kMaxCachedBitmaps)
        face.bitmaps.clear();
    float scale = face.emScale * (quarters / 4.0f);
    Bitmap bitmap;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face.info, glyph.index, scale, scale, &x0, &y0, &x1, &y1);
    // A blank glyph such as a space has an empty box; its empty bitmap is cached like the others.
    if (x1 > x0 && y1 > y0) {
        bitmap.width = x1 - x0;
        bitmap.height = y1 - y0;
        bitmap.left = x0;
        bitmap.top = y0;
        bitmap.alpha.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
        stbtt_MakeGlyphBitmap(&face.info, bitmap.alpha.data(), bitmap.width, bitmap.height,
                              bitmap.width, scale, scale, glyph.index);
    }
    return face.bitmaps.emplace(key, std::move(bitmap)).first->second;
}

TextLayout layoutText(SystemFont& font, const std::string& utf8, float size, float maxWidth) {
    TextLayout layout;
    if (!(size > 0) || !std::isfinite(size))
        return layout;
    const SystemFont::Metrics& m = font.metrics();
    layout.ascent = m.ascent * size;
    layout.lineHeight = m.lineHeight * size;
    const bool wrap = maxWidth > 0 && std::isfinite(maxWidth);
    std::u32string text = decodeUtf8(utf8);

    TextLayout::Line line;
    float pen = 0;
    // Closes the current line, even an empty one. Spaces only move the pen and are never placed,
    // so trailing ones add nothing to the width.
    auto finishLine = [&]() {
        line.width = 0;
        for (const TextLayout::Placed& p : line.glyphs)
            line.width = std::max(line.width, p.x + p.glyph.advance * size);
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(std::move(line));
        line = TextLayout::Line();
        pen = 0;
    };
    auto place = [&](char32_t c) {
        SystemFont::Glyph g = font.glyphFor(isSpace(c) ? U' ' : c);
        float advance = g.advance * size;
        // With pen at 0 there is no break, so a character wider than the line stands alone instead
        // of leaving an empty line before it.
        if (wrap && pen + advance > maxWidth && pen > 0)
            finishLine();
        if (!isSpace(c))
            line.glyphs.push_back(TextLayout::Placed{g, pen});
        pen += advance;
    };

    size_t i = 0;
    // Runs once more at i == size to close the last line, so empty text still gives one line.
    while (i <= text.size()) {
        if (i == text.size() || text[i] == U'\n') {
            finishLine();
            ++i;
            continue;
        }
        char32_t c = text[i];
        if (c == U'\r' || (c < 0x20 && c != U'\t')) {
            ++i;
            continue;
        }
        // Must come before the isWide test, since 0x3000 falls into its first range too.
        if (isSpace(c)) {
            // A space that would end a line is dropped with the break.
            float advance = font.glyphFor(U' ').advance * size;
            // Spaces right after a wrap are skipped, while those at the start of the text or after
            // a newline move the pen and so indent.
            if (wrap && pen + advance > maxWidth && pen > 0) {
                finishLine();
            } else if (!(wrap && pen == 0 && !layout.lines.empty() && i > 0 &&
                         text[i - 1] != U'\n')) {
                pen += advance;
            }
            ++i;
            continue;
        }
        if (isWide(c)) {
            place(c);
            ++i;
            continue;
        }
        // A word: kept whole on one line when it fits on a line at all.
        size_t end = i;
        float wordWidth = 0;
        while (end < text.size() && !isSpace(text[end]) && !isWide(text[end]) &&
               text[end] != U'\n') {
            if (text[end] >= 0x20)
                wordWidth += font.glyphFor(text[end]).advance * size;
            ++end;
        }
        // With maxWidth 100 and the pen at 60, a word of 50 moves to the next line. One of 120
        // fits nowhere, so it starts here and place splits it.
        if (wrap && pen > 0 && pen + wordWidth > maxWidth && wordWidth <= maxWidth)
            finishLine();
        for (; i < end; ++i) {
            if (text[i] >= 0x20)
                place(text[i]);
        }
    }
    layout.height = layout.lineHeight * static_cast<float>(layout.lines.size());
    return layout;
}

}  // namespace stage
