#pragma once
// UIPreloaderScreen: the entry scene's waiting screen, on a canvas. A spinner while nothing can be
// measured, a progress bar while the first scene's archive loads, and an error text with a retry button
// when loading fails. It is never on a screen manager's stack; only the start-up (core::Init) calls it.
//
// The spinner is an image whose alpha fades; the bar and the error view are canvas groups. The bar's first
// child carries the fill image (filled, 0 to 1), the error group's first child the error label. Fades run
// on scaled time.

#include "core/PreloaderView.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/CanvasImage.h"
#include "engine/Label.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "ui/UIScreenBase.h"

#include <string>

namespace engine {
class TypeRegistry;
}

namespace game {

class UIPreloaderScreen : public UIScreenBase, public core::PreloaderView {
public:
    enum class PreloadState { None = 0, Infinite = 1, Progress = 2, Error = 3 };

    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<engine::CanvasImage> infinite;
    engine::ComponentRef<engine::CanvasGroup> progressBar;
    engine::ComponentRef<engine::CanvasGroup> errorGroup;
    // The retry button inside the error view. Once the error view is readable it is selected (so that
    // "UISubmit" presses it too); a press then calls onRetryPressed (PreloaderView; the entry component
    // binds its retry there). Presses while the view is still fading in are ignored.
    engine::ComponentRef<engine::Button> retryButton;

    void Show() override;
    void OnNewProgress(int progress) override;
    void OnErrorMessage(const std::string& message) override;
    bool OnRetry() override;
    // Quits the program (nothing reaches it through a screen manager).
    void PerformBack() override;

    [[nodiscard]] PreloadState state() const { return state_; }
    [[nodiscard]] float fillAmount() const { return fill_; }
    [[nodiscard]] const std::string& errorText() const { return errorText_; }
    // The alpha of an element now (0 to 1).
    [[nodiscard]] float infiniteAlpha() const { return alpha_[0]; }
    [[nodiscard]] float progressBarAlpha() const { return alpha_[1]; }
    [[nodiscard]] float errorAlpha() const { return alpha_[2]; }
    // The error view is far enough in to be read (and its retry pressed).
    [[nodiscard]] bool isErrorReadable() const;

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    enum Element { Spinner = 0, Bar = 1, ErrorView = 2 };
    [[nodiscard]] engine::GameObject* element(int which) const;
    void setAlpha(int which, float alpha);
    void fade(int which, bool show, float delay, engine::Ease ease, float seconds);
    void showInfinite(bool withDelay);
    void showBar();
    void showError();
    void hide(int which);
    void stopAll();
    void applyFill();
    void onRetryButton();

    PreloadState state_ = PreloadState::None;
    float fill_ = 0.0f;
    std::string errorText_;
    float alpha_[3] = {0.0f, 0.0f, 0.0f};
    float spinnerBaseAlpha_ = 1.0f;  // the spinner's own alpha (content), which its fade scales
    engine::CanvasImage* progressBarFill_ = nullptr;
    engine::Label* errorLabel_ = nullptr;
    bool retrySelected_ = false;  // the retry button was selected for this error view
    engine::TweenPtr shows_[3];
    engine::TweenPtr hides_[3];
    engine::TweenPtr fillTween_;
};

}  // namespace game
