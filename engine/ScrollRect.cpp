/*
 * Scrolls by shifting the content's anchored position against the viewport, working from the
 * canvas rectangles of both. No scroll position is stored: it is computed from the current layout
 * at each read, so layouts are brought up to date first. Pointer drags and wheel steps become
 * canvas deltas for scrollBy, which turns them into a normalised position; setNormalizedPosition
 * then clamps that and is the one place that moves the content.
 */
#include "engine/ScrollRect.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>

namespace engine {

namespace {

glm::vec2 minOf(const WorldRect& r) {
    return {r.minX, r.minY};
}
glm::vec2 sizeOf(const WorldRect& r) {
    return {r.maxX - r.minX, r.maxY - r.minY};
}

}  // namespace

// The walk starts at the object itself and passes over disabled views, so an enabled outer view
// can take over.
ScrollRect* scrollRectOf(GameObject* object) {
    for (Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr; t = t->parent()) {
        if (ScrollRect* s = t->gameObject().getComponent<ScrollRect>(); s != nullptr && s->enabled()) {
            return s;
        }
    }
    return nullptr;
}

RectTransform* ScrollRect::viewRect() const {
    RectTransform* view = viewport.get();
    return view != nullptr ? view : gameObject().getComponent<RectTransform>();
}

Canvas* ScrollRect::canvas() const {
    for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (Canvas* c = t->gameObject().getComponent<Canvas>(); c != nullptr && c->enabled()) {
            // The search stops at the nearest enabled canvas but answers with its root.
            return &c->rootCanvas();
        }
    }
    return nullptr;
}

glm::vec2 ScrollRect::viewportSize() const {
    Canvas::ensureAllLayouts();
    const RectTransform* view = viewRect();
    return view != nullptr ? sizeOf(view->canvasRect()) : glm::vec2(0.0f);
}

glm::vec2 ScrollRect::contentSize() const {
    Canvas::ensureAllLayouts();
    const RectTransform* moving = content.get();
    return moving != nullptr ? sizeOf(moving->canvasRect()) : glm::vec2(0.0f);
}

glm::vec2 ScrollRect::normalizedPosition() const {
    Canvas::ensureAllLayouts();
    const RectTransform* view = viewRect();
    const RectTransform* moving = content.get();
    if (view == nullptr || moving == nullptr) {
        return glm::vec2(0.0f);
    }
    const WorldRect v = view->canvasRect();
    const WorldRect c = moving->canvasRect();
    // Negative when the content is smaller than the viewport; such an axis keeps position 0 and is
    // never divided by.
    const glm::vec2 room = sizeOf(c) - sizeOf(v);
    glm::vec2 out{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        if (room[axis] > 0.0f) {
            // With the view's bottom at 0 and height 100, and the content's bottom at -150 and
            // height 400, room is 300 and the position 150 / 300 = 0.5.
            out[axis] = std::clamp((minOf(v)[axis] - minOf(c)[axis]) / room[axis], 0.0f, 1.0f);
        }
    }
    return out;
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
    Canvas::ensureAllLayouts();
    const RectTransform* view = viewRect();
    RectTransform* moving = content.get();
    if (view == nullptr || moving == nullptr) {
        return;
    }
    const WorldRect v = view->canvasRect();
    const WorldRect c = moving->canvasRect();
    const glm::vec2 room = sizeOf(c) - sizeOf(v);
    glm::vec2 delta{0.0f};
    const bool scrolls[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (scrolls[axis] && room[axis] > 0.0f) {
            // In the same layout, position 1 wants the content's bottom at 0 - 300 = -300, a delta
            // of -150, which brings its top level with the view's top at 100.
            const float wanted = minOf(v)[axis] - std::clamp(position[axis], 0.0f, 1.0f) * room[axis];
            delta[axis] = wanted - minOf(c)[axis];
        }
    }
    if (delta != glm::vec2(0.0f)) {
        moving->setAnchoredPosition(moving->anchoredPosition() + delta);
    }
}

void ScrollRect::setHorizontalNormalizedPosition(float value) {
    // The other axis is passed its current, clamped position, so it stays put unless it lay beyond
    // an end, in which case it is pulled back.
    setNormalizedPosition({value, normalizedPosition().y});
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
    setNormalizedPosition({normalizedPosition().x, value});
}

void ScrollRect::scrollBy(glm::vec2 delta) {
    const glm::vec2 room = contentSize() - viewportSize();
    glm::vec2 now = normalizedPosition();
    // Moving the content up shows what lies lower: the position falls.
    for (int axis = 0; axis < 2; ++axis) {
        if (room[axis] > 0.0f) {
            // With room 300, moving the content up by 30 lowers the position by 0.1. Overshoot,
            // and axes that are switched off, are dealt with in setNormalizedPosition.
            now[axis] -= delta[axis] / room[axis];
        }
    }
    setNormalizedPosition(now);
}

void ScrollRect::drag(glm::vec2 fromPixel, glm::vec2 toPixel) {
    if (const Canvas* c = canvas()) {
        // Both points are converted before subtracting, giving the movement in canvas units rather
        // than pixels.
        scrollBy(c->screenToCanvas(toPixel) - c->screenToCanvas(fromPixel));
    }
}

// Only a purely horizontal view turns steps sideways. At sensitivity 60 and room 300, one positive
// step raises the vertical position by 0.2.
void ScrollRect::wheel(float steps) {
    // The wheel turned away shows what lies above: the content moves down.
    scrollBy(horizontal && !vertical ? glm::vec2(steps * scrollSensitivity, 0.0f)
                                     : glm::vec2(0.0f, -steps * scrollSensitivity));
}

void ScrollRect::registerType(TypeRegistry& types) {
    types.component<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

}  // namespace engine
