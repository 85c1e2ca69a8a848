#pragma once
// Label: text drawn with a TrueType font in its object's space, inside a box (boxSize world units,
// placed by its pivot) or, with a box of width 0, as one unbounded line per line of text. Lines break at
// "\n" and, with wrapping, between words that would leave the box. Rich-text sprite tags ("<sprite=0>")
// are drawn as the label's sprites of that index, one line high, in line with the text.
//
// fontSize is the height of a line of type in world units; autoSize picks the largest size from
// fontSize down to fontSizeMin at which the text fits the box. Clip cuts what leaves the box.
// Each run of text between tags is rasterised once per pixel size and kept in the renderer's text cache,
// and the layout is kept until the text, size, box or screen scale change: an unchanged label costs no
// rasterisation and no measuring.

#include "engine/Font.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class TypeRegistry;

class Label : public Renderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    enum class HorizontalAlignment { Left, Center, Right };
    enum class VerticalAlignment { Top, Middle, Bottom };
    enum class Overflow { Overflow, Clip };

    // Takes the default font; throws LoadError (naming the file) when it is missing.
    Label();

    [[nodiscard]] std::string text() const { return text_; }
    void setText(std::string text);
    [[nodiscard]] const std::shared_ptr<const Font>& font() const { return font_; }
    void setFont(std::shared_ptr<const Font> font);  // nullptr keeps the current font
    // The font by path (content; throws LoadError).
    [[nodiscard]] std::string fontPath() const;
    void setFontPath(std::string path);
    [[nodiscard]] float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    [[nodiscard]] bool autoSize() const { return autoSize_; }
    void setAutoSize(bool fit);
    [[nodiscard]] float fontSizeMin() const { return fontSizeMin_; }
    void setFontSizeMin(float size);
    [[nodiscard]] Colour color() const { return color_; }
    void setColor(Colour color) { color_ = color; }
    [[nodiscard]] HorizontalAlignment horizontalAlignment() const { return horizontal_; }
    void setHorizontalAlignment(HorizontalAlignment alignment);
    [[nodiscard]] VerticalAlignment verticalAlignment() const { return vertical_; }
    void setVerticalAlignment(VerticalAlignment alignment) { vertical_ = alignment; }
    [[nodiscard]] glm::vec2 boxSize() const { return boxSize_; }
    void setBoxSize(glm::vec2 size);
    [[nodiscard]] glm::vec2 pivot() const { return pivot_; }
    void setPivot(glm::vec2 pivot) { pivot_ = pivot; }
    [[nodiscard]] bool wrap() const { return wrap_; }
    void setWrap(bool wrap);
    // Whether sprite tags are drawn as icons; off for text from outside (player names), which then
    // shows a tag as the characters it is made of.
    [[nodiscard]] bool richText() const { return richText_; }
    void setRichText(bool richText);
    [[nodiscard]] Overflow overflow() const { return overflow_; }
    void setOverflow(Overflow overflow) { overflow_ = overflow; }
    // The icons sprite tags name, by index.
    [[nodiscard]] const std::vector<Sprite>& sprites() const { return sprites_; }
    void setSprites(std::vector<Sprite> sprites);
    // The sprites' art by path (content; throws LoadError).
    [[nodiscard]] std::vector<std::string> spritePaths() const;
    void setSpritePaths(std::vector<std::string> paths);

    // The size the last drawn layout used (world units) and its extent; 0 before the first draw.
    [[nodiscard]] float drawnFontSize() const { return layout_.fontSizeWorld; }
    [[nodiscard]] glm::vec2 drawnTextSize() const { return layout_.extentWorld; }

    // The size the text asks for at fontSize (world units at pixelsPerUnit): its widest line by its
    // lines' height; with maxWidth > 0 and wrapping, lines break at that width.
    [[nodiscard]] glm::vec2 preferredSize(float pixelsPerUnit, float maxWidth = 0.0f) const;
    // A layout sizes something by this label's text: a change of the text lays the canvas out again.
    void setMeasuredByLayout(bool measured) { measuredByLayout_ = measured; }

    void onEnable() override;
    void onDisable() override;
    [[nodiscard]] std::optional<WorldRect> worldBounds() const override;
    void draw(DrawContext& context) override;

private:
    struct Piece {
        std::string text;  // a run of text, or empty for a sprite
        int sprite = -1;   // the sprite's index for a tag
        float x = 0.0f;    // pixels from the line's start
        float width = 0.0f;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0.0f;
    };
    struct Layout {
        // What it was made for.
        std::string text;
        int pixelSize = 0;
        float pixelsPerUnit = 0.0f;
        glm::vec2 box{0.0f};
        bool valid = false;
        // What came out.
        std::vector<Line> lines;
        int lineHeight = 0;
        int ascent = 0;  // line top to baseline
        int usedPixelSize = 0;
        float fontSizeWorld = 0.0f;
        glm::vec2 extentWorld{0.0f};
    };

    void invalidate() { layout_.valid = false; }
    // What the text measures changed (not only its box).
    void contentChanged();
    void ensureLayout(float pixelsPerUnit);
    // Lines of the text at a pixel size; false when the font cannot be opened at it.
    bool layOut(int pixelSize, float boxWidthPixels, std::vector<Line>& lines, int& lineHeight,
                int& ascent) const;
    // Icons stand on the baseline, as tall as capitals and a little more.
    [[nodiscard]] static float iconHeight(int ascent) { return static_cast<float>(ascent) * 0.9f; }
    [[nodiscard]] float spriteWidth(int index, float height) const;

    std::string text_;
    std::shared_ptr<const Font> font_;
    float fontSize_ = 0.5f;
    bool autoSize_ = false;
    float fontSizeMin_ = 0.1f;
    Colour color_ = Colour::white();
    HorizontalAlignment horizontal_ = HorizontalAlignment::Center;
    VerticalAlignment vertical_ = VerticalAlignment::Middle;
    glm::vec2 boxSize_{0.0f};
    glm::vec2 pivot_{0.5f, 0.5f};
    bool wrap_ = true;
    bool richText_ = true;
    Overflow overflow_ = Overflow::Overflow;
    std::vector<Sprite> sprites_;
    bool measuredByLayout_ = false;
    Layout layout_;
    Layout spare_;  // the layout before, kept for its room
};

}  // namespace engine
