/*
 * Keeps weak references to a list's buttons in order and turns an item index into a normalised
 * scroll position. AddButton hands each button this view and its index, which TweenButton gives
 * back to ScrollFocus when it is selected. Measuring waits until a length is needed, and totalSize
 * remembers how many buttons it has added up, so later calls measure just the new ones.
 */
#include "ui/ScrollView.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "ui/TweenButton.h"

#include <algorithm>

namespace game {

// Destroyed buttons are left out, so a position in the result can differ from the index
// ScrollFocus takes.
std::vector<TweenButton*> ScrollView::TweenButtons() const {
    std::vector<TweenButton*> out;
    for (const auto& button : tweenButtons_) {
        if (TweenButton* b = button.get()) {
            out.push_back(b);
        }
    }
    return out;
}

float ScrollView::itemLength(std::size_t index, bool horizontal) const {
    const TweenButton* button = index < tweenButtons_.size() ? tweenButtons_[index].get() : nullptr;
    const engine::RectTransform* rect =
        button != nullptr ? button->gameObject().getComponent<engine::RectTransform>() : nullptr;
    if (rect == nullptr) {
        return 0.0f;
    }
    // Has to come before laidOut() and size() are read, or a button just added would be judged by
    // an outdated layout.
    engine::Canvas::ensureAllLayouts();
    // A button not laid out yet (its screen still closed) measures what it asks for.
    const glm::vec2 size = rect->laidOut() ? rect->size() : engine::preferredSizeOf(*rect, 1.0f);
    return horizontal ? size.x : size.y;
}

void ScrollView::AddButton(TweenButton& tweenButton, bool setParent) {
    if (scrollRect_ == nullptr) {
        // Happens on the first add and on the first after ClearTweenButtons; the zeroed count
        // makes totalSize start again from the paddings.
        scrollRect_ = gameObject().getComponent<engine::ScrollRect>();
        measured_ = 0;
    }
    if (setParent && scrollRect_ != nullptr) {
        if (engine::RectTransform* content = scrollRect_->content.get()) {
            tweenButton.transform().setParent(&content->transform(), false);
        }
    }
    tweenButton.SetScrollView(this);
    // Taken before the button is stored, so the first one gets index 0 and the index matches its
    // place in tweenButtons_.
    tweenButton.SetScrollViewIndex(static_cast<int>(tweenButtons_.size()));
    tweenButtons_.emplace_back(tweenButton);
}

float ScrollView::totalSize() const {
    const engine::LayoutGroup* horizontal = horizontalLayoutGroup.get();
    const engine::LayoutGroup* vertical = verticalLayoutGroup.get();
    if ((horizontal == nullptr && vertical == nullptr) || tweenButtons_.empty()) {
        return 0.0f;
    }
    const engine::LayoutGroup& group = horizontal != nullptr ? *horizontal : *vertical;
    if (measured_ == 0) {
        totalSize_ = horizontal != nullptr ? group.paddingLeft + group.paddingRight
                                           : group.paddingTop + group.paddingBottom;
    }
    // With paddings of 10 and 10, spacing 5 and three buttons of 100, the sum is 20 + 100 + 105 +
    // 105 = 330; a fourth button adds 105 without measuring the others again. A button already
    // counted keeps its length in the sum until the list is cleared.
    for (; measured_ < tweenButtons_.size(); ++measured_) {
        totalSize_ += itemLength(measured_, horizontal != nullptr) + (measured_ > 0 ? group.spacing : 0.0f);
    }
    return totalSize_;
}

engine::TweenPtr ScrollView::ScrollFocus(int targetIndex, bool isInstant, float duration) {
    // Runs before the checks below, so even a call with an index out of range stops the scroll in
    // progress.
    if (scrollTweener_) {
        scrollTweener_->kill();
        scrollTweener_.reset();
    }
    const engine::LayoutGroup* horizontal = horizontalLayoutGroup.get();
    const engine::LayoutGroup* vertical = verticalLayoutGroup.get();
    const int count = static_cast<int>(tweenButtons_.size());
    if ((horizontal == nullptr && vertical == nullptr) || scrollRect_ == nullptr || targetIndex < 0 ||
        targetIndex >= count) {
        return nullptr;
    }
    const bool across = horizontal != nullptr;
    const engine::LayoutGroup& group = across ? *horizontal : *vertical;
    // A vertical list is measured from its bottom end (normalised 0 is the bottom).
    const int item = across ? targetIndex : count - targetIndex - 1;
    float position = across ? group.paddingLeft : group.paddingTop;
    for (int i = 0; i < item; ++i) {
        position += itemLength(static_cast<std::size_t>(i), across) + group.spacing;
    }
    const glm::vec2 viewport = scrollRect_->viewportSize();
    const float view = across ? viewport.x : viewport.y;
    const float room = totalSize() - view;
    // A list no longer than its viewport has nothing to scroll (and no position to divide by): it rests
    // at its start.
    if (room <= 0.0f) {
        if (across) {
            scrollRect_->setHorizontalNormalizedPosition(0.0f);
        } else {
            scrollRect_->setVerticalNormalizedPosition(0.0f);
        }
        return nullptr;
    }
    const float half = itemLength(static_cast<std::size_t>(item), across) * 0.5f;
    // The item's middle minus half the viewport is the wanted offset, and room is the largest one.
    // In a row of ten items of 100 with spacing 5, paddings of 10 and a viewport of 300, room is
    // 1065 - 300 = 765; item 4 starts at 430, so the value is (430 + 50 - 150) / 765, about 0.43.
    // Item 0 gives -90 / 765, which the clamp raises to 0.
    const float value = std::clamp((position + half - view * 0.5f) / room, 0.0f, 1.0f);
    engine::ScrollRect* rect = scrollRect_;
    const auto set = [rect, across](float v) {
        if (across) {
            rect->setHorizontalNormalizedPosition(v);
        } else {
            rect->setVerticalNormalizedPosition(v);
        }
    };
    if (isInstant) {
        set(value);
        return nullptr;
    }
    const float from = across ? rect->horizontalNormalizedPosition() : rect->verticalNormalizedPosition();
    // The tween runs over many frames and may outlast the scroll rect, so each step asks the weak
    // handle again.
    engine::WeakComponent<engine::ScrollRect> weak(rect);
    scrollTweener_ = engine::tween::value(from, value, duration, [weak, across](float v) {
        if (engine::ScrollRect* r = weak.get()) {
            if (across) {
                r->setHorizontalNormalizedPosition(v);
            } else {
                r->setVerticalNormalizedPosition(v);
            }
        }
    });
    // Dropping the finished tween leaves the next ScrollFocus nothing to kill.
    scrollTweener_->setEase(engine::Ease::OutCubic).setTarget(gameObject()).onComplete([this] {
        scrollTweener_.reset();
    });
    return scrollTweener_;
}

void ScrollView::ClearTweenButtons() {
    tweenButtons_.clear();
    // Until the next AddButton finds the scroll rect again, ScrollFocus returns without scrolling.
    scrollRect_ = nullptr;
    measured_ = 0;
}

void ScrollView::registerType(engine::TypeRegistry& types) {
    types.component<ScrollView>("ScrollView")
        .field("horizontalLayoutGroup", &ScrollView::horizontalLayoutGroup)
        .field("verticalLayoutGroup", &ScrollView::verticalLayoutGroup);
}

}  // namespace game
