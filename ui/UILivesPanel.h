#pragma once
// UILivesPanel: the lives of arcade and challenge runs in the heads-up display: the count while lives are
// left, else a countdown to the hourly refill (on the wall clock, started once and never restarted while
// it runs). The two groups fade in and out on real time.
#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "run/GameState.h"

#include <memory>

namespace engine {
class CanvasGroup;
class TypeRegistry;
}  // namespace engine

namespace game {

struct ScreenTweenAnimationInfo;
class UINumberAnimator;
class UITimeCounterAnimator;

class UILivesPanel : public engine::Component {
public:
    static void registerType(engine::TypeRegistry& types);

    static constexpr float FADE_DURATION = 0.2f;
    static constexpr float SHOW_DELAY = 0.15f;

    /* CONTENT */
    std::shared_ptr<const ScreenTweenAnimationInfo> tweenAnimationInfo;  // only its hidden alpha is read
    engine::ComponentRef<engine::CanvasGroup> livesCanvasGroup;
    engine::ComponentRef<UINumberAnimator> livesTextAnimator;
    engine::ComponentRef<engine::CanvasGroup> counterCanvasGroup;
    engine::ComponentRef<UITimeCounterAnimator> counter;

    // The count when lives are left (counted to it when animate), else the refill countdown.
    void UpdateUIPanels(bool animate);

    void onEnable() override;
    void onDisable() override;

private:
    void OnPlayerLivesUpdated(int lives);
    void OnPlayerStateUpdated(PlayerState state);
    void OnCounterFinished();
    void toggle(engine::CanvasGroup* group, bool show, engine::TweenPtr& hideTween);
    [[nodiscard]] float hiddenAlpha() const;

    engine::TweenPtr hideCounterTween_;
    engine::TweenPtr hideLivesTween_;
    UITimeCounterAnimator* listenedCounter_ = nullptr;
};

}  // namespace game
