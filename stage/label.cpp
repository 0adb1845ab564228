/*
 * Lays out text in a system font and draws it glyph by glyph as alpha masks. Changes to the text,
 * font, size or dimensions end in relayout(), which stores the measured lines and sets the content
 * size; draw() then reads that stored layout. Alignment and colour leave the layout alone and are
 * applied when drawing. The layout is in node units while glyph bitmaps are in pixels, so draw()
 * converts between the two.
 */
#include "stage/label.h"

#include <cmath>

#include "stage/renderer.h"

namespace stage {

namespace {
bool usableSize(float v) {
    return std::isfinite(v) && v > 0;
}
}  // namespace

Label::Label() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return finishCreate(new (std::nothrow) Label(), [&](Label* label) {
        return label->initWithSystemFont(text, fontName, fontSize, dimensions, hAlignment,
                                         vAlignment);
    });
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment,
                               TextVAlignment vAlignment) {
    if (!Node::init())
        return false;
    text_ = text;
    fontName_ = fontName;
    font_ = &SystemFont::forName(fontName);
    fontSize_ = fontSize;
    // A width or height that is negative, zero, NaN or infinite is stored as 0, which relayout()
    // and draw() take as not fixed.
    dimensions_ = Size(usableSize(dimensions.width) ? dimensions.width : 0,
                       usableSize(dimensions.height) ? dimensions.height : 0);
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    relayout();
}

void Label::setSystemFontName(const std::string& fontName) {
    fontName_ = fontName;
    font_ = &SystemFont::forName(fontName);
    relayout();
}

void Label::setSystemFontSize(float fontSize) {
    fontSize_ = fontSize;
    relayout();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(usableSize(width) ? width : 0, usableSize(height) ? height : 0);
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    hAlignment_ = alignment;
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
}

void Label::relayout() {
    // Setters can run on a label that was constructed but not initialised, so the font is looked
    // up here if none is set yet.
    if (font_ == nullptr)
        font_ = &SystemFont::forName(fontName_);
    layout_ = layoutText(*font_, text_, usableSize(fontSize_) ? fontSize_ : 0, dimensions_.width);
    // Measured sizes are rounded up, so 41.2 becomes 42; a fixed dimension is used as it is.
    float width = text_.empty() ? 0 : std::ceil(layout_.width);
    float height = text_.empty() ? 0 : std::ceil(layout_.height);
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : width,
                        dimensions_.height > 0 ? dimensions_.height : height));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (text_.empty() || font_ == nullptr || !font_->hasFaces() || !usableSize(fontSize_))
        return;
    // Each product is computed as int, where even 255 * 255 fits; 200 tinted by 128 gives 100.
    Color4B color(static_cast<uint8_t>(textColor_.r * color_.r / 255),
                  static_cast<uint8_t>(textColor_.g * color_.g / 255),
                  static_cast<uint8_t>(textColor_.b * color_.b / 255),
                  static_cast<uint8_t>(textColor_.a * opacity / 255));
    if (color.a == 0)
        return;
    // Glyphs are rasterised at the size they take on the frame, so text stays
    // sharp at every scale.
    float pixelsPerUnit =
        std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    // The root of the determinant is the mean scale: 4 by 1 gives 2. A transform that flattens the
    // label to no area gives 0, and nothing is drawn.
    if (!usableSize(pixelsPerUnit))
        return;
    float pixelSize = fontSize_ * pixelsPerUnit;
    if (pixelSize > SystemFont::kMaxPixelSize)
        return;
    // Rounding to quarter pixels lets nearby scales ask for the same bitmap size: 26.6 becomes
    // 26.5. Sizes under 0.125 round to 0 and would divide by zero below.
    float quantised = std::round(pixelSize * 4) / 4;
    if (quantised <= 0)
        return;
    float unitsPerPixel = fontSize_ / quantised;

    const float w = contentSize_.width, h = contentSize_.height;
    bool clip = dimensions_.height > 0;
    // Popped after the loop, so nothing in between may return early.
    if (clip)
        renderer.pushClipRect(Rect(0, 0, w, h), transform);
    // y grows upwards and top is the upper edge of the text block. With h 100 and a layout height
    // of 40, Center gives 70 and Bottom gives 40.
    float top = h;
    if (vAlignment_ == TextVAlignment::Center)
        top = (h + layout_.height) * 0.5f;
    if (vAlignment_ == TextVAlignment::Bottom)
        top = layout_.height;
    float baseline = top - layout_.ascent;
    for (const TextLayout::Line& line : layout_.lines) {
        float start = 0;
        if (hAlignment_ == TextHAlignment::Center)
            start = (w - line.width) * 0.5f;
        if (hAlignment_ == TextHAlignment::Right)
            start = w - line.width;
        for (const TextLayout::Placed& placed : line.glyphs) {
            const SystemFont::Bitmap& bitmap = font_->bitmap(placed.glyph, quantised);
            if (bitmap.width == 0)
                continue;
            float left = start + placed.x + bitmap.left * unitsPerPixel;
            float glyphTop = baseline - bitmap.top * unitsPerPixel;
            Rect rect(left, glyphTop - bitmap.height * unitsPerPixel, bitmap.width * unitsPerPixel,
                      bitmap.height * unitsPerPixel);
            renderer.drawAlphaMask(bitmap.alpha.data(), bitmap.width, bitmap.height, rect,
                                   transform, color);
        }
        baseline -= layout_.lineHeight;
    }
    if (clip)
        renderer.popClip();
}

}  // namespace stage
