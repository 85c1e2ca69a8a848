#pragma once
// ScrollRect: a scroll view of a canvas. Its content element (usually a child of the viewport, sized by a
// LayoutGroup and a ContentSizeFitter) moves inside the viewport (its own element unless one is named,
// usually with a RectMask), horizontally, vertically or both, never past the content's ends. The event
// system drags it with the pointer (a press that moves further than a few pixels becomes a drag and no
// longer clicks the control it started on) and scrolls it with the mouse wheel.
//
// The normalised position per axis says where the view stands in the content: horizontally 0 shows the
// content's left end and 1 its right end; vertically 0 shows its bottom and 1 its top. Content that fits
// the viewport along an axis does not scroll along it (its position there reads 0).
#include "engine/Component.h"
#include "engine/ObjectRef.h"

#include <glm/vec2.hpp>

namespace engine {

class Canvas;
class GameObject;
class RectTransform;
class TypeRegistry;

class ScrollRect : public Component {
public:
    static void registerType(TypeRegistry& types);

    ComponentRef<RectTransform> content;
    ComponentRef<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    // Canvas units moved per step of the mouse wheel.
    float scrollSensitivity = 60.0f;

    [[nodiscard]] glm::vec2 normalizedPosition() const;
    void setNormalizedPosition(glm::vec2 position);
    [[nodiscard]] float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float value);
    [[nodiscard]] float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float value);

    // The viewport's and the content's sizes (canvas units, as laid out now).
    [[nodiscard]] glm::vec2 viewportSize() const;
    [[nodiscard]] glm::vec2 contentSize() const;

    // Moves the content by delta canvas units along the axes it scrolls on, stopping at its ends.
    void scrollBy(glm::vec2 delta);
    // The pointer moved from one screen pixel to another while dragging this view.
    void drag(glm::vec2 fromPixel, glm::vec2 toPixel);
    // The mouse wheel turned (positive: away from the user, towards the content's top).
    void wheel(float steps);

    [[nodiscard]] bool dragging() const { return dragging_; }
    void setDragging(bool dragging) { dragging_ = dragging; }

private:
    [[nodiscard]] RectTransform* viewRect() const;
    [[nodiscard]] Canvas* canvas() const;

    bool dragging_ = false;
};

// The scroll view an object lies in (the nearest enabled one at or above it); nullptr for none.
ScrollRect* scrollRectOf(GameObject* object);

}  // namespace engine
