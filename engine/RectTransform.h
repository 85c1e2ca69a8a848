#pragma once
// RectTransform: the rectangle of a user-interface element inside its parent's rectangle. The anchors
// (0..1 of the parent's size) mark a box in the parent; sizeDelta is how much larger than that box the
// element is, and anchoredPosition moves its pivot from the pivot's place in the box. Equal anchors give
// a fixed-size element at a point of the parent; spread anchors stretch it with the parent (offsets from
// the anchor box's corners). The canvas lays the elements out and writes each one's Transform local
// position (the pivot's place in its parent's space), so that scale and drawing follow the Transform.
//
// Every change bumps one layout generation: a canvas lays itself out again only when it has moved. Moving
// an element that its parent does not arrange is the exception: it shifts in place (see
// setAnchoredPosition).
#include "engine/Camera.h"
#include "engine/Component.h"

#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

class TypeRegistry;

class RectTransform : public Component {
public:
    static void registerType(TypeRegistry& types);

    [[nodiscard]] glm::vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(glm::vec2 v) { set(anchorMin_, v); }
    [[nodiscard]] glm::vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(glm::vec2 v) { set(anchorMax_, v); }
    void setAnchors(glm::vec2 min, glm::vec2 max) {
        set(anchorMin_, min);
        set(anchorMax_, max);
    }
    [[nodiscard]] glm::vec2 pivot() const { return pivot_; }
    void setPivot(glm::vec2 v) { set(pivot_, v); }
    [[nodiscard]] glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    // A laid-out element that its parent does not arrange (no layout group) moves at once, children and
    // all, without laying the canvas out again: a scrolled list or a sliding panel costs no layout.
    void setAnchoredPosition(glm::vec2 v);
    [[nodiscard]] glm::vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(glm::vec2 v) { set(sizeDelta_, v); }
    // The corners' distances from the anchor box's corners (bottom left, top right).
    [[nodiscard]] glm::vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    void setOffsetMin(glm::vec2 v);
    [[nodiscard]] glm::vec2 offsetMax() const {
        return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
    }
    void setOffsetMax(glm::vec2 v);
    // Fills the parent: anchors 0..1, no offsets.
    void stretch();

    // The size and the local rectangle (around the pivot) as of the last layout.
    [[nodiscard]] glm::vec2 size() const { return size_; }
    // Whether a layout has placed it yet (an element created inactive has not).
    [[nodiscard]] bool laidOut() const { return laidOut_; }
    [[nodiscard]] WorldRect localRect() const {
        return {-size_.x * pivot_.x, -size_.y * pivot_.y, size_.x * (1.0f - pivot_.x),
                size_.y * (1.0f - pivot_.y)};
    }
    // Lays this element out in a parent rectangle (local to the parent's pivot).
    void layOutIn(const WorldRect& parent);
    // Sets the laid-out size and pivot place directly (layout groups and fitters; no generation bump).
    void place(glm::vec2 pivotInParent, glm::vec2 size);
    void resize(glm::vec2 size) {
        size_ = glm::max(size, glm::vec2(0.0f));
        laidOut_ = true;
    }
    // Whether a point in canvas units (world space of the canvas) lies inside the laid-out rectangle.
    [[nodiscard]] bool contains(glm::vec2 canvasPoint) const;
    // The rectangle's corners taken through the Transform to canvas units, as a bounding box.
    [[nodiscard]] WorldRect canvasRect() const;

    [[nodiscard]] static std::uint64_t generation() { return generation_; }
    static void markChanged() { ++generation_; }

    void onEnable() override { markChanged(); }
    void onDisable() override { markChanged(); }
    void onDestroy() override { markChanged(); }

private:
    void set(glm::vec2& field, glm::vec2 v) {
        if (field != v) {
            field = v;
            markChanged();
        }
    }

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    glm::vec2 size_{100.0f, 100.0f};
    bool laidOut_ = false;
    static inline std::uint64_t generation_ = 1;
};

}  // namespace engine
