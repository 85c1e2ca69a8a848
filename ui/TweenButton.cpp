/*
 * Adds scale and text colour tweens, click sounds and list scrolling to the engine's Button, whose
 * own handlers still run in every event override. State changes arrive in doStateTransition, which
 * picks a target scale and colour and hands them to the two Start methods; each of these keeps its
 * own tween and replaces it when the target changes. Selection is passed to the ScrollView the
 * button was added to. Hovering is reported to the screen manager, which onCanvasGroupChanged
 * later asks.
 */
#include "ui/TweenButton.h"

#include "engine/CanvasImage.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "run/AudioManager.h"
#include "ui/ScrollView.h"
#include "ui/UIScreenManager.h"

namespace game {

namespace {

// An empty pointer counts as inactive, so callers need no null check of their own.
bool isActive(const engine::TweenPtr& t) {
    return t && t->isActive();
}

}  // namespace

void TweenButton::awake() {
    // Every state's scale is a multiple of this resting scale, so repeated transitions never build
    // on each other.
    initialScale_ = transform().localScale();
    currentStateScale_ = initialScale_;
}

engine::RectTransform* TweenButton::RectTransform() {
    // Looked up on first use and kept; a failed lookup is tried again on the next call.
    if (rectTransform_ == nullptr) {
        rectTransform_ = gameObject().getComponent<engine::RectTransform>();
    }
    return rectTransform_;
}

void TweenButton::doStateTransition(engine::SelectionState state, bool instant) {
    engine::Button::doStateTransition(state, instant);
    // Starts from the normal look, and each case changes just what differs: Disabled keeps the
    // resting scale, and an unknown state is logged and shown as normal.
    glm::vec3 scale = initialScale_;
    engine::Colour colour = textObjectColorScheme.normalColour;
    switch (state) {
        case engine::SelectionState::Normal:
            break;
        // A selected button looks highlighted: the controller user's cursor.
        case engine::SelectionState::Highlighted:
        case engine::SelectionState::Selected:
            scale = initialScale_ * highlightedStateScale;
            colour = textObjectColorScheme.highlightedColour;
            break;
        case engine::SelectionState::Pressed:
            scale = initialScale_ * pressedStateScale;
            colour = textObjectColorScheme.pressedColour;
            break;
        case engine::SelectionState::Disabled:
            colour = textObjectColorScheme.disabledColour;
            break;
        default:
            engine::Log::error("Unknown SelectionState: {}", static_cast<int>(state));
            break;
    }
    // While the object is inactive in the hierarchy, only the base class's transition takes place.
    if (gameObject().activeInHierarchy()) {
        StartScaleTween(scale, instant);
        StartTextColorTween(colour, instant);
    }
}

void TweenButton::StartScaleTween(glm::vec3 scale, bool instant) {
    if (instant) {
        // A tween left running would overwrite the scale set below.
        if (scaleTweener_) {
            scaleTweener_->kill();
            scaleTweener_.reset();
        }
        currentStateScale_ = scale;
        transform().setLocalScale(scale);
        return;
    }
    if (isActive(scaleTweener_)) {
        // currentStateScale_ is the target, not the scale of the moment. Going from Highlighted to
        // Selected asks for the same scale, and restarting would stretch the animation by another
        // full fadeDuration.
        if (currentStateScale_ == scale) {
            return;  // already on its way there
        }
        scaleTweener_->kill();
    }
    currentStateScale_ = scale;
    scaleTweener_ = engine::tween::scale(transform(), scale, colours.fadeDuration);
    // Unscaled time keeps the button animating while game time is stopped.
    scaleTweener_->setEase(engine::Ease::Linear).setUnscaled().onComplete([this] { scaleTweener_.reset(); });
}

void TweenButton::StartTextColorTween(engine::Colour colour, bool instant) {
    engine::Label* label = textObject.get();
    if (label == nullptr) {
        return;
    }
    if (instant) {
        label->setColor(colour);
        return;
    }
    if (isActive(textColorTweener_)) {
        textColorTweener_->kill();
    }
    textColorTweener_ = engine::tween::colourOf(
        engine::WeakObject(label->gameObject()), [label] { return label->color(); },
        [label](engine::Colour c) { label->setColor(c); }, colour, false, colours.fadeDuration);
    textColorTweener_->setEase(engine::Ease::Linear).setUnscaled().onComplete([this] {
        textColorTweener_.reset();
    });
}

// Puts the resting look back at once, without the active check of doStateTransition, so it also
// works on an inactive object.
void TweenButton::instantClearState() {
    engine::Button::instantClearState();
    StartScaleTween(initialScale_, true);
    if (engine::Label* label = textObject.get()) {
        label->setColor(textObjectColorScheme.normalColour);
    }
}

void TweenButton::onPointerUp() {
    engine::Button::onPointerUp();
    const engine::InputType type = engine::Engine::current().input().inputType();
    // A selected button looks highlighted, so after a click or tap it would stay lit if the
    // selection were not cleared. Keyboard and controller users keep theirs as their cursor.
    if (type == engine::InputType::Mouse || type == engine::InputType::Touch) {
        if (engine::EventSystem* events = engine::EventSystem::current()) {
            events->setSelectedObject(nullptr);
        }
    }
}

void TweenButton::onSelect() {
    engine::Button::onSelect();
    const engine::InputType type = engine::Engine::current().input().inputType();
    // Mouse and touch are left out, so a list does not move by itself under the pointer.
    if (scrollView_ != nullptr &&
        (type == engine::InputType::Controller || type == engine::InputType::Keyboard)) {
        scrollView_->ScrollFocus(scrollViewIndex_, false, ScrollView::SCROLL_DURATION);
    }
}

void TweenButton::onPointerEnter() {
    engine::Button::onPointerEnter();
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->SetHoveredObject(&gameObject());
    }
}

void TweenButton::onPointerExit() {
    engine::Button::onPointerExit();
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->SetHoveredObject(nullptr);
    }
}

void TweenButton::onCanvasGroupChanged() {
    // Read before the base handler runs, since that may change both the state and whether the
    // button is interactable.
    const bool wasInteractable = isInteractable() && currentState() != engine::SelectionState::Disabled;
    engine::Button::onCanvasGroupChanged();
    const UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
    const bool hovered = manager != nullptr && manager->HoveredObject() == &gameObject();
    if (!wasInteractable && isInteractable() && !hovered &&
        currentState() == engine::SelectionState::Highlighted) {
        // A highlight left over from before the group was locked.
        engine::Button::onPointerExit();
    }
}

void TweenButton::onPointerClick() {
    // Played first, because the click's action may disable the button or close its screen, and
    // PlayClickSound would then stay silent. onSubmit keeps the same order.
    PlayClickSound();
    engine::Button::onPointerClick();
}

void TweenButton::onSubmit() {
    PlayClickSound();
    engine::Button::onSubmit();
}

void TweenButton::PlayClickSound() {
    // A locked or disabled button makes no sound; TweenButtonSound::None matches neither branch
    // below.
    if (!isActiveAndEnabled() || !isInteractable()) {
        return;
    }
    if (onClickSound_ == TweenButtonSound::Fault) {
        AudioManager::Get().PlayUIClickFalse();
    } else if (onClickSound_ == TweenButtonSound::Click) {
        AudioManager::Get().PlayUIClick();
    }
}

void TweenButton::registerType(engine::TypeRegistry& types) {
    types.enumeration<TweenButtonSound>("TweenButtonSound", {{"None", TweenButtonSound::None},
                                                             {"Click", TweenButtonSound::Click},
                                                             {"Fault", TweenButtonSound::Fault}});
    auto builder = types.component<TweenButton>("TweenButton");
    // SoundTweenButton registers through the same helper, so a field added there reaches both
    // types.
    addTweenButtonFields(builder);
}

}  // namespace game
