#pragma once
// The hub's arcade and challenges panels. Both modes cost a life per run: play while lives are left; with
// none left, a button that watches a reward ad for lives (a spinner while it runs) where ads exist, or
// else a way out. The arcade panel adds the last and best scores and the leaderboard, or, while the
// arcade is locked, the orbs it needs; the challenges panel shows the current challenge and its reward,
// what unlocks it, or that all are completed, with a button back to the campaign when no run can start.
// Every focus gain and app resume rebuilds them; losing the focus drops a pending ad.

#include "engine/Label.h"
#include "ui/GameOverPanelBase.h"

#include <string>

namespace game {

class TweenButton;
class UIButtonWithPreloader;

// What the two panels share: the play button, the lives ad and its flow.
class LivesGameOverPanel : public GameOverPanelBase {
public:
    template <class Builder>
    static Builder& addLivesPanelFields(Builder& builder);

    engine::ComponentRef<UIButtonWithPreloader> watchAdButton;
    engine::ComponentRef<engine::Label> watchAdButtonText;
    engine::ComponentRef<TweenButton> playButton;

    void awake() override;
    void OnEnter(const std::any& data) override;
    void OnGainedFocus() override;
    void OnFocusAfterPause() override;
    void OnLostFocus() override;
    virtual void HandlePlayButton() = 0;
    virtual void HandleInformation() = 0;
    void OnWatchAdButtonPressed();

protected:
    virtual void ShowUIOnFocus() = 0;
    // The id the lives-ad analytics event names.
    [[nodiscard]] virtual std::string adAnalyticsId() const = 0;
    [[nodiscard]] static int lives();
    void selectCurrentTab() const;
};

class ArcadeGameOverPanel : public LivesGameOverPanel {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<engine::Label> scoreText;
    engine::ComponentRef<engine::Label> bestScoreText;
    engine::ComponentRef<engine::Label> goalText;
    engine::ObjectRef leaderboardButton;

    // "+10 <sprite=3>" (the life icon) for 10; no label for 0 or less.
    static void UpdateRewardLivesText(engine::Label* text, int additionalLives);

    [[nodiscard]] engine::GameObject* DefaultSelection() override;
    [[nodiscard]] GameMode GetSwipeRightGameMode() const override { return GameMode::Challenge; }
    [[nodiscard]] GameMode GetSwipeLeftGameMode() const override { return GameMode::Campaign; }
    [[nodiscard]] core::GCore::Pages GetPanelPage() const override { return core::GCore::Pages::Arcade; }

    void awake() override;
    void HandlePlayButton() override;
    void HandleInformation() override;

protected:
    void ShowUIOnFocus() override;
    [[nodiscard]] std::string adAnalyticsId() const override { return "arcade"; }
};

class ChallengesGameOverPanel : public LivesGameOverPanel {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ObjectRef gotoCampaignButton;
    engine::ComponentRef<engine::Label> titleText;
    engine::ComponentRef<engine::Label> descriptionText;

    [[nodiscard]] engine::GameObject* DefaultSelection() override;
    [[nodiscard]] GameMode GetSwipeRightGameMode() const override { return GameMode::Challenge; }
    [[nodiscard]] GameMode GetSwipeLeftGameMode() const override { return GameMode::Arcade; }
    [[nodiscard]] core::GCore::Pages GetPanelPage() const override { return core::GCore::Pages::Challenges; }

    void awake() override;
    void HandlePlayButton() override;
    void HandleInformation() override;

protected:
    void ShowUIOnFocus() override;
    [[nodiscard]] std::string adAnalyticsId() const override;

private:
    void showGotoCampaignWhenStuck();
};

template <class Builder>
Builder& LivesGameOverPanel::addLivesPanelFields(Builder& builder) {
    return addPanelFields(builder)
        .template field<engine::ComponentRef<UIButtonWithPreloader>>("watchAdButton",
                                                                     &LivesGameOverPanel::watchAdButton)
        .template field<engine::ComponentRef<engine::Label>>("watchAdButtonText",
                                                             &LivesGameOverPanel::watchAdButtonText)
        .template field<engine::ComponentRef<TweenButton>>("playButton", &LivesGameOverPanel::playButton);
}

}  // namespace game
