/*
 * Widens a button's graphics to match its label. awake records the sizes that a later resize must
 * not go below, and updateButtonSize does the work as a routine, started at once by
 * UpdateButtonSize or, if the object was inactive then, by the next onEnable.
 */
#include "ui/UIButtonResizer.h"

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>

namespace game {

void UIButtonResizer::awake() {
    rectTransform_ = gameObject().getComponent<engine::RectTransform>();
    originalSizes_.clear();
    for (const auto& ref : graphicRects) {
        const engine::RectTransform* graphic = ref.get();
        // An unset graphic still takes a slot, so that originalSizes_ keeps the indices of
        // graphicRects.
        originalSizes_.push_back(graphic != nullptr ? graphic->sizeDelta() : glm::vec2(0.0f));
    }
    auto* fitter = gameObject().getComponent<engine::ContentSizeFitter>();
    if (fitter == nullptr) {
        fitter = &gameObject().addComponent<engine::ContentSizeFitter>();
    }
    fitter->fitWidth = true;
    fitter->fitHeight = true;
    engine::LayoutGroup::changed();
}

void UIButtonResizer::UpdateButtonSize() {
    if (gameObject().activeInHierarchy()) {
        startRoutine(updateButtonSize());
    } else {
        // However many calls come while the object is inactive, one resize runs on enabling.
        resizeWaiting_ = true;
    }
}

void UIButtonResizer::onEnable() {
    if (resizeWaiting_) {
        resizeWaiting_ = false;
        startRoutine(updateButtonSize());
    }
}

engine::Routine UIButtonResizer::updateButtonSize() {
    co_await engine::WaitFrame{};
    if (rectTransform_ == nullptr) {
        co_return;
    }
    // The layouts must be current before the width is read, or the old text's width could be used.
    engine::Canvas::ensureAllLayouts();
    const float width = rectTransform_->size().x;
    for (std::size_t i = 0; i < graphicRects.size() && i < originalSizes_.size(); ++i) {
        engine::RectTransform* graphic = graphicRects[i].get();
        if (graphic == nullptr) {
            continue;
        }
        const float margin = i < graphicMargins.size() ? graphicMargins[i] : 0.0f;
        // With a margin of 20 and an original width of 180, a text 200 wide gives 240, while one
        // 100 wide gives 140 and so stays at 180.
        const float fitted = std::max(width + 2.0f * margin, originalSizes_[i].x);
        graphic->setSizeDelta({fitted, graphic->sizeDelta().y});
    }
}

void UIButtonResizer::registerType(engine::TypeRegistry& types) {
    types.component<UIButtonResizer>("UIButtonResizer")
        .field("graphicRects", &UIButtonResizer::graphicRects)
        .field("graphicMargins", &UIButtonResizer::graphicMargins);
}

}  // namespace game
