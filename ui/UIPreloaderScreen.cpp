/*
 * Switches between three elements, whose Element values index alpha_, shows_ and hides_.
 * OnNewProgress, OnErrorMessage and OnRetry change the state by stopping the running fades, fading
 * out what must go and calling the show method that sets state_; Show just starts the spinner.
 * Fades write through setAlpha, which records the alpha that the next fade starts from and that
 * isErrorReadable tests. awake has to come first, as it finds the fill image and the label and
 * sets the starting values.
 */
#include "ui/UIPreloaderScreen.h"

#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

namespace game {

namespace {
// The error view fades in over one second with OutCubic, so from zero it passes this alpha after
// about 0.2 seconds.
constexpr float READABLE_ALPHA = 0.5f;
// awake adds the listener under this name and onDestroy removes it by the same name.
constexpr const char* RETRY_LISTENER = "preloader-retry";
}  // namespace

void UIPreloaderScreen::registerType(engine::TypeRegistry& types) {
    types.component<UIPreloaderScreen>("UIPreloaderScreen")
        .field("infinite", &UIPreloaderScreen::infinite)
        .field("progressBar", &UIPreloaderScreen::progressBar)
        .field("errorGroup", &UIPreloaderScreen::errorGroup)
        .field("retryButton", &UIPreloaderScreen::retryButton);
}

engine::GameObject* UIPreloaderScreen::element(int which) const {
    const engine::Component* component = nullptr;
    switch (which) {
        case Spinner:
            component = infinite.get();
            break;
        case Bar:
            component = progressBar.get();
            break;
        default:
            component = errorGroup.get();
            break;
    }
    return component != nullptr ? &component->gameObject() : nullptr;
}

void UIPreloaderScreen::awake() {
    UIScreenBase::awake();
    if (const engine::GameObject* bar = element(Bar); bar != nullptr && bar->transform().childCount() > 0) {
        progressBarFill_ = bar->transform().child(0).gameObject().getComponent<engine::CanvasImage>();
    }
    if (const engine::GameObject* group = element(ErrorView);
        group != nullptr && group->transform().childCount() > 0) {
        errorLabel_ = group->transform().child(0).gameObject().getComponent<engine::Label>();
    }
    // This must be read before the loop below sets the spinner's alpha to zero; read later, the
    // base would be 0 and the spinner would stay invisible.
    if (const engine::CanvasImage* spinner = infinite.get()) {
        spinnerBaseAlpha_ = spinner->colour().a;
    }
    if (engine::Button* button = retryButton.get()) {
        button->addListener([this] { onRetryButton(); }, RETRY_LISTENER);
    }
    fill_ = 0.0f;
    errorText_.clear();
    applyFill();
    if (errorLabel_ != nullptr) {
        errorLabel_->setText("");
    }
    // The elements start transparent and inactive, and the show methods activate them. OnRetry
    // relies on this to tell whether the bar was ever shown.
    for (int i = 0; i < 3; ++i) {
        setAlpha(i, 0.0f);
        if (engine::GameObject* object = element(i)) {
            object->setActive(false);
        }
    }
}

void UIPreloaderScreen::onDestroy() {
    if (engine::Button* button = retryButton.get()) {
        button->removeListener(RETRY_LISTENER);
    }
    UIScreenBase::onDestroy();
}

void UIPreloaderScreen::setAlpha(int which, float alpha) {
    // The index must be 0 to 2, although the switch takes any other value as the error view. The
    // alpha is recorded even when the element is missing.
    alpha_[which] = alpha;
    switch (which) {
        case Spinner:
            if (engine::CanvasImage* spinner = infinite.get()) {
                engine::Colour c = spinner->colour();
                // With a base alpha of 0.8 and a fade at 0.5 the image gets 0.4, while alpha_
                // holds 0.5.
                c.a = alpha * spinnerBaseAlpha_;
                spinner->setColour(c);
            }
            break;
        case Bar:
            if (engine::CanvasGroup* group = progressBar.get()) {
                group->setAlpha(alpha);
            }
            break;
        default:
            if (engine::CanvasGroup* group = errorGroup.get()) {
                group->setAlpha(alpha);
            }
            break;
    }
}

void UIPreloaderScreen::fade(int which, bool show, float delay, engine::Ease ease, float seconds) {
    engine::TweenPtr& slot = show ? shows_[which] : hides_[which];
    // Starting from the present alpha avoids a jump when a fade is cut short: a view stopped at
    // 0.4 fades out from 0.4.
    slot = engine::tween::value(alpha_[which], show ? 1.0f : 0.0f, seconds,
                                [this, which](float a) { setAlpha(which, a); });
    slot->setEase(ease).setDelay(delay).setTarget(gameObject());
}

void UIPreloaderScreen::showInfinite(bool withDelay) {
    state_ = PreloadState::Infinite;
    if (engine::GameObject* object = element(Spinner)) {
        object->setActive(true);
    }
    fade(Spinner, true, withDelay ? 0.1f : 0.0f, engine::Ease::Linear, 1.0f);
}

void UIPreloaderScreen::showBar() {
    state_ = PreloadState::Progress;
    if (engine::GameObject* object = element(Bar)) {
        object->setActive(true);
    }
    fade(Bar, true, 0.0f, engine::Ease::OutCubic, 1.0f);
}

void UIPreloaderScreen::showError() {
    state_ = PreloadState::Error;
    // Lets update select the retry button once more for this new error.
    retrySelected_ = false;
    if (engine::GameObject* object = element(ErrorView)) {
        object->setActive(true);
    }
    fade(ErrorView, true, 0.0f, engine::Ease::OutCubic, 1.0f);
}

void UIPreloaderScreen::hide(int which) {
    fade(which, false, 0.0f, engine::Ease::Linear, 0.2f);  // the element stays active
}

// fillTween_ is left out, so the bar's fill goes on moving through a change of state, while the
// alphas stay where they were stopped until the next fade.
void UIPreloaderScreen::stopAll() {
    for (int i = 0; i < 3; ++i) {
        for (engine::TweenPtr* t : {&shows_[i], &hides_[i]}) {
            if (*t && (*t)->isActive()) {
                (*t)->kill();
            }
        }
    }
}

void UIPreloaderScreen::applyFill() {
    if (progressBarFill_ != nullptr) {
        progressBarFill_->setFillAmount(fill_);
    }
}

void UIPreloaderScreen::Show() {
    showInfinite(true);
}

void UIPreloaderScreen::OnNewProgress(int progress) {
    // Zero progress leaves the present view alone, so the spinner stays until there is something
    // to measure.
    if (progress <= 0) {
        return;
    }
    // Further reports in the same state skip this, or each one would restart the bar's fade.
    if (state_ != PreloadState::Progress) {
        stopAll();
        hide(Spinner);
        hide(ErrorView);
        showBar();
    }
    // Without this, the old and the new tween would both write fill_.
    if (fillTween_) {
        fillTween_->kill();
    }
    // Progress is a percentage: a report of 50 while fill_ is 0.2 moves it from 0.2 to 0.5 in half
    // a second.
    fillTween_ = engine::tween::value(fill_, static_cast<float>(progress) / 100.0f, 0.5f, [this](float f) {
        fill_ = f;
        applyFill();
    });
    fillTween_->setTarget(gameObject());
}

void UIPreloaderScreen::OnErrorMessage(const std::string& message) {
    if (state_ != PreloadState::Error) {
        stopAll();
        hide(Spinner);
        hide(Bar);
        showError();
    }
    // A second message while an error shows replaces the text without a new fade.
    errorText_ = message;
    if (errorLabel_ != nullptr) {
        errorLabel_->setText(message);
    }
}

bool UIPreloaderScreen::OnRetry() {
    if (state_ != PreloadState::Error) {
        return false;
    }
    stopAll();
    engine::GameObject* bar = element(Bar);
    // Only showBar activates the bar and hide leaves it active, so an active bar means that
    // progress was shown before the error. It then returns with the fill it had; otherwise the
    // spinner returns.
    if (bar != nullptr && bar->activeSelf()) {
        hide(Spinner);
        hide(ErrorView);
        showBar();
    } else {
        hide(Bar);
        hide(ErrorView);
        showInfinite(false);
    }
    if (engine::EventSystem* events = engine::EventSystem::current();
        events != nullptr && retryButton.get() != nullptr &&
        events->selectedObject() == &retryButton.get()->gameObject()) {
        events->setSelectedObject(nullptr);  // the fading view keeps no selection
    }
    return true;
}

bool UIPreloaderScreen::isErrorReadable() const {
    return state_ == PreloadState::Error && alpha_[ErrorView] >= READABLE_ALPHA;
}

void UIPreloaderScreen::onRetryButton() {
    // Once OnRetry has left the Error state, presses on the view still fading out are ignored too.
    if (isErrorReadable() && onRetryPressed) {  // no blind presses while the view fades in
        onRetryPressed();
    }
}

void UIPreloaderScreen::update() {
    if (retrySelected_ || !isErrorReadable()) {
        return;
    }
    engine::Button* button = retryButton.get();
    engine::EventSystem* events = engine::EventSystem::current();
    // The flag is set only when the selection was made, so a missing event system or an inactive
    // button is tried again next frame. Once set, a selection moved elsewhere is not pulled back.
    if (button != nullptr && events != nullptr && button->gameObject().activeInHierarchy()) {
        events->setSelectedObject(&button->gameObject());
        retrySelected_ = true;
    }
}

void UIPreloaderScreen::PerformBack() {
    gameObject().engine().requestQuit();
}

}  // namespace game
