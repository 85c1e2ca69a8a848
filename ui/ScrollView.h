#pragma once
// ScrollView: the buttons of one horizontal or vertical list in a scroll view, and the scroll that centres
// one of them (limited by the list's ends). The list adds up its length from its buttons: the layout
// group's paddings at both ends, every button and one spacing between neighbours. Buttons are measured
// when the length is next needed, so a page of rows added at once costs one layout, not one per row. A button
// of the list selected by a keyboard or controller user scrolls it to itself (TweenButton).
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "engine/WeakHandle.h"

#include <vector>

namespace engine {
class LayoutGroup;
class ScrollRect;
class TypeRegistry;
}  // namespace engine

namespace game {

class TweenButton;

class ScrollView : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float SCROLL_DURATION = 0.5f;

    /* CONTENT: the layout group of the list's content; exactly one is set and gives the direction. */
    engine::ComponentRef<engine::LayoutGroup> horizontalLayoutGroup;
    engine::ComponentRef<engine::LayoutGroup> verticalLayoutGroup;

    // Registers a button as the next item (setParent: moves it under the scroll view's content, keeping
    // its local pose); its length counts from the next measuring.
    void AddButton(TweenButton& tweenButton, bool setParent);
    // Brings item targetIndex to the viewport's centre, as far as the list's ends allow: at once, or by a
    // tween over duration seconds (ease out-cubic, game time), which it returns. None when the list has
    // no layout group, or no length beyond the viewport to scroll through (it is then put at its start).
    engine::TweenPtr ScrollFocus(int targetIndex, bool isInstant, float duration);
    // Forgets the buttons (neither destroyed nor moved); the next AddButton measures the list anew.
    void ClearTweenButtons();

    // The buttons still alive, in their order.
    [[nodiscard]] std::vector<TweenButton*> TweenButtons() const;
    [[nodiscard]] float totalSize() const;

private:
    // 0 for a button destroyed since it was added (a list being rebuilt).
    [[nodiscard]] float itemLength(std::size_t index, bool horizontal) const;

    engine::ScrollRect* scrollRect_ = nullptr;
    engine::TweenPtr scrollTweener_;
    // The length of the first measured_ buttons, with the paddings and their spacings.
    mutable float totalSize_ = 0.0f;
    mutable std::size_t measured_ = 0;
    std::vector<engine::WeakComponent<TweenButton>> tweenButtons_;
};

}  // namespace game
