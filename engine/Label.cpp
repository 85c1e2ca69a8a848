/*
 * Lays text and icons out in pixels and draws them as textured quads. tokenise cuts the string
 * into words, spaces, breaks and tags, layOut packs those into lines, and ensureLayout keeps the
 * result in layout_ until something it depends on changes. draw calls ensureLayout first, then
 * divides the pixel values by the pixels per unit and places them by pivot and alignment.
 * preferredSize runs the same layOut on lines of its own, so measuring leaves the drawn layout
 * alone. Setters whose value layOut or the size search reads must drop the layout; alignment is
 * only read while drawing.
 */
#include "engine/Label.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/TextCache.h"
#include "engine/Transform.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

struct Token {
    enum class Kind { Word, Space, Sprite, Newline } kind;
    std::string text;
    int sprite = -1;
};

// Words, spaces, line breaks and (with richText) "<sprite=N>" tags; a "<" that starts no tag is text. Into
// the first entries of tokens (their strings' room kept from call to call); returns how many.
std::size_t tokenise(const std::string& text, bool richText, std::vector<Token>& tokens) {
    std::size_t count = 0;
    // Overwrites every field, because a reused entry still holds a token from an earlier call.
    const auto start = [&tokens, &count](Token::Kind kind, int sprite) {
        if (count == tokens.size()) {
            tokens.emplace_back();
        }
        Token& token = tokens[count++];
        token.kind = kind;
        token.text.clear();
        token.sprite = sprite;
    };
    // Extends the last token when it is of the same kind, so "a  b" gives a word, one token of two
    // spaces, and a word. The test of count matters: entries past it are leftovers, not tokens of
    // this text.
    const auto pushText = [&](Token::Kind kind, char c) {
        if (count == 0 || tokens[count - 1].kind != kind) {
            start(kind, -1);
        }
        tokens[count - 1].text += c;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            start(Token::Kind::Newline, -1);
            ++i;
            continue;
        }
        // A tab becomes one space, so later steps only have to know ' '.
        if (c == ' ' || c == '\t') {
            pushText(Token::Kind::Space, ' ');
            ++i;
            continue;
        }
        // compare stops at the end of the string, so a "<" close to the end simply doesn't match.
        if (richText && c == '<' && text.compare(i, 8, "<sprite=") == 0) {
            std::size_t j = i + 8;
            int index = 0;
            bool digits = false;
            // The bound keeps index from overflowing: below 100000 one more digit gives at most
            // 999999. In "<sprite=1234567>" the loop stops before the 7, which isn't ">", and the
            // tag stays text.
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) != 0 &&
                   index < 100000) {
                index = index * 10 + (text[j] - '0');
                digits = true;
                ++j;
            }
            // At least one digit and the closing ">" are required. Otherwise only the "<" is taken
            // as text below, and the scan goes on with the character after it.
            if (digits && j < text.size() && text[j] == '>') {
                start(Token::Kind::Sprite, index);
                i = j + 1;
                continue;
            }
        }
        pushText(Token::Kind::Word, c);
        ++i;
    }
    return count;
}

float measure(TTF_Font* font, const std::string& text) {
    if (text.empty()) {
        return 0.0f;
    }
    int width = 0;
    int height = 0;
    TTF_SizeUTF8(font, text.c_str(), &width, &height);
    return static_cast<float>(width);
}

// Digits and the marks numbers are written with (grouping, decimals, times, signs, "x" of a factor, the
// space after an icon). Their glyphs stand side by side without kerning, so drawing them one by one looks
// the same as the whole run.
bool isNumber(std::string_view text) {
    if (text.size() < 2) {
        return false;
    }
    // All accepted characters are one byte in UTF-8, which lets draw cut such a run after each
    // byte.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == ':' || c == '+' || c == '-' ||
               c == 'x' || c == '%' || c == ' ';
    });
}

void trimRight(std::string& text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
}

// (u0, v0) is the texture coordinate at (x0, y0) and (u1, v1) the one at (x1, y1), so v grows
// while y falls.
struct Quad {
    float x0, y0, x1, y1;  // local units, y up: (x0, y0) top left, (x1, y1) bottom right
    float u0, v0, u1, v1;
};

// Cuts the quad to the box; false when nothing is left.
bool clipTo(Quad& q, float left, float top, float right, float bottom) {
    const float nx0 = std::max(q.x0, left);
    const float nx1 = std::min(q.x1, right);
    const float ny0 = std::min(q.y0, top);
    const float ny1 = std::max(q.y1, bottom);
    // A quad without area leaves here too, which keeps the two divisions below from dividing by
    // zero.
    if (nx1 <= nx0 || ny0 <= ny1) {
        return false;
    }
    // Texture units per local unit, so a cut edge takes its share of the texture with it. For x 0
    // to 10 and u 0 to 1, a right limit of 4 gives du = 0.1 and u1 = 1 - 6 * 0.1 = 0.4. dv is
    // negative for an upright image, since y1 lies below y0.
    const float du = (q.u1 - q.u0) / (q.x1 - q.x0);
    const float dv = (q.v1 - q.v0) / (q.y1 - q.y0);
    // These need the uncut corners, so the corners are replaced only after all four.
    q.u0 += (nx0 - q.x0) * du;
    q.u1 -= (q.x1 - nx1) * du;
    q.v0 += (ny0 - q.y0) * dv;
    q.v1 -= (q.y1 - ny1) * dv;
    q = {nx0, ny0, nx1, ny1, q.u0, q.v0, q.u1, q.v1};
    return true;
}

}  // namespace

Label::Label() : font_(Font::defaultFont()) {}

void Label::setText(std::string text) {
    // Setting the same text every frame must neither drop the layout nor ask for a new canvas
    // layout.
    if (text != text_) {
        text_ = std::move(text);
        contentChanged();
    }
}

void Label::setFont(std::shared_ptr<const Font> font) {
    // Fonts are compared by pointer. ensureLayout doesn't compare the font, so contentChanged is
    // what makes a new one show.
    if (font && font != font_) {
        font_ = std::move(font);
        contentChanged();
    }
}

void Label::setFontSize(float size) {
    if (size != fontSize_) {
        fontSize_ = size;
        contentChanged();
    }
}

// Only the drawn layout depends on this. preferredSize measures at fontSize whatever autoSize
// says, so no canvas layout has to follow.
void Label::setAutoSize(bool fit) {
    if (fit != autoSize_) {
        autoSize_ = fit;
        invalidate();
    }
}

void Label::setFontSizeMin(float size) {
    if (size != fontSizeMin_) {
        fontSizeMin_ = size;
        invalidate();
    }
}

// Applied line by line in draw, so the kept layout stays valid.
void Label::setHorizontalAlignment(HorizontalAlignment alignment) {
    horizontal_ = alignment;
}

void Label::setBoxSize(glm::vec2 size) {
    if (size != boxSize_) {
        boxSize_ = size;
        invalidate();
    }
}

// Counts as content because preferredSize breaks lines at maxWidth only while wrapping is on.
void Label::setWrap(bool wrap) {
    if (wrap != wrap_) {
        wrap_ = wrap;
        contentChanged();
    }
}

void Label::setRichText(bool richText) {
    if (richText != richText_) {
        richText_ = richText;
        contentChanged();
    }
}

// Takes effect on each call, without a comparison. New art can have other proportions, which moves
// the text after an icon.
void Label::setSprites(std::vector<Sprite> sprites) {
    sprites_ = std::move(sprites);
    contentChanged();
}

void Label::contentChanged() {
    invalidate();
    // A layout sized something by this text: it has to measure it again.
    if (measuredByLayout_) {
        RectTransform::markChanged();
    }
}

void Label::onEnable() {
    Renderer::onEnable();
    // On an element of a canvas: joins the canvas's drawing list at the coming layout.
    if (gameObject().getComponent<RectTransform>() != nullptr) {
        RectTransform::markChanged();
    }
}

// ContentSizeFitter measures only an enabled label, so switching one off can change sizes as well
// as what is drawn.
void Label::onDisable() {
    Renderer::onDisable();
    if (gameObject().getComponent<RectTransform>() != nullptr) {
        RectTransform::markChanged();
    }
}

glm::vec2 Label::preferredSize(float pixelsPerUnit, float maxWidth) const {
    // The scale is a divisor below, so zero and negative values end here.
    if (text_.empty() || !font_ || pixelsPerUnit <= 0.0f) {
        return glm::vec2(0.0f);
    }
    // Rounded just as in ensureLayout, so that measuring and drawing agree on the size: 0.5 units
    // at 100 pixels per unit is 50 pixels.
    const int pixelSize = std::clamp(static_cast<int>(std::lround(fontSize_ * pixelsPerUnit)), 1, 1000);
    std::vector<Line> lines;
    int lineHeight = 0;
    int ascent = 0;
    // A maxWidth of 0 or less becomes a box width of 0, which layOut takes as no limit.
    if (!layOut(pixelSize, std::max(maxWidth, 0.0f) * pixelsPerUnit, lines, lineHeight, ascent)) {
        return glm::vec2(0.0f);
    }
    float widest = 0.0f;
    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
    }
    return {widest / pixelsPerUnit,
            static_cast<float>(lineHeight) * static_cast<float>(lines.size()) / pixelsPerUnit};
}

float Label::spriteWidth(int index, float height) const {
    // An index without a usable sprite takes no room, in step with draw, which skips it.
    if (index < 0 || static_cast<std::size_t>(index) >= sprites_.size() ||
        !sprites_[static_cast<std::size_t>(index)].valid()) {
        return 0.0f;
    }
    // z and w are the width and height of the art's rectangle. An icon of 40 by 20 at a height of
    // 18 is 36 wide.
    const glm::vec4 r = sprites_[static_cast<std::size_t>(index)].rect();
    return r.w > 0.0f ? height * r.z / r.w : 0.0f;
}

// Positions and widths are in pixels at pixelSize. When the font can't be opened, it returns
// before touching any of the outputs.
bool Label::layOut(int pixelSize, float boxWidth, std::vector<Line>& lines, int& lineHeight,
                   int& ascent) const {
    TTF_Font* font = font_ ? font_->at(pixelSize) : nullptr;
    if (font == nullptr) {
        return false;
    }
    lineHeight = TTF_FontLineSkip(font);
    ascent = TTF_FontAscent(font);
    // Decided before the tolerance is added; afterwards a width of 0 would look like a box 0.05
    // pixels wide.
    const bool wrapping = wrap_ && boxWidth > 0.0f;
    // A box made exactly as wide as the text (a fitter) must not wrap it for a rounding difference.
    boxWidth += 0.05f;
    // The lines already in the list are filled again, so that a label whose text changes every frame
    // reuses their room instead of allocating new lines and pieces.
    std::size_t lineCount = 0;
    // Points into lines, whose growth may move its elements. That is why line() grows the list
    // only while this is null.
    Line* current = nullptr;
    const auto line = [&]() -> Line& {
        if (current == nullptr) {
            if (lineCount == lines.size()) {
                lines.emplace_back();
            }
            current = &lines[lineCount++];
            current->pieces.clear();
            current->width = 0.0f;
        }
        return *current;
    };
    std::string run;    // text of the current piece
    float runX = 0.0f;  // where it starts
    std::string space;  // spaces waiting for the next word or sprite
    bool lineHasContent = false;
    // Closes the line and resets the state for the next. Going through line() records a line even
    // when nothing was put on it, so blank lines keep their height. Spaces still waiting are
    // dropped and don't widen the line.
    const auto finishLine = [&] {
        trimRight(run);
        Line& done = line();
        if (!run.empty()) {
            done.pieces.push_back({run, -1, runX, measure(font, run)});
        }
        done.width = 0.0f;
        for (const Piece& piece : done.pieces) {
            done.width = std::max(done.width, piece.x + piece.width);
        }
        current = nullptr;
        run.clear();
        space.clear();
        runX = 0.0f;
        lineHasContent = false;
    };
    static std::vector<Token> tokens;  // main thread only, as all layout; reused between calls
    const std::size_t tokenCount = tokenise(text_, richText_, tokens);
    // Bounded by tokenCount, not by the size of the vector, which may hold tokens of a longer
    // text.
    for (std::size_t t = 0; t < tokenCount; ++t) {
        const Token& token = tokens[t];
        switch (token.kind) {
            case Token::Kind::Newline:
                finishLine();
                break;
            case Token::Kind::Space:
                // Spaces at the start of a line are ignored. Later ones wait, because they vanish
                // if the next word moves to a new line.
                if (lineHasContent) {
                    space += token.text;
                }
                break;
            case Token::Kind::Word: {
                // Measured as one run, the way it will be drawn, instead of adding up word widths.
                // With a box of 100 and "one two" at 80, a candidate "one two three" at 130 closes
                // the line and "three" starts the next at 0. The first word of a line is kept
                // whole even when it is wider than the box, since lineHasContent is still false.
                const std::string candidate = run + space + token.text;
                if (wrapping && lineHasContent && runX + measure(font, candidate) > boxWidth) {
                    finishLine();
                    run = token.text;
                } else {
                    run = candidate;
                }
                space.clear();
                lineHasContent = true;
                break;
            }
            case Token::Kind::Sprite: {
                // A tag ends the current run, so the text before it becomes a piece of its own,
                // trailing spaces included, to keep the gap. With "10 " 30 pixels wide and an icon
                // of 18, the text sits at 0, the icon at 30, and following text starts at 48.
                const float width = spriteWidth(token.sprite, iconHeight(ascent));
                const std::string before = run + space;
                float x = runX + measure(font, before);
                // On a break finishLine stores the run itself, so the text is pushed here only
                // when the icon stays on the line. Nothing is pushed for a tag directly after
                // another.
                if (wrapping && lineHasContent && x + width > boxWidth) {
                    finishLine();
                    x = 0.0f;
                } else if (!before.empty()) {
                    line().pieces.push_back({before, -1, runX, measure(font, before)});
                }
                line().pieces.push_back({{}, token.sprite, x, width});
                runX = x + width;
                run.clear();
                space.clear();
                lineHasContent = true;
                break;
            }
        }
    }
    // The last line has no break to close it. Text ending in "\n" therefore gets a further, empty
    // line that counts towards the height.
    finishLine();
    // Removes lines left from an earlier, longer result, which would otherwise be measured and
    // drawn.
    lines.resize(lineCount);
    return true;
}

void Label::ensureLayout(float pixelsPerUnit) {
    const int pixelSize = std::clamp(static_cast<int>(std::lround(fontSize_ * pixelsPerUnit)), 1, 1000);
    // Covers the values that can change without a setter, such as the scale passed in. Wrapping,
    // font, autoSize and sprites aren't compared and rely on valid being cleared.
    if (layout_.valid && layout_.text == text_ && layout_.pixelSize == pixelSize &&
        layout_.pixelsPerUnit == pixelsPerUnit && layout_.box == boxSize_) {
        return;
    }
    // Made in the spare layout, whose lines and strings keep their room, and swapped in at the end.
    Layout& made = spare_;
    made.valid = false;
    made.text = text_;
    made.pixelSize = pixelSize;
    made.pixelsPerUnit = pixelsPerUnit;
    made.box = boxSize_;
    const float boxWidth = boxSize_.x * pixelsPerUnit;
    const float boxHeight = boxSize_.y * pixelsPerUnit;
    // Zero or less in a direction means no limit there. The width is tested even with wrapping,
    // because layOut never splits a word.
    const auto fits = [&](const std::vector<Line>& lines, int lineHeight) {
        float widest = 0.0f;
        for (const Line& line : lines) {
            widest = std::max(widest, line.width);
        }
        return (boxHeight <= 0.0f ||
                static_cast<float>(lineHeight) * static_cast<float>(lines.size()) <= boxHeight) &&
               (boxWidth <= 0.0f || widest <= boxWidth);
    };
    int used = pixelSize;
    if (!layOut(used, boxWidth, made.lines, made.lineHeight, made.ascent)) {
        // The reset makes the drawn sizes read 0 and leaves valid false, so the next draw tries
        // again.
        layout_ = Layout{};
        return;
    }
    if (autoSize_ && !fits(made.lines, made.lineHeight)) {
        // The largest size that fits, by halving the range; the smallest when none does.
        int low = std::clamp(static_cast<int>(std::lround(fontSizeMin_ * pixelsPerUnit)), 1, pixelSize);
        int high = pixelSize - 1;
        static std::vector<Line> lines;  // main thread only; reused between calls
        int lineHeight = 0;
        int ascent = 0;
        used = low;
        // Halving relies on smaller sizes fitting whenever a larger one does. With a range of 10
        // to 39 and 27 the largest fit, it tries 24 (fits), 32, 28 (too large), 26 and 27 (fit),
        // and ends with 27.
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (layOut(middle, boxWidth, lines, lineHeight, ascent) && fits(lines, lineHeight)) {
                used = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        // Needed because made.lines still holds the full-size attempt, and the last size tried
        // need not be the one chosen.
        layOut(used, boxWidth, made.lines, made.lineHeight, made.ascent);
    }
    made.usedPixelSize = used;
    made.fontSizeWorld = static_cast<float>(used) / pixelsPerUnit;
    float widest = 0.0f;
    for (const Line& line : made.lines) {
        widest = std::max(widest, line.width);
    }
    made.extentWorld = {widest / pixelsPerUnit, static_cast<float>(made.lineHeight) *
                                                    static_cast<float>(made.lines.size()) / pixelsPerUnit};
    made.valid = true;
    // made refers to spare_, so the previous layout becomes the next spare.
    std::swap(layout_, made);
}

std::optional<WorldRect> Label::worldBounds() const {
    if (text_.empty()) {
        return std::nullopt;
    }
    // The box, or (before the first layout, or without a box) a generous guess from the text's length.
    glm::vec2 size = boxSize_;
    const glm::vec2 extent = layout_.valid
                                 ? layout_.extentWorld
                                 : glm::vec2(static_cast<float>(text_.size()) * fontSize_, fontSize_ * 4.0f);
    size = glm::max(size, extent);
    // The lower left corner relative to the pivot: a centred pivot and a size of 4 by 2 give (-2,
    // -1). All four corners are transformed, since under rotation a different one can be
    // outermost.
    const glm::vec2 origin = -pivot_ * size;
    const glm::mat4 m = transform().localToWorldMatrix();
    WorldRect bounds = WorldRect::around(glm::vec2(m * glm::vec4(origin, 0.0f, 1.0f)));
    for (const glm::vec2 corner :
         {origin + glm::vec2(size.x, 0.0f), origin + size, origin + glm::vec2(0.0f, size.y)}) {
        bounds.include(glm::vec2(m * glm::vec4(corner, 0.0f, 1.0f)));
    }
    // Autosized or wrapped text may be larger than the box before its first layout.
    const float margin = fontSize_;
    return WorldRect{bounds.minX - margin, bounds.minY - margin, bounds.maxX + margin, bounds.maxY + margin};
}

void Label::draw(DrawContext& context) {
    if (text_.empty() || !font_) {
        return;
    }
    const float ppu = context.pixelsPerUnit();
    ensureLayout(ppu);
    if (!layout_.valid) {
        return;
    }
    const glm::vec2 extent = layout_.extentWorld;
    // Without a box in a direction the text's own extent stands in, so the pivot then places the
    // text itself.
    const float boxWidth = boxSize_.x > 0.0f ? boxSize_.x : extent.x;
    const float boxHeight = boxSize_.y > 0.0f ? boxSize_.y : extent.y;
    const float left = -pivot_.x * boxWidth;
    const float top = (1.0f - pivot_.y) * boxHeight;
    // Local y points up, so moving down subtracts. A box 2 high with text 1.2 high lowers Middle
    // text by 0.4. Text taller than the box gives a negative difference, and Middle then spills
    // equally over both edges.
    float textTop = top;
    if (vertical_ == VerticalAlignment::Middle) {
        textTop = top - (boxHeight - extent.y) * 0.5f;
    } else if (vertical_ == VerticalAlignment::Bottom) {
        textTop = top - (boxHeight - extent.y);
    }
    // Clipping needs a limit in both directions; with either side at 0 nothing is cut.
    const bool clip = overflow_ == Overflow::Clip && boxSize_.x > 0.0f && boxSize_.y > 0.0f;
    const glm::mat4 m = transform().localToWorldMatrix();
    const Colour tint = color_ * materialColor();
    const SDL_Color textColor = toSdl(tint);
    // Icons follow only the alpha of the tint, so they fade with the text but keep their own
    // colours.
    const SDL_Color iconColor = toSdl(Colour::white().withAlpha(tint.a));
    const float lineHeight = static_cast<float>(layout_.lineHeight) / ppu;
    // Takes the quad by value because clipTo changes it. The cut is made in local space before the
    // transform, so it follows a rotated or scaled label.
    const auto emit = [&](Quad q, SDL_Color color) {
        if (clip && !clipTo(q, left, top, left + boxWidth, top - boxHeight)) {
            return;
        }
        context.addQuad(makeVertex(context.toScreen(m, {q.x0, q.y1}), color, q.u0, q.v1),
                        makeVertex(context.toScreen(m, {q.x1, q.y1}), color, q.u1, q.v1),
                        makeVertex(context.toScreen(m, {q.x1, q.y0}), color, q.u1, q.v0),
                        makeVertex(context.toScreen(m, {q.x0, q.y0}), color, q.u0, q.v0));
    };
    for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
        const Line& line = layout_.lines[i];
        const float lineWidth = line.width / ppu;
        float x = left;
        if (horizontal_ == HorizontalAlignment::Center) {
            x = left + (boxWidth - lineWidth) * 0.5f;
        } else if (horizontal_ == HorizontalAlignment::Right) {
            x = left + boxWidth - lineWidth;
        }
        const float y = textTop - static_cast<float>(i) * lineHeight;
        for (const Piece& piece : line.pieces) {
            const float px = x + piece.x / ppu;
            if (piece.sprite < 0) {
                // A number is drawn glyph by glyph: a count that changes every frame reuses the textures
                // of its digits instead of rasterising every new value.
                const bool byGlyph = isNumber(piece.text);
                float gx = px;
                // Steps one byte at a time through a number; any other run is taken whole and the
                // loop ends after one pass.
                for (std::size_t at = 0; at < piece.text.size(); at = byGlyph ? at + 1 : piece.text.size()) {
                    const std::string_view part =
                        byGlyph ? std::string_view(piece.text).substr(at, 1) : std::string_view(piece.text);
                    const TextureRef ref = context.texts().get(*font_, layout_.usedPixelSize, part);
                    // A part without a texture is left out and the following ones don't move over
                    // for it.
                    if (!ref) {
                        continue;
                    }
                    context.use(ref.texture, blendMode());
                    emit({gx, y, gx + static_cast<float>(ref.width) / ppu,
                          y - static_cast<float>(ref.height) / ppu, 0.0f, 0.0f, 1.0f, 1.0f},
                         textColor);
                    gx += static_cast<float>(ref.width) / ppu;
                }
                continue;
            }
            const auto index = static_cast<std::size_t>(piece.sprite);
            if (index >= sprites_.size() || !sprites_[index].valid()) {
                continue;
            }
            const Sprite& sprite = sprites_[index];
            const float height = iconHeight(layout_.ascent) / ppu;
            // The baseline lies one ascent below the line's top, and the icon's lower edge rests
            // on it. With y = 1, an ascent of 20 and 100 pixels per unit, the baseline is at 0.8,
            // the height 0.18 and the top 0.98.
            const float iconTop = y - static_cast<float>(layout_.ascent) / ppu + height;
            // World units per pixel of art; the lower limit of 1 keeps a rectangle without height
            // from dividing by zero.
            const TextureRef ref = context.texture(sprite.art, height / std::max(sprite.rect().w, 1.0f));
            if (!ref) {
                continue;
            }
            const glm::vec4 r = sprite.rect();
            const float aw = static_cast<float>(sprite.art->width());
            const float ah = static_cast<float>(sprite.art->height());
            context.use(ref.texture, blendMode());
            // The rectangle is in pixels of the art, so dividing by the art's size gives texture
            // coordinates: x 32 and width 32 in art 128 wide run from 0.25 to 0.5.
            emit({px, iconTop, px + piece.width / ppu, iconTop - height, r.x / aw, r.y / ah, (r.x + r.z) / aw,
                  (r.y + r.w) / ah},
                 iconColor);
        }
    }
}

std::string Label::fontPath() const {
    return font_ ? font_->path().string() : std::string();
}

void Label::setFontPath(std::string path) {
    // An empty path keeps the current font, so the empty string fontPath gives for no font can be
    // passed back.
    if (!path.empty()) {
        setFont(Font::load(path));
    }
}

std::vector<std::string> Label::spritePaths() const {
    std::vector<std::string> paths;
    for (const Sprite& sprite : sprites_) {
        // A sprite without art still gets an entry, because tags name sprites by position.
        paths.push_back(sprite.art ? sprite.art->path().string() : std::string());
    }
    return paths;
}

void Label::setSpritePaths(std::vector<std::string> paths) {
    // Collected in a separate list first, so a load that throws leaves the label's present sprites
    // as they were.
    std::vector<Sprite> sprites;
    for (const std::string& path : paths) {
        sprites.push_back(path.empty() ? Sprite{} : Sprite::load(path));
    }
    setSprites(std::move(sprites));
}

void Label::registerType(TypeRegistry& types) {
    types.enumeration<HorizontalAlignment>("TextAlignment", {{"Left", HorizontalAlignment::Left},
                                                             {"Center", HorizontalAlignment::Center},
                                                             {"Right", HorizontalAlignment::Right}});
    types.enumeration<VerticalAlignment>("TextVerticalAlignment", {{"Top", VerticalAlignment::Top},
                                                                   {"Middle", VerticalAlignment::Middle},
                                                                   {"Bottom", VerticalAlignment::Bottom}});
    types.enumeration<Overflow>("TextOverflow", {{"Overflow", Overflow::Overflow}, {"Clip", Overflow::Clip}});
    auto type = types.component<Label>("Label");
    // Bound to setters, so values written through the registry drop the layout just as calls from
    // code do. Font and sprites are exposed as paths.
    addRendererFields(type)
        .property("text", &Label::text, &Label::setText)
        .property("font", &Label::fontPath, &Label::setFontPath)
        .property("fontSize", &Label::fontSize, &Label::setFontSize)
        .property("autoSize", &Label::autoSize, &Label::setAutoSize)
        .property("fontSizeMin", &Label::fontSizeMin, &Label::setFontSizeMin)
        .property("color", &Label::color, &Label::setColor)
        .property("alignment", &Label::horizontalAlignment, &Label::setHorizontalAlignment)
        .property("verticalAlignment", &Label::verticalAlignment, &Label::setVerticalAlignment)
        .property("boxSize", &Label::boxSize, &Label::setBoxSize)
        .property("pivot", &Label::pivot, &Label::setPivot)
        .property("wrap", &Label::wrap, &Label::setWrap)
        .property("richText", &Label::richText, &Label::setRichText)
        .property("overflow", &Label::overflow, &Label::setOverflow)
        .property("sprites", &Label::spritePaths, &Label::setSpritePaths);
}

}  // namespace engine
