#pragma once
// UIPreloaderScreen: the entry scene's waiting screen. A spinner while nothing can be measured, a progress
// bar while the first scene's archive loads, and an error text with a retry button when loading fails.
// It is never on a screen manager's stack; only the start-up (core::Init) calls it.
//
// Each of the three elements is an object whose alpha fades (its sprites and labels are tinted); the bar's
// first child carries the fill, the error group's first child the error label. Fades run on scaled time.

#include "core/PreloaderView.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "ui/UIScreenBase.h"

#include <string>
#include <unordered_map>

namespace engine {
class TypeRegistry;
}

namespace game {

class UIPreloaderScreen : public UIScreenBase, public core::PreloaderView {
public:
    enum class PreloadState { None = 0, Infinite = 1, Progress = 2, Error = 3 };

    static void registerType(engine::TypeRegistry& types);

    engine::ObjectRef infinite;
    engine::ObjectRef progressBar;
    engine::ObjectRef errorGroup;
    // The retry button inside the error view; a click, "UISubmit" or "Jump" while the error view shows
    // presses it and calls onRetryPressed (PreloaderView; the entry component binds its retry there).
    engine::ObjectRef retryButton;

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

    void awake() override;
    void update() override;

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

    PreloadState state_ = PreloadState::None;
    float fill_ = 0.0f;
    std::string errorText_;
    float alpha_[3] = {0.0f, 0.0f, 0.0f};
    engine::TweenPtr shows_[3];
    engine::TweenPtr hides_[3];
    engine::TweenPtr fillTween_;
    // Each renderer's own alpha (from content), which the element's alpha scales.
    std::unordered_map<const void*, float> baseAlpha_;
};

}  // namespace game
