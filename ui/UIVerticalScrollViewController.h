#pragma once
// UIVerticalScrollViewController: keeps the element a keyboard or controller user selects in a vertical
// list in view, scrolling just far enough that it ends navigationPadding inside the viewport, along a
// curve over a quarter of a second of game time. It leaves the list alone while the player scrolls it
// with the mouse.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/RoutineHandle.h"

#include <memory>

namespace engine {
class LayoutGroup;
class RectTransform;
class ScrollRect;
class TypeRegistry;
}  // namespace engine

namespace game {

struct SimpleAnimationCurve;

class UIVerticalScrollViewController : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float SCROLL_DURATION = 0.25f;

    /* CONTENT */
    engine::ComponentRef<engine::ScrollRect> scrollView;            // its own when not set
    engine::ComponentRef<engine::LayoutGroup> verticalLayoutGroup;  // the first below it when not set
    float navigationPadding = 0.0f;
    std::shared_ptr<const SimpleAnimationCurve> interpolationCurve;

    [[nodiscard]] engine::LayoutGroup* VerticalLayoutGroup() const { return group_; }
    // Scrolls element elementIndex (a child of the list's layout group) into view unless it is in view.
    void ScrollToElement(int elementIndex);
    [[nodiscard]] bool isScrolling() const { return scrolling_; }

    void awake() override;
    void update() override;

private:
    engine::Routine scrollRoutine(float target);
    [[nodiscard]] engine::RectTransform* element(int index) const;

    engine::ScrollRect* scroll_ = nullptr;
    engine::LayoutGroup* group_ = nullptr;
    engine::RoutineHandle scrollToElementRoutine_;
    bool scrolling_ = false;
    float normalizedScrollViewVelocity_ = 0.0f;
    float previousScrollViewVerticalNormalizedPosition_ = 0.0f;
};

}  // namespace game
