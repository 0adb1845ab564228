#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

// Text metrics and glyph pictures from the system's TrueType faces for a family
// name. Characters missing from the first face come from the next one. With no
// face at all, text is still measured (with plain fixed advances) but draws
// nothing, so a label never fails for lack of a font.
class SystemFont {
public:
    struct Glyph {
        int face = -1;      // -1 when no face has the character
        int index = 0;      // glyph index in the face
        float advance = 0;  // per unit of font size
    };
    struct Metrics {
        float ascent = 0;  // all per unit of font size
        float descent = 0;
        float lineHeight = 0;
    };
    // Coverage of one glyph: `left` and `top` place the bitmap's top left
    // corner relative to the pen on the baseline, in pixels, y down.
    struct Bitmap {
        std::vector<uint8_t> alpha;
        int width = 0, height = 0, left = 0, top = 0;
    };
    static constexpr float kMaxPixelSize = 1024;  // larger glyphs are not rasterised

    // Kept for the life of the process.
    static SystemFont& forName(const std::string& family);
    bool hasFaces() const { return !faces_.empty(); }
    const Metrics& metrics() const { return metrics_; }
    Glyph glyphFor(char32_t codepoint);
    // The glyph at `pixelSize` pixels per unit of font size; empty for
    // characters without a face and for blank glyphs.
    const Bitmap& bitmap(const Glyph& glyph, float pixelSize);

    struct Face;
    ~SystemFont();

private:
    explicit SystemFont(const std::string& family);
    std::vector<std::shared_ptr<Face>> faces_;
    Metrics metrics_;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// Text broken into lines at line breaks and, with a positive `maxWidth`, where
// it would pass that width: between words, or between any two characters of
// Chinese text or of a word longer than a line. Units are those of `size`.
struct TextLayout {
    struct Placed {
        SystemFont::Glyph glyph;
        float x = 0;  // pen position from the line's start
    };
    struct Line {
        std::vector<Placed> glyphs;
        float width = 0;  // without trailing spaces
    };
    std::vector<Line> lines;
    float width = 0;
    float height = 0;
    float ascent = 0;
    float lineHeight = 0;
};
TextLayout layoutText(SystemFont& font, const std::string& utf8, float size, float maxWidth);

}  // namespace stage
