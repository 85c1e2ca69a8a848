#pragma once
// LayoutGroup: places the active children of its element in a row (Horizontal, left to right) or a
// column (Vertical, top to bottom), inside the padding, with spacing between them. Each child keeps its
// own size (its sizeDelta) along the row, or, with expandCross, fills the group across it. The row as a
// whole sits at the start, centre or end of the group. ContentSizeFitter on the same element makes the
// element as large as its row needs.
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

    // The size its children and padding take (for a fitter).
    [[nodiscard]] glm::vec2 preferredSize() const;
    // Places the children inside the element's laid-out rectangle.
    void arrange(RectTransform& self) const;

    // Settings changed from code: lay the canvas out again.
    static void changed();
    void onEnable() override { changed(); }
    void onDisable() override { changed(); }
};

// Sizes its element to the preferred size of the LayoutGroup on it, per axis.
class ContentSizeFitter : public Component {
public:
    static void registerType(TypeRegistry& types);
    bool fitWidth = false;
    bool fitHeight = true;
    void onEnable() override { LayoutGroup::changed(); }
    void onDisable() override { LayoutGroup::changed(); }
};

}  // namespace engine
