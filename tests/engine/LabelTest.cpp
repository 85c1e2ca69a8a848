/*
 * Builds labels in a small drawing window, renders frames and judges them by counting bright
 * pixels in rectangles or by the text and font size the label reports. A world unit is 20 pixels,
 * the origin is pixel (100, 100) and y runs up, so world (x, y) is pixel (100 + 20x, 100 - 20y).
 * Setters are followed by a frame before anything is measured, because pixels and drawn sizes
 * describe the last frame. The later tests cover cached rasterisation and fonts that fail to load.
 */
#include "DrawFixture.h"

#include "engine/Label.h"
#include "engine/LoadError.h"
#include "engine/TextCache.h"
#include "engine/Transform.h"

namespace {

using engine::Colour;
using engine::GameObject;
using engine::Label;
using engine::Sprite;

class LabelTest : public enginetest::DrawFixture {
protected:
    Label& label(const std::string& text, glm::vec3 position = glm::vec3(0.0f)) {
        auto& object = GameObject::create("Label");
        object.transform().setPosition(position);
        auto& made = object.addComponent<Label>();
        made.setText(text);
        made.setFontSize(1.0f);  // 20 px
        return made;
    }
    // Pixels in the rectangle (inclusive) whose red, green or blue is above 100.
    int lit(int x0, int y0, int x1, int y1, int channel = -1) const {
        // A pixel counts once however many channels pass, and both edges belong to the rectangle:
        // 70..130 by 50..70 is 61 x 21 = 1281 pixels. The threshold of 100 drops the dim rims of
        // smoothed glyphs.
        int count = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const SDL_Color c = at(x, y);
                const int values[3] = {c.r, c.g, c.b};
                // A channel must be 0 to 2 to index the array; a negative one takes the other
                // branch and never reaches it.
                const bool on = channel < 0 ? (c.r > 100 || c.g > 100 || c.b > 100) : values[channel] > 100;
                count += on ? 1 : 0;
            }
        }
        return count;
    }
    engine::TextCache& texts() { return target_->graphics().texts(); }
};

TEST_F(LabelTest, TextIsDrawnCentredOnItsObjectInItsColour) {
    auto& text = label("HELLO", {0.0f, 2.0f, 0.0f});
    text.setColor(Colour{0.0f, 1.0f, 0.0f, 1.0f});
    frame();
    // Centred on (0, 2): pixel (100, 60); about 3 units wide at 20 px type.
    EXPECT_GT(lit(70, 50, 130, 70, 1), 100);
    EXPECT_EQ(lit(70, 50, 130, 70, 0), 0) << "green only";
    // Row 80 is world y 1. A label that ignored its position (row 100) or had y flipped (row 140)
    // would light pixels here.
    EXPECT_EQ(lit(0, 80, 199, 199), 0);
    EXPECT_GT(text.drawnTextSize().x, 2.0f);
    EXPECT_LT(text.drawnTextSize().x, 5.0f);
}

TEST_F(LabelTest, AlignmentPlacesLinesInTheBox) {
    auto& text = label("Hi");
    text.setBoxSize({8.0f, 2.0f});
    text.setHorizontalAlignment(Label::HorizontalAlignment::Left);
    frame();
    // The box spans pixels 20..180: left-aligned text sits at its left end.
    EXPECT_GT(lit(20, 80, 60, 120), 20);
    // Centred text would straddle column 100, so an empty right part rules out the default
    // alignment as well as the right one.
    EXPECT_EQ(lit(80, 80, 199, 120), 0);
    text.setHorizontalAlignment(Label::HorizontalAlignment::Right);
    frame();
    EXPECT_EQ(lit(0, 80, 120, 120), 0);
    EXPECT_GT(lit(140, 80, 180, 120), 20);
}

TEST_F(LabelTest, WrapsBetweenWordsAndBreaksAtNewlines) {
    auto& text = label("one two three");
    text.setBoxSize({3.0f, 10.0f});
    frame();
    // This assumes the text wrapped to exactly three lines. With only two, the quotient would be
    // two thirds of a line, and the single-line comparison below would fail.
    const float lineHeight = text.drawnTextSize().y / 3.0f;
    EXPECT_GT(lineHeight, 0.9f);
    EXPECT_LT(text.drawnTextSize().x, 3.0f);
    text.setWrap(false);
    frame();
    EXPECT_NEAR(text.drawnTextSize().y, lineHeight, 1e-3f);
    // Wrapping is still off here, so the second line can come only from the newline.
    text.setText("one\ntwo");
    frame();
    EXPECT_NEAR(text.drawnTextSize().y, 2.0f * lineHeight, 1e-3f);
}

TEST_F(LabelTest, ClipCutsTextAtTheBox) {
    auto& text = label("A long line that leaves the box");
    text.setBoxSize({4.0f, 2.0f});
    text.setWrap(false);
    frame();
    // The centred line spills over both sides of the box; columns 0..59 lie just left of its edge
    // at pixel 60.
    EXPECT_GT(lit(0, 90, 59, 110), 0) << "overflowing by default";
    text.setOverflow(Label::Overflow::Clip);
    frame();
    // The box: x -2..2, y -1..1 (pixels 60..140, 80..120).
    EXPECT_EQ(lit(0, 0, 59, 199), 0);
    EXPECT_EQ(lit(141, 0, 199, 199), 0);
    EXPECT_GT(lit(60, 80, 140, 120), 50);
}

TEST_F(LabelTest, AutoSizeShrinksTheTypeToFitTheBox) {
    auto& text = label("Far too much text for this small box");
    text.setBoxSize({4.0f, 1.5f});
    text.setFontSizeMin(0.2f);
    text.setAutoSize(true);
    text.setOverflow(Label::Overflow::Clip);
    frame();
    EXPECT_LT(text.drawnFontSize(), 1.0f);
    EXPECT_GE(text.drawnFontSize(), 0.2f);
    EXPECT_LE(text.drawnTextSize().x, 4.0f);
    EXPECT_LE(text.drawnTextSize().y, 1.5f);
    // The full size is the 1.0 set by label(). Fitting has to start from it for each text, not
    // from the last shrunken size, or the type could never grow back.
    text.setText("Hi");
    frame();
    EXPECT_FLOAT_EQ(text.drawnFontSize(), 1.0f) << "short text keeps the full size";
}

TEST_F(LabelTest, SpriteTagsDrawTheirIconsInLine) {
    std::vector<Sprite> icons;
    // Tags index this list from 0: red, green, green, blue. The label is white so that its tint
    // leaves the icons' colours as they are.
    icons.push_back(Sprite::load(squareSvg("orb.svg", "#ff0000")));
    for (int i = 1; i < 4; ++i) {
        icons.push_back(
            Sprite::load(squareSvg("icon" + std::to_string(i) + ".svg", i == 3 ? "#0000ff" : "#00ff00")));
    }
    auto& text = label("5 <sprite=0>");
    text.setSprites(icons);
    text.setColor(Colour::white());
    frame();
    EXPECT_GT(lit(90, 85, 130, 115, 0), 50);
    text.setText("<sprite=3> 2");
    frame();
    EXPECT_GT(lit(70, 85, 110, 115, 2), 50) << "the lives icon, blue, before the number";
    text.setText("<sprite=9> <sprite> <sprite=x>");
    frame();  // an index without a sprite draws nothing; a broken tag is text
    EXPECT_GT(lit(0, 80, 199, 120), 0);
}

TEST_F(LabelTest, UnchangedLabelsAreNotRasterisedAgain) {
    std::vector<Label*> labels;
    for (int i = 0; i < 50; ++i) {
        // Five columns and ten rows keep the labels inside the view: i = 7 lands at x 0, y -3.5.
        // Every text differs, so no two labels can share a cache entry.
        labels.push_back(&label("Score " + std::to_string(i) + " <sprite=0>",
                                {static_cast<float>(i % 5) - 2.0f, static_cast<float>(i / 5) - 4.5f, 0.0f}));
        labels.back()->setFontSize(0.3f);
    }
    frame();
    const std::uint64_t first = texts().misses();
    // One miss a label also shows that the size of 1.0 set first by label() was never rasterised,
    // only the 0.3 in force when the frame was drawn.
    EXPECT_EQ(first, 50u);
    driver_.step(10);
    EXPECT_EQ(texts().misses(), first);
    labels[3]->setText("Score 1000");
    labels[4]->setColor(Colour{1.0f, 0.0f, 0.0f, 1.0f});
    frame();
    EXPECT_EQ(texts().misses(), first + 1) << "a colour change is a tint, not a new rasterisation";
}

TEST_F(LabelTest, MissingOrBrokenFontIsALoadErrorNamingTheFile) {
    const auto missing = std::filesystem::path(testing_support::freshTestFolder("draw")) / "nope.ttf";
    try {
        (void)engine::Font::load(missing);
        ADD_FAILURE() << "loaded";
    } catch (const engine::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("nope.ttf"), std::string::npos) << e.what();
    }
    const auto broken = writeFile("broken.ttf", "not a font at all");
    EXPECT_THROW((void)engine::Font::load(broken), engine::LoadError);
    // The default path is shared by the whole process, so it is put back for later tests.
    // EXPECT_THROW lets the test go on after a failure, which means the restoring line still runs.
    const auto previous = engine::Font::defaultPath();
    engine::Font::setDefaultPath(missing);
    EXPECT_THROW(GameObject::create("Text").addComponent<Label>(), engine::LoadError);
    engine::Font::setDefaultPath(previous);
}

}  // namespace
