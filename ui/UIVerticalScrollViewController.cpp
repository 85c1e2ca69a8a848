/*
 * Turns an element index into a scroll position between 0 and 1 and moves the list there over
 * several frames. awake finds the scroll view and the layout group, and update measures how far
 * the list moved since the last frame. ScrollToElement uses both: it compares the element's
 * rectangle with the viewport's, gives way to a mouse scroll and otherwise starts scrollRoutine,
 * replacing one that is still running.
 */
#include "ui/UIVerticalScrollViewController.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/InputController.h"
#include "run/InterpolationCurve.h"

#include <algorithm>
#include <cmath>

namespace game {

void UIVerticalScrollViewController::awake() {
    scroll_ = scrollView.get();
    if (scroll_ == nullptr) {
        scroll_ = gameObject().getComponent<engine::ScrollRect>();
    }
    group_ = verticalLayoutGroup.get();
    if (group_ == nullptr) {
        engine::LayoutGroup* found = gameObject().getComponentInChildren<engine::LayoutGroup>(true);
        // Only the first group found is considered. If it is not vertical, group_ stays null and
        // ScrollToElement does nothing.
        if (found != nullptr && found->direction == engine::LayoutGroup::Direction::Vertical) {
            group_ = found;
        }
    }
    if (scroll_ != nullptr) {
        // Without this starting value the first update would measure a jump from 0 and take it for
        // scrolling.
        previousScrollViewVerticalNormalizedPosition_ = scroll_->verticalNormalizedPosition();
    }
}

void UIVerticalScrollViewController::update() {
    if (scroll_ == nullptr) {
        return;
    }
    const float now = scroll_->verticalNormalizedPosition();
    // This is the change per frame, not per second, and it includes movement made by
    // scrollRoutine.
    normalizedScrollViewVelocity_ = now - previousScrollViewVerticalNormalizedPosition_;
    previousScrollViewVerticalNormalizedPosition_ = now;
}

engine::RectTransform* UIVerticalScrollViewController::element(int index) const {
    if (group_ == nullptr || index < 0) {
        return nullptr;
    }
    const auto& children = group_->transform().children();
    if (static_cast<std::size_t>(index) >= children.size()) {
        return nullptr;
    }
    return children[static_cast<std::size_t>(index)]->gameObject().getComponent<engine::RectTransform>();
}

void UIVerticalScrollViewController::ScrollToElement(int elementIndex) {
    engine::RectTransform* item = element(elementIndex);
    engine::RectTransform* viewport =
        scroll_ != nullptr ? scroll_->gameObject().getComponent<engine::RectTransform>() : nullptr;
    engine::RectTransform* content =
        group_ != nullptr ? group_->gameObject().getComponent<engine::RectTransform>() : nullptr;
    if (item == nullptr || viewport == nullptr || content == nullptr) {
        return;
    }
    // The rectangles read below depend on finished layouts; a list changed in this frame would
    // otherwise be measured at its old places.
    engine::Canvas::ensureAllLayouts();
    const engine::WorldRect itemRect = item->canvasRect();
    const engine::WorldRect viewRect = viewport->canvasRect();
    if (viewRect.maxY > itemRect.maxY && viewRect.minY < itemRect.minY) {
        return;  // in view
    }
    const InputController* input = InputController::Instance();
    if (input != nullptr && input->inputType() == InputType::Mouse &&
        std::abs(normalizedScrollViewVelocity_) > 1e-5f) {
        return;  // the player is scrolling the list with the mouse
    }
    // The normalized position spans only the part of the content that does not fit: content of
    // 1000 in a viewport of 400 leaves 600, so 60 units are 0.1.
    const float invisible = content->size().y - viewport->size().y;
    // A list that fits its viewport has nothing to scroll.
    if (invisible <= 0.0f) {
        return;
    }
    float target = scroll_->verticalNormalizedPosition();
    // Position 1 is the top, so moving up adds. An element 30 above the view with a padding of 20
    // adds 50 / 600, about 0.083. One that sticks out at both ends is aligned by its top.
    if (itemRect.maxY > viewRect.maxY) {
        target += (itemRect.maxY - (viewRect.maxY - navigationPadding)) / invisible;
    } else if (itemRect.minY < viewRect.minY) {
        target -= (viewRect.minY + navigationPadding - itemRect.minY) / invisible;
    }
    if (scrolling_) {
        stopRoutine(scrollToElementRoutine_);
        // A stopped routine does not reach its own last line, so the flag is cleared here.
        scrolling_ = false;
    }
    scrolling_ = true;
    // The padding at the first or last element can ask for a place beyond the list's end, hence
    // the clamp.
    scrollToElementRoutine_ = startRoutine(scrollRoutine(std::clamp(target, 0.0f, 1.0f)));
}

engine::Routine UIVerticalScrollViewController::scrollRoutine(float target) {
    // Read when the routine runs, so a scroll that replaces another goes on from where the list
    // stands.
    const float start = scroll_->verticalNormalizedPosition();
    float time = 0.0f;
    while (time < SCROLL_DURATION) {
        const float x = time / SCROLL_DURATION;
        const float shaped = interpolationCurve ? interpolationCurve->AnimationCurve().evaluate(x) : x;
        // The clamp keeps a curve that overshoots from carrying the list past the target or back
        // behind the start.
        scroll_->setVerticalNormalizedPosition(start + (target - start) * std::clamp(shaped, 0.0f, 1.0f));
        time += engine::Time::deltaTime();
        co_await engine::WaitFrame{};
    }
    scroll_->setVerticalNormalizedPosition(target);
    scrolling_ = false;
}

void UIVerticalScrollViewController::registerType(engine::TypeRegistry& types) {
    types.component<UIVerticalScrollViewController>("UIVerticalScrollViewController")
        .field("scrollView", &UIVerticalScrollViewController::scrollView)
        .field("verticalLayoutGroup", &UIVerticalScrollViewController::verticalLayoutGroup)
        .field("navigationPadding", &UIVerticalScrollViewController::navigationPadding)
        .field("interpolationCurve", &UIVerticalScrollViewController::interpolationCurve);
}

}  // namespace game
