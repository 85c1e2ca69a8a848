#pragma once
// LayoutGroup: places the active children of its element in a row (Horizontal, left to right) or a
// column (Vertical, top to bottom), inside the padding, with spacing between them. Each child keeps its
// own size (its sizeDelta, or what its ContentSizeFitter asks for) along the row, or, with expandCross,
// fills the group across it. The row as a whole sits at the start, centre or end of the group.
// ContentSizeFitter on an element makes it as large as its content needs: its LayoutGroup's row, or
// else its Label's text.
#include "engine/Component.h"

#include <glm/vec2.hpp>

namespace engine {

class RectTransform;
class TypeRegistry;

class LayoutGroup : public Component {
public:
    static void registerType(TypeRegistry& types);

    enum class Direction { Horizontal, Vertical };
    enum class Alignment { Start, Center, End };

    Direction direction = Direction::Vertical;
    Alignment alignment = Alignment::Start;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    float spacing = 0.0f;
    bool expandCross = false;

    // The size its children and padding take (for a fitter); labels measure at pixelsPerUnit.
    [[nodiscard]] glm::vec2 preferredSize(float pixelsPerUnit = 1.0f) const;
    // Places the children inside the element's laid-out rectangle.
    void arrange(RectTransform& self, float pixelsPerUnit = 1.0f) const;

    // Settings changed from code: lay the canvas out again.
    static void changed();
    void onEnable() override { changed(); }
    void onDisable() override { changed(); }
};

// Sizes its element to what its content asks for, per axis: the LayoutGroup on it, or else its Label
// (a label fitted in height only wraps at the element's width).
class ContentSizeFitter : public Component {
public:
    static void registerType(TypeRegistry& types);
    bool fitWidth = false;
    bool fitHeight = true;

    // The element's size with the fitted axes replaced; laid is its size as laid out (or asked for).
    [[nodiscard]] glm::vec2 fit(glm::vec2 laid, float pixelsPerUnit) const;
    void onEnable() override { LayoutGroup::changed(); }
    void onDisable() override { LayoutGroup::changed(); }
};

// The size an element asks for in a layout group: its sizeDelta, with the axes its fitter fits replaced
// by what its content needs.
[[nodiscard]] glm::vec2 preferredSizeOf(const RectTransform& element, float pixelsPerUnit);

}  // namespace engine
