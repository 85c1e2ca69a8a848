/*
 * Works out a rectangle's size and local position from its parent's rectangle and its own anchors,
 * pivot, anchoredPosition and sizeDelta. The setters change those inputs, and layOutIn() turns
 * them into size_ and the Transform's position, while place() is handed both and ignores the
 * anchors. Either one sets laidOut_, which later lets setAnchoredPosition() move the Transform
 * without a new layout. contains() and canvasRect() go through the Transform, so they reflect
 * where it stands now.
 */
#include "engine/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/LayoutGroup.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>

namespace engine {

void RectTransform::setAnchoredPosition(glm::vec2 v) {
    if (v == anchoredPosition_) {
        return;
    }
    const glm::vec2 delta = v - anchoredPosition_;
    anchoredPosition_ = v;
    // The layout places the pivot at its anchor box's point plus anchoredPosition, and nothing else
    // depends on where the element stands: a shift of the laid-out place is what a layout would give.
    // Not so for an element a layout group places, one not placed yet, or one that is not shown.
    const Transform* parent = transform().parent();
    // Without a parent there is no box to shift in, so that case takes the markChanged() path too.
    // A disabled group does not count.
    const bool arranged = [&] {
        if (parent == nullptr) {
            return true;
        }
        const auto* group = parent->gameObject().getComponent<LayoutGroup>();
        return group != nullptr && group->enabled();
    }();
    if (!laidOut_ || !enabled() || !gameObject().activeInHierarchy() || arranged) {
        markChanged();
        return;
    }
    Transform& t = transform();
    const glm::vec3 at = t.localPosition();
    t.setLocalPosition({at.x + delta.x, at.y + delta.y, at.z});
}

void RectTransform::setOffsetMin(glm::vec2 v) {
    // Taken before either field changes. Size and position move together so that the opposite edge
    // stays put: with pivot 0.25 and width 100, moving the minimum by 10 gives width 90 and shifts
    // the pivot by 7.5, and the maximum edge is still 75 from the old pivot.
    const glm::vec2 delta = v - offsetMin();
    set(sizeDelta_, sizeDelta_ - delta);
    set(anchoredPosition_, anchoredPosition_ + delta * (glm::vec2(1.0f) - pivot_));
}

void RectTransform::setOffsetMax(glm::vec2 v) {
    // The mirror case, which holds the minimum edge: with pivot 0.25, moving the maximum by 10
    // widens by 10 and shifts the pivot by 2.5.
    const glm::vec2 delta = v - offsetMax();
    set(sizeDelta_, sizeDelta_ + delta);
    set(anchoredPosition_, anchoredPosition_ + delta * pivot_);
}

void RectTransform::stretch() {
    setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    setSizeDelta({0.0f, 0.0f});
    setAnchoredPosition({0.0f, 0.0f});
}

void RectTransform::layOutIn(const WorldRect& parent) {
    const glm::vec2 parentMin{parent.minX, parent.minY};
    const glm::vec2 parentSize{parent.maxX - parent.minX, parent.maxY - parent.minY};
    // For a parent from 0 to 200, anchors 0.25 and 0.75 give a box at 50 of width 100. With
    // sizeDelta -20, pivot 0.5 and anchoredPosition 5, the width is 80 and the pivot lands at 105.
    const glm::vec2 boxMin = parentMin + parentSize * anchorMin_;
    const glm::vec2 boxSize = parentSize * (anchorMax_ - anchorMin_);
    // A sizeDelta more negative than the box is wide gives size 0, not an inverted rectangle.
    size_ = glm::max(boxSize + sizeDelta_, glm::vec2(0.0f));
    laidOut_ = true;
    const glm::vec2 at = boxMin + boxSize * pivot_ + anchoredPosition_;
    Transform& t = transform();
    t.setLocalPosition({at.x, at.y, t.localPosition().z});
}

void RectTransform::place(glm::vec2 pivotInParent, glm::vec2 size) {
    size_ = glm::max(size, glm::vec2(0.0f));
    laidOut_ = true;
    Transform& t = transform();
    t.setLocalPosition({pivotInParent.x, pivotInParent.y, t.localPosition().z});
}

bool RectTransform::contains(glm::vec2 canvasPoint) const {
    // Testing in local space lets a rotated or scaled element be checked against its own unrotated
    // rectangle.
    const glm::vec3 local = transform().inverseTransformPoint({canvasPoint.x, canvasPoint.y, 0.0f});
    return localRect().contains({local.x, local.y});
}

WorldRect RectTransform::canvasRect() const {
    const WorldRect r = localRect();
    const Transform& t = transform();
    const glm::vec3 a = t.transformPoint({r.minX, r.minY, 0.0f});
    // Grows from a real corner, so the origin is not drawn in. All four corners are needed,
    // because under rotation any of them can be the outermost.
    WorldRect out = WorldRect::around({a.x, a.y});
    for (const glm::vec2 corner :
         {glm::vec2{r.maxX, r.minY}, glm::vec2{r.maxX, r.maxY}, glm::vec2{r.minX, r.maxY}}) {
        const glm::vec3 p = t.transformPoint({corner.x, corner.y, 0.0f});
        out.include({p.x, p.y});
    }
    return out;
}

void RectTransform::registerType(TypeRegistry& types) {
    types.component<RectTransform>("RectTransform")
        .property<glm::vec2, glm::vec2>("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property<glm::vec2, glm::vec2>("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property<glm::vec2, glm::vec2>("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .property<glm::vec2, glm::vec2>("anchoredPosition", &RectTransform::anchoredPosition,
                                        &RectTransform::setAnchoredPosition)
        .property<glm::vec2, glm::vec2>("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
}

}  // namespace engine
