#pragma once
// TweenButton: the game's button. It shows its state by scaling itself (over the colour block's fade
// duration, on unscaled time) and tinting its label, plays the click or refusal sound before its click
// handlers run, drops the selection after a tap or click (touch and mouse users never see one), and
// tells the screen manager when the pointer is over it.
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

class TweenButton : public engine::Button {
public:
    static void registerType(engine::TypeRegistry& types);

    enum class TweenButtonSound { None = 0, Click = 1, Fault = 2 };

    float highlightedStateScale = 1.1f;
    float pressedStateScale = 0.9f;
    engine::ComponentRef<engine::Label> textObject;
    engine::ColourBlock textObjectColorScheme;

    [[nodiscard]] TweenButtonSound OnClickSound() const { return onClickSound_; }
    void SetOnClickSound(TweenButtonSound sound) { onClickSound_ = sound; }
    [[nodiscard]] engine::RectTransform* RectTransform();
    [[nodiscard]] glm::vec3 initialScale() const { return initialScale_; }

    virtual void StartScaleTween(glm::vec3 scale, bool instant);
    void StartTextColorTween(engine::Colour colour, bool instant);
    virtual void PlayClickSound();

    void awake() override;
    void onPointerEnter() override;
    void onPointerExit() override;
    void onPointerUp() override;
    void onPointerClick() override;
    void onSubmit() override;
    void onCanvasGroupChanged() override;

protected:
    void doStateTransition(engine::SelectionState state, bool instant) override;
    void instantClearState() override;

private:
    TweenButtonSound onClickSound_ = TweenButtonSound::Click;
    engine::RectTransform* rectTransform_ = nullptr;
    engine::TweenPtr scaleTweener_;
    engine::TweenPtr textColorTweener_;
    glm::vec3 initialScale_{1.0f};
    glm::vec3 currentStateScale_{1.0f};
};

}  // namespace game
