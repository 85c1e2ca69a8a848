#pragma once
// CampaignGameOverPanel: the hub's campaign panel. After a campaign run it shows the one end-of-run action
// the game core chose (a bonus video, rating, Facebook login or share, a new ship, or a badge for a newly
// unlocked arcade or challenge) with the orbs it pays; the goal panel with the zone and the next goal; a
// button to the running challenge rewards; and play. Orbs an action pays go to the campaign rules, which
// count the heads-up display up and may complete goals.

#include "core/GameEndedResult.h"
#include "engine/CanvasImage.h"
#include "engine/Label.h"
#include "run/PopupTexts.h"
#include "ui/GameOverPanelBase.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace core {
class Ship;
}

namespace game {

class TweenButton;
class UIGoalProgressPanel;

class CampaignGameOverPanel : public GameOverPanelBase {
public:
    static void registerType(engine::TypeRegistry& types);

    engine::ComponentRef<TweenButton> restartButton;
    engine::ComponentRef<TweenButton> watchAdButton;
    engine::ComponentRef<engine::Label> watchAdButtonText;
    engine::ComponentRef<TweenButton> facebookLoginButton;
    engine::ComponentRef<engine::Label> facebookLoginButtonText;
    engine::ComponentRef<TweenButton> facebookShareButton;
    engine::ComponentRef<engine::Label> facebookShareButtonText;
    engine::ComponentRef<TweenButton> newShipButton;
    engine::ComponentRef<engine::CanvasImage> newShipIcon;
    std::string defaultNewShipIcon;  // art path
    engine::ComponentRef<engine::Label> newShipButtonText;
    engine::ComponentRef<TweenButton> rateGameButton;
    engine::ComponentRef<engine::Label> rateGameButtonText;
    engine::ComponentRef<TweenButton> hangarButton;
    engine::ComponentRef<UIGoalProgressPanel> goalProgressPanel;
    std::shared_ptr<const PopupTexts> popupTexts;
    engine::ComponentRef<TweenButton> powerupsButton;
    engine::ObjectRef arcadeUnlockedButton;
    engine::ObjectRef challengeUnlockedButton;

    [[nodiscard]] GameMode GetSwipeRightGameMode() const override { return GameMode::Arcade; }
    [[nodiscard]] GameMode GetSwipeLeftGameMode() const override { return GameMode::Campaign; }
    [[nodiscard]] core::GCore::Pages GetPanelPage() const override { return core::GCore::Pages::GameOver; }

    void awake() override;
    void OnEnter(const std::any& data) override;
    void OnGainedFocus() override;

    [[nodiscard]] UIGoalProgressPanel* GoalProgressPanel() const { return goalProgressPanel.get(); }
    // "+1,500 <sprite=0>" (the orb icon) for 1500; no label at all for 0 or less.
    static void UpdateRewardOrbsText(engine::Label* text, int additionalOrbs);
    void HandleUnseenShip(const core::Ship* ship);
    [[nodiscard]] static bool HasPowerups();

    void OnWatchAdButtonPressed();
    void OnFacebookLoginButtonPressed();
    void OnFacebookShareButtonPressed();
    void OnNewShipButtonPressed();
    void OnRateGameButtonPressed();
    void OnPowerUpsButtonPressed();
    void CompleteGameEndedRewardAdAction();
    void CompleteGameEndedFacebookLoginAction();
    void CompleteGameEndedAction();

    [[nodiscard]] const std::optional<core::GameEndedResult>& gameEndedResult() const {
        return gameEndedResult_;
    }

private:
    void onActionCompleted(bool isSuccessful);
    void setHubInteractable(bool interactable);
    void renewHubSelection();

    std::optional<core::GameEndedResult> gameEndedResult_;
    // The ships already reported as unlocked from here: each once, however often the hub gains focus.
    static inline std::set<std::string> reportedShips_;
};

}  // namespace game
