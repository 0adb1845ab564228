#pragma once

#include <string>

#include "stage/node.h"
#include "stage/system_font.h"

namespace stage {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Text in a system font. Without dimensions the content size is that of the
// text; a dimension that is not zero fixes that side: a width wraps the text,
// a height clips it. Lines are aligned inside the content size. The text
// colour is multiplied by the node's colour and opacity. The default anchor is
// the centre.
class Label : public Node {
public:
    Label();
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return fontName_; }
    // Sizes that are not positive and finite show nothing.
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return fontSize_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    size_t getStringNumLines() const { return text_.empty() ? 0 : layout_.lines.size(); }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    void relayout();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 0;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    Color4B textColor_{255, 255, 255, 255};
    SystemFont* font_ = nullptr;
    TextLayout layout_;
};

}  // namespace stage
