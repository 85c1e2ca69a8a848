#pragma once
// UIGameplayScreen: the heads-up display of a run. It shows up to four numbers, by the game mode and by
// whether it has the focus: the orb total (campaign runs, and under the hub in every mode), the score
// multiplier (campaign runs), the lives panel (arcade and challenge runs) and the arcade score; a number at
// its resting value (no orbs, multiplier 1, score 0) hides. The run's rules write the numbers, which count
// up; each group fades and slides in and out with the screen's timing, on real time. Entered with true it
// starts a run; coming back to the foreground during play it opens the pause screen. It stays open for
// the rest of the scene, under the hub between runs.
#include "engine/ObjectRef.h"
#include "engine/Tween.h"
#include "run/GameState.h"
#include "ui/UIScreenBase.h"

namespace engine {
class CanvasGroup;
class Label;
class TypeRegistry;
}  // namespace engine

namespace game {

class UILivesPanel;
class UINumberAnimator;

class UIGameplayScreen : public UIScreenTweened {
public:
    static void registerType(engine::TypeRegistry& types);

    /* CONTENT */
    engine::ComponentRef<UINumberAnimator> totalScoreTextAnimator;
    engine::ComponentRef<engine::CanvasGroup> totalScoreTextCanvasGroup;
    engine::ComponentRef<UINumberAnimator> multiplierTextAnimator;
    engine::ComponentRef<engine::CanvasGroup> multiplierTextCanvasGroup;
    engine::ComponentRef<engine::Label> segmentNameText;
    engine::ComponentRef<engine::CanvasGroup> livesPanelCanvasGroup;
    engine::ComponentRef<UILivesPanel> livesPanel;
    engine::ComponentRef<UINumberAnimator> arcadeScoreTextAnimator;
    engine::ComponentRef<engine::CanvasGroup> arcadeScoreTextCanvasGroup;

    // true starts a run; false only shows the display (the hub's entries).
    void OnEnter(const std::any& data) override;
    void OnExit() override;
    void OnGainedFocus() override;
    void OnLostFocus() override;
    // The back action is ignored during a run.
    void PerformBack() override {}

    // Whether the multiplier and the lives panel may show; refreshes every number.
    void setAllowTopRightText(bool allow);
    [[nodiscard]] bool allowTopRightText() const { return allowTopRightText_; }

    // Every number at once, without counting: the rules' orb total and multiplier, the lives panel, and
    // the arcade score at 0 (hidden).
    void UpdateLabels();
    void UpdateOrbsCountLabel(int orbsCount, bool isAnimated);
    void UpdateMultiplierLabel(int multiplier, bool isAnimated);
    void UpdateArcadeScoreLabel(int score, bool isAnimated);
    void UpdateLivesPanel(bool isAnimated);
    void UpdateSegmentNameLabel(const std::string& segmentName);

    [[nodiscard]] bool CanShowMultiplier(GameMode gameMode) const;
    [[nodiscard]] bool CanShowTotalOrbs(GameMode gameMode) const;
    [[nodiscard]] bool CanShowLives(GameMode gameMode) const;
    [[nodiscard]] bool CanShowArcadeScore(GameMode gameMode) const;

    // Opens the pause screen while a run is being played and not paused yet.
    virtual void TryOpenPause();
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

private:
    // Shows or hides one group with the screen's fade and slide; whether anything was started.
    bool ToggleTextComponent(engine::CanvasGroup* group, bool isEnabled, engine::TweenPtr& hideTween);
    void updateNumber(UINumberAnimator* animator, engine::CanvasGroup* group, engine::TweenPtr& hideTween,
                      bool show, int value, bool isAnimated);
    void OnGameModeChanged(GameMode mode);
    [[nodiscard]] static GameMode currentMode();

    bool allowTopRightText_ = true;
    bool listening_ = false;
    engine::TweenPtr hideTotalScoreTween_;
    engine::TweenPtr hideMultiplierTween_;
    engine::TweenPtr hideLivesTween_;
    engine::TweenPtr hideArcadeScoreTween_;
};

}  // namespace game
