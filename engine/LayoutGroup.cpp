/*
 * Measures the children of a group and places them in a row or column. Measuring is recursive:
 * preferredSize asks preferredSizeOf for each child, which goes through the child's
 * ContentSizeFitter to a nested group or a label. Placing isn't: arrange sets only the direct
 * children, inside the rectangle its own element already has, so that rectangle must be settled
 * first.
 */
#include "engine/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Shared by preferredSize and arrange, so that exactly the children that are counted are also
// placed, in the same order. Inactive objects and disabled elements leave no gap.
std::vector<RectTransform*> activeChildren(const Transform& t) {
    std::vector<RectTransform*> out;
    for (Transform* child : t.children()) {
        if (child->gameObject().activeSelf()) {
            if (auto* rect = child->gameObject().getComponent<RectTransform>();
                rect != nullptr && rect->enabled()) {
                out.push_back(rect);
            }
        }
    }
    return out;
}

}  // namespace

void LayoutGroup::changed() {
    RectTransform::markChanged();
}

glm::vec2 ContentSizeFitter::fit(glm::vec2 laid, float pixelsPerUnit) const {
    // Returns before anything is measured, and without marking a label as measured.
    if (!fitWidth && !fitHeight) {
        return laid;
    }
    glm::vec2 preferred = laid;
    // An enabled group goes before a label on the same object. With neither, the size passed in is
    // kept.
    if (const auto* group = gameObject().getComponent<LayoutGroup>(); group != nullptr && group->enabled()) {
        preferred = group->preferredSize(pixelsPerUnit);
    } else if (auto* label = gameObject().getComponent<Label>(); label != nullptr && label->enabled()) {
        label->setMeasuredByLayout(true);
        // When only the height is fitted, the text wraps at the width it has and the height
        // follows. When the width is fitted too, 0 lifts the limit.
        preferred = label->preferredSize(pixelsPerUnit, fitWidth ? 0.0f : laid.x);
    }
    return {fitWidth ? preferred.x : laid.x, fitHeight ? preferred.y : laid.y};
}

glm::vec2 preferredSizeOf(const RectTransform& element, float pixelsPerUnit) {
    const glm::vec2 own = element.sizeDelta();
    if (const auto* fitter = element.gameObject().getComponent<ContentSizeFitter>();
        fitter != nullptr && fitter->enabled()) {
        return fitter->fit(own, pixelsPerUnit);
    }
    return own;
}

// Sums the sizes along the direction and takes the largest across it. A row of 2 by 1 and 3 by 2
// with a spacing of 0.5 comes to 5.5 by 2 before padding.
glm::vec2 LayoutGroup::preferredSize(float pixelsPerUnit) const {
    const bool row = direction == Direction::Horizontal;
    float along = 0.0f;
    float across = 0.0f;
    const std::vector<RectTransform*> children = activeChildren(transform());
    for (const RectTransform* child : children) {
        const glm::vec2 size = preferredSizeOf(*child, pixelsPerUnit);
        along += row ? size.x : size.y;
        across = std::max(across, row ? size.y : size.x);
    }
    // Gaps lie between children only. Without the test, an empty group would compute 0 - 1 in an
    // unsigned type and get a huge size.
    if (children.size() > 1) {
        along += spacing * static_cast<float>(children.size() - 1);
    }
    return row ? glm::vec2{along + paddingLeft + paddingRight, across + paddingTop + paddingBottom}
               : glm::vec2{across + paddingLeft + paddingRight, along + paddingTop + paddingBottom};
}

void LayoutGroup::arrange(RectTransform& self, float pixelsPerUnit) const {
    const WorldRect r = self.localRect();
    const bool row = direction == Direction::Horizontal;
    const glm::vec2 inner{r.maxX - r.minX - paddingLeft - paddingRight,
                          r.maxY - r.minY - paddingTop - paddingBottom};
    const glm::vec2 preferred = preferredSize(pixelsPerUnit);
    // Taking the padding off again leaves the children and their gaps along the direction.
    const float used =
        row ? preferred.x - paddingLeft - paddingRight : preferred.y - paddingTop - paddingBottom;
    // With 10 units inside and 6 used, the 4 left over start the cursor at 0, 2 or 4 for Start,
    // Center and End. Children that need more make this negative, so Center spills over both ends
    // and End over the beginning.
    const float room = (row ? inner.x : inner.y) - used;
    float cursor = alignment == Alignment::Start ? 0.0f : alignment == Alignment::Center ? room * 0.5f : room;
    for (RectTransform* child : activeChildren(transform())) {
        glm::vec2 size = preferredSizeOf(*child, pixelsPerUnit);
        // Must come before the positions, which use the final size.
        if (expandCross) {
            (row ? size.y : size.x) = row ? inner.y : inner.x;
        }
        const glm::vec2 pivot = child->pivot();
        glm::vec2 at;
        if (row) {
            // The position is that of the child's pivot, not its corner: a child 2 wide with pivot
            // 0.5 at a left edge of 0 goes to 1.
            at.x = r.minX + paddingLeft + cursor + size.x * pivot.x;
            at.y = r.maxY - paddingTop - (expandCross ? inner.y : size.y) + size.y * pivot.y;
            // A child that isn't stretched is centred across the row, replacing the position
            // measured from the top.
            if (!expandCross) {
                at.y = r.minY + paddingBottom + (inner.y - size.y) * 0.5f + size.y * pivot.y;
            }
            cursor += size.x + spacing;
        } else {
            // A column runs downwards while y points up, so the cursor is subtracted, and the
            // pivot is measured from the child's top edge.
            at.y = r.maxY - paddingTop - cursor - size.y * (1.0f - pivot.y);
            at.x = expandCross ? r.minX + paddingLeft + size.x * pivot.x
                               : r.minX + paddingLeft + (inner.x - size.x) * 0.5f + size.x * pivot.x;
            cursor += size.y + spacing;
        }
        child->place(at, size);
    }
}

void LayoutGroup::registerType(TypeRegistry& types) {
    types.enumeration<Direction>("LayoutDirection",
                                 {{"Horizontal", Direction::Horizontal}, {"Vertical", Direction::Vertical}});
    types.enumeration<Alignment>(
        "LayoutAlignment",
        {{"Start", Alignment::Start}, {"Center", Alignment::Center}, {"End", Alignment::End}});
    types.component<LayoutGroup>("LayoutGroup")
        .field("direction", &LayoutGroup::direction)
        .field("alignment", &LayoutGroup::alignment)
        .field("paddingLeft", &LayoutGroup::paddingLeft)
        .field("paddingRight", &LayoutGroup::paddingRight)
        .field("paddingTop", &LayoutGroup::paddingTop)
        .field("paddingBottom", &LayoutGroup::paddingBottom)
        .field("spacing", &LayoutGroup::spacing)
        .field("expandCross", &LayoutGroup::expandCross);
    types.component<ContentSizeFitter>("ContentSizeFitter")
        .field("fitWidth", &ContentSizeFitter::fitWidth)
        .field("fitHeight", &ContentSizeFitter::fitHeight);
}

}  // namespace engine
