#pragma once
// TweenButton: the game's button. It shows its state by scaling itself (over the colour block's fade
// duration, on unscaled time) and tinting its label, plays the click or refusal sound before its click
// handlers run, drops the selection after a tap or click (touch and mouse users never see one), tells
// the screen manager when the pointer is over it, and, in a ScrollView's list, scrolls the list to itself
// when a keyboard or controller user selects it.
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"

#include <glm/vec3.hpp>

namespace engine {
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace game {

class ScrollView;

class TweenButton : public engine::Button {
public:
    static void registerType(engine::TypeRegistry& types);
    // The fields every tween button has, for the registration blocks of its variants.
    template <class Builder>
    static Builder& addTweenButtonFields(Builder& builder);

    enum class TweenButtonSound { None = 0, Click = 1, Fault = 2 };

    float highlightedStateScale = 1.1f;
    float pressedStateScale = 0.9f;
    engine::ComponentRef<engine::Label> textObject;
    engine::ColourBlock textObjectColorScheme;

    [[nodiscard]] TweenButtonSound OnClickSound() const { return onClickSound_; }
    void SetOnClickSound(TweenButtonSound sound) { onClickSound_ = sound; }
    [[nodiscard]] engine::RectTransform* RectTransform();
    [[nodiscard]] glm::vec3 initialScale() const { return initialScale_; }
    // The list it belongs to and its place there (ScrollView::AddButton sets them).
    [[nodiscard]] game::ScrollView* ScrollView() const { return scrollView_; }
    void SetScrollView(game::ScrollView* list) { scrollView_ = list; }
    [[nodiscard]] int ScrollViewIndex() const { return scrollViewIndex_; }
    void SetScrollViewIndex(int index) { scrollViewIndex_ = index; }

    // Shows the current state again at once, with the colour block as it now is.
    void ApplyColours() { evaluateAndTransition(true); }
    virtual void StartScaleTween(glm::vec3 scale, bool instant);
    void StartTextColorTween(engine::Colour colour, bool instant);
    virtual void PlayClickSound();

    void awake() override;
    void onPointerEnter() override;
    void onPointerExit() override;
    void onPointerUp() override;
    void onSelect() override;
    void onPointerClick() override;
    void onSubmit() override;
    void onCanvasGroupChanged() override;

protected:
    void doStateTransition(engine::SelectionState state, bool instant) override;
    void instantClearState() override;

private:
    TweenButtonSound onClickSound_ = TweenButtonSound::Click;
    engine::RectTransform* rectTransform_ = nullptr;
    game::ScrollView* scrollView_ = nullptr;
    int scrollViewIndex_ = 0;
    engine::TweenPtr scaleTweener_;
    engine::TweenPtr textColorTweener_;
    glm::vec3 initialScale_{1.0f};
    glm::vec3 currentStateScale_{1.0f};
};

template <class Builder>
Builder& TweenButton::addTweenButtonFields(Builder& builder) {
    return engine::Selectable::addSelectableFields(builder)
        .template field<float>("highlightedStateScale", &TweenButton::highlightedStateScale)
        .template field<float>("pressedStateScale", &TweenButton::pressedStateScale)
        .template field<engine::ComponentRef<engine::Label>>("textObject", &TweenButton::textObject)
        .template field<engine::ColourBlock>("textObjectColorScheme", &TweenButton::textObjectColorScheme)
        .template property<TweenButtonSound, TweenButtonSound>("onClickSound", &TweenButton::OnClickSound,
                                                               &TweenButton::SetOnClickSound);
}

}  // namespace game
