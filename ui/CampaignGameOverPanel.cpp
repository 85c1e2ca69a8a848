/*
 * Runs the one end-of-run action of a campaign run, from its button to its payout. OnEnter takes
 * the result out of the data it is given and shows the matching button; a press then starts the
 * action through that result, directly, as a rewarded ad, or after a confirming popup. The hub is
 * not interactable from the start of an action until its callback, which restores it and, on
 * success, passes the new orb count on. Each focus gain checks again the badges, the unseen ship
 * and the power-ups button, since these can change while the panel is open.
 */
#include "ui/CampaignGameOverPanel.h"

#include "core/QuorvelAnalytics.h"
#include "core/Ship.h"
#include "engine/GameObject.h"
#include "engine/LoadError.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/StringUtils.h"
#include "ui/ScreenElements.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGenericPopup.h"
#include "ui/UIScreenManager.h"

namespace game {

void CampaignGameOverPanel::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<CampaignGameOverPanel>("CampaignGameOverPanel");
    addPanelFields(builder)
        .field("restartButton", &CampaignGameOverPanel::restartButton)
        .field("watchAdButton", &CampaignGameOverPanel::watchAdButton)
        .field("watchAdButtonText", &CampaignGameOverPanel::watchAdButtonText)
        .field("facebookLoginButton", &CampaignGameOverPanel::facebookLoginButton)
        .field("facebookLoginButtonText", &CampaignGameOverPanel::facebookLoginButtonText)
        .field("facebookShareButton", &CampaignGameOverPanel::facebookShareButton)
        .field("facebookShareButtonText", &CampaignGameOverPanel::facebookShareButtonText)
        .field("newShipButton", &CampaignGameOverPanel::newShipButton)
        .field("newShipIcon", &CampaignGameOverPanel::newShipIcon)
        .field("defaultNewShipIcon", &CampaignGameOverPanel::defaultNewShipIcon)
        .field("newShipButtonText", &CampaignGameOverPanel::newShipButtonText)
        .field("rateGameButton", &CampaignGameOverPanel::rateGameButton)
        .field("rateGameButtonText", &CampaignGameOverPanel::rateGameButtonText)
        .field("hangarButton", &CampaignGameOverPanel::hangarButton)
        .field("goalProgressPanel", &CampaignGameOverPanel::goalProgressPanel)
        .field("popupTexts", &CampaignGameOverPanel::popupTexts)
        .field("powerupsButton", &CampaignGameOverPanel::powerupsButton)
        .field("arcadeUnlockedButton", &CampaignGameOverPanel::arcadeUnlockedButton)
        .field("challengeUnlockedButton", &CampaignGameOverPanel::challengeUnlockedButton);
}

namespace {

// An unassigned button is skipped, so a layout may leave out those it does not need.
void onClick(const engine::ComponentRef<TweenButton>& ref, std::function<void()> handler) {
    if (TweenButton* button = ref.get()) {
        button->addListener(std::move(handler));
    }
}

}  // namespace

void CampaignGameOverPanel::awake() {
    GameOverPanelBase::awake();
    onClick(restartButton, [this] { OnRestartButtonPressed(); });
    onClick(watchAdButton, [this] { OnWatchAdButtonPressed(); });
    onClick(facebookLoginButton, [this] { OnFacebookLoginButtonPressed(); });
    onClick(facebookShareButton, [this] { OnFacebookShareButtonPressed(); });
    onClick(newShipButton, [this] { OnNewShipButtonPressed(); });
    onClick(rateGameButton, [this] { OnRateGameButtonPressed(); });
    onClick(powerupsButton, [this] { OnPowerUpsButtonPressed(); });
}

void CampaignGameOverPanel::UpdateRewardOrbsText(engine::Label* text, int additionalOrbs) {
    if (text == nullptr) {
        return;
    }
    text->gameObject().setActive(additionalOrbs > 0);
    if (additionalOrbs > 0) {
        text->setText(UIScreenManager::NUMBER_FORMAT_INFO.format(
            "+{0:N0} <sprite=0>", {static_cast<std::int64_t>(additionalOrbs)}));
    }
}

void CampaignGameOverPanel::OnEnter(const std::any& data) {
    GameOverPanelBase::OnEnter(data);
    // Everything goes off first, because the switch below only turns things on: a button left from
    // the previous run would otherwise stay beside the new one.
    setShown(watchAdButton, false);
    setShown(facebookLoginButton, false);
    setShown(facebookShareButton, false);
    setShown(newShipButton, false);
    setShown(rateGameButton, false);
    setShown(arcadeUnlockedButton, false);
    setShown(challengeUnlockedButton, false);
    // The pointer form of any_cast gives null, instead of throwing, when the data is empty or of
    // another type. The old result is then dropped, so that no action can start from an earlier
    // run.
    const auto* result = std::any_cast<core::GameEndedResult>(&data);
    if (result == nullptr) {
        gameEndedResult_.reset();
    } else {
        gameEndedResult_ = *result;
        const int orbs = result->additionalOrbs;
        switch (result->endType) {
            case core::GameEndType::REWARD_VIDEO:
                setShown(watchAdButton, true);
                UpdateRewardOrbsText(watchAdButtonText.get(), orbs);
                break;
            case core::GameEndType::RATE_GAME:
                setShown(rateGameButton, true);
                UpdateRewardOrbsText(rateGameButtonText.get(), orbs);
                break;
            case core::GameEndType::FB_LOGIN:
                setShown(facebookLoginButton, true);
                UpdateRewardOrbsText(facebookLoginButtonText.get(), orbs);
                break;
            case core::GameEndType::FB_SHARE_ZONE:
                setShown(facebookShareButton, true);
                UpdateRewardOrbsText(facebookShareButtonText.get(), orbs);
                break;
            case core::GameEndType::NEW_SHIP:
                setShown(newShipButton, true);
                UpdateRewardOrbsText(newShipButtonText.get(), orbs);
                break;
            case core::GameEndType::ARCADE:
                // The two unlock badges have no orb label, so there is no amount to fill in here
                // or for the challenge below.
                setShown(arcadeUnlockedButton, true);
                break;
            case core::GameEndType::CHALLENGE:
                setShown(challengeUnlockedButton, true);
                break;
            default:
                break;
        }
    }
    if (UIGoalProgressPanel* goals = goalProgressPanel.get()) {
        goals->UpdateContent(false, false);
    }
}

void CampaignGameOverPanel::OnGainedFocus() {
    GameOverPanelBase::OnGainedFocus();
    core::GCore& gcore = core::GCore::get();
    // Badges are only taken away here, once the arcade has been seen or no new challenge is left;
    // showing them is up to OnEnter.
    if (isShown(arcadeUnlockedButton) && gcore.arcadeSeen()) {
        setShown(arcadeUnlockedButton, false);
    }
    if (isShown(challengeUnlockedButton) && !gcore.hasNewChallenge()) {
        setShown(challengeUnlockedButton, false);
    }
    if (UIGameOverScreen* owner = hub()) {
        HandleUnseenShip(owner->UnseenShip());
    }
    const bool powerups = HasPowerups();
    if (!powerups) {
        // With no running rewards the button is about to be hidden, so the selection moves off it
        // first, or is set if there was none. A selection on something else is left alone.
        UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
        engine::GameObject* selected = manager != nullptr ? manager->SelectedObject() : nullptr;
        if (selected == nullptr || selected == objectOf(powerupsButton)) {
            renewHubSelection();
        }
    }
    setShown(powerupsButton, powerups);
}

void CampaignGameOverPanel::HandleUnseenShip(const core::Ship* ship) {
    if (ship == nullptr) {
        return;
    }
    std::string icon;
    if (const GameController* run = GameController::Instance()) {
        // An unknown ship id throws. It is caught so that the icon name stays empty and the
        // default art below is used.
        try {
            icon = run->GetSpacecraftData(ship->shipId).uiIcon;
        } catch (const std::invalid_argument& error) {
            engine::Log::warning("{}", error.what());
        }
    }
    if (engine::CanvasImage* image = newShipIcon.get()) {
        engine::Sprite sprite;
        // Tries the ship's own art, then the default, and stops at the first that loads. A uiIcon
        // of "ships/a" is tried as "ships/a.svg", while the default is already a full path. If
        // neither loads, the sprite stays invalid and the image keeps what it shows.
        for (const std::string& path : {icon.empty() ? std::string() : icon + ".svg", defaultNewShipIcon}) {
            if (path.empty()) {
                continue;
            }
            try {
                sprite = engine::Sprite::load(path);
                break;
            } catch (const engine::LoadError&) {
                // the ship's record names no art of its own: the default icon
            }
        }
        if (sprite.valid()) {
            image->setSprite(std::move(sprite));
        }
    }
    // insert reports true only the first time an id goes in. The set is static, so the ids last
    // across panels: a ship still unseen after three focus gains sends one event, not three.
    if (reportedShips_.insert(ship->shipId).second) {
        core::QuorvelAnalytics::Get().OnShipUnlocked("gameplay");
    }
}

// One unlocked challenge that has not ended is enough. No list at all counts as none.
bool CampaignGameOverPanel::HasPowerups() {
    const auto metas = core::GCore::get().getChallengeManager().getUnlockedChallengesMeta();
    if (!metas) {
        return false;
    }
    for (const core::ChallengeMeta& meta : *metas) {
        if (!meta.hasEnded()) {
            return true;
        }
    }
    return false;
}

void CampaignGameOverPanel::setHubInteractable(bool interactable) {
    if (UIGameOverScreen* owner = hub()) {
        owner->UpdateInteractableState(interactable, false);
    }
}

void CampaignGameOverPanel::renewHubSelection() {
    if (UIGameOverScreen* owner = hub()) {
        owner->UpdateSelection(false, false);
    }
}

void CampaignGameOverPanel::OnWatchAdButtonPressed() {
    // Hidden before the ad starts, so a second press cannot start it again.
    setShown(watchAdButton, false);
    CompleteGameEndedRewardAdAction();
    const LevelController* level = LevelController::Instance();
    const CollectablesController* router = CollectablesController::Instance();
    const GameController* run = GameController::Instance();
    // A controller that is not there reports as zero, so the event still goes out.
    core::QuorvelAnalytics::Get().OnAdButtonClicked(
        std::to_string(level != nullptr ? level->CurrentDifficultyIndex() : 0),
        router != nullptr ? router->campaign().CurrentSessionOrbsCountWithMultiplier() : 0,
        run != nullptr ? run->TimerSeconds() : 0.0f, {});
}

void CampaignGameOverPanel::CompleteGameEndedRewardAdAction() {
    if (!gameEndedResult_) {
        return;
    }
    setHubInteractable(false);
    const engine::WeakComponent<CampaignGameOverPanel> self(*this);
    // Copied now, because OnEnter may replace or clear the result before the callback comes. The
    // weak handle covers the other case, a panel that is gone by then.
    const int orbs = gameEndedResult_->additionalOrbs;
    gameEndedResult_->startReward([self, orbs](bool isSuccessful, const core::Ship* ship) {
        CampaignGameOverPanel* panel = self.get();
        if (panel == nullptr) {
            return;
        }
        // Comes before the success check, so a failed or abandoned ad also gives the hub back.
        panel->setHubInteractable(true);
        panel->renewHubSelection();
        if (!isSuccessful || orbs <= 0) {
            return;
        }
        core::GCore& gcore = core::GCore::get();
        if (CollectablesController* router = CollectablesController::Instance()) {
            // Passes the core's current orb count, not the amount of this reward.
            router->RewardOrbs(gcore.getOrbs());
        }
        if (UIGoalProgressPanel* goals = panel->goalProgressPanel.get()) {
            goals->UpdateContent(false, false);
        }
        UIGameOverScreen* owner = panel->hub();
        if (ship != nullptr) {
            // The amount 0 switches the orb label off: the orbs have just been paid for the ad,
            // and the ship button offers none of its own.
            UpdateRewardOrbsText(panel->newShipButtonText.get(), 0);
            setShown(panel->newShipButton, true);
            if (owner != nullptr) {
                owner->SetUnseenShip(ship);
            }
            if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
                // The selection was renewed above while this button was still hidden, so it has to
                // be set once more now that the button is shown.
                manager->SetSelectedObject(objectOf(panel->newShipButton));
            }
            panel->HandleUnseenShip(ship);
        }
        // The orbs just paid may have reached an unlock, so the challenge and arcade indicators
        // are checked at once instead of at the next run. The arcade one is raised only until the
        // arcade has been seen.
        if (const LevelController* level = LevelController::Instance()) {
            if (level->IsChallengeUnlocked(level->CurrentChallengeIndex())) {
                if (const core::ChallengeData* challenge = level->CurrentChallengeData()) {
                    gcore.onChallengeUnlocked(challenge->id);
                }
                if (owner != nullptr) {
                    owner->ChallengesIndicatorActivation(false);
                }
            }
            if (level->IsArcadeUnlocked() && !gcore.arcadeSeen() && owner != nullptr) {
                owner->ArcadeIndicatorActivation(false);
            }
        }
    });
}

// The end of the login, share and rating actions. It pays as the ad callback does, but these bring
// no ship and check no unlocks.
void CampaignGameOverPanel::onActionCompleted(bool isSuccessful) {
    setHubInteractable(true);
    renewHubSelection();
    if (isSuccessful && gameEndedResult_ && gameEndedResult_->additionalOrbs > 0) {
        if (CollectablesController* router = CollectablesController::Instance()) {
            router->RewardOrbs(core::GCore::get().getOrbs());
        }
        if (UIGoalProgressPanel* goals = goalProgressPanel.get()) {
            goals->UpdateContent(false, false);
        }
    }
}

// Does nothing without a result. Otherwise the hub stays locked until the callback, which reaches
// the panel through a weak handle because the action may outlast it.
void CampaignGameOverPanel::CompleteGameEndedAction() {
    if (!gameEndedResult_) {
        return;
    }
    setHubInteractable(false);
    const engine::WeakComponent<CampaignGameOverPanel> self(*this);
    gameEndedResult_->start([self](bool isSuccessful) {
        if (CampaignGameOverPanel* panel = self.get()) {
            panel->onActionCompleted(isSuccessful);
        }
    });
}

void CampaignGameOverPanel::OnFacebookLoginButtonPressed() {
    setShown(facebookLoginButton, false);
    CompleteGameEndedFacebookLoginAction();
}

void CampaignGameOverPanel::CompleteGameEndedFacebookLoginAction() {
    UIScreenManager* manager = UIScreenManager::Instance();
    // Without the popup there is nothing to confirm with, so the login is not started.
    if (manager == nullptr || manager->Screens.GenericPopup == nullptr) {
        return;
    }
    // With no texts assigned, a default set is used, so the popup can still open.
    const PopupTexts texts = popupTexts ? *popupTexts : PopupTexts{};
    const engine::WeakComponent<CampaignGameOverPanel> self(*this);
    GenericPopupData data;
    data.Title = StringUtils::Localize(texts.facebookConnectTitleText);
    data.Description = StringUtils::Localize(texts.facebookConnectDescriptionText);
    data.HasCancelButton = true;
    // The action starts only after the popup has closed, and only then is the hub locked.
    data.ConfirmCallbackAfterClosing = [self] {
        if (CampaignGameOverPanel* panel = self.get()) {
            panel->CompleteGameEndedAction();
        }
    };
    // Cancelling starts and pays nothing. The hub was not locked, so only the selection needs
    // renewing, as the login button that was pressed is now hidden.
    data.CancelCallbackAfterClosing = [self] {
        if (CampaignGameOverPanel* panel = self.get()) {
            panel->renewHubSelection();
        }
    };
    manager->OpenScreen(manager->Screens.GenericPopup, data, true);
}

void CampaignGameOverPanel::OnFacebookShareButtonPressed() {
    setShown(facebookShareButton, false);
    CompleteGameEndedAction();
}

void CampaignGameOverPanel::OnRateGameButtonPressed() {
    setShown(rateGameButton, false);
    CompleteGameEndedAction();
}

void CampaignGameOverPanel::OnNewShipButtonPressed() {
    UIGameOverScreen* owner = hub();
    if (owner == nullptr) {
        return;
    }
    // Set before the hangar opens, so that the hub's remembered selection is the hangar button and
    // not the new-ship button that was pressed. This press does not use the end-of-run result.
    owner->UpdatePreviousSelectable(objectOf(hangarButton));
    owner->OnHangarButtonPressed();
}

void CampaignGameOverPanel::OnPowerUpsButtonPressed() {
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        manager->OpenScreen(manager->Screens.PowerUpsPopup, {}, true);
    }
}

}  // namespace game
