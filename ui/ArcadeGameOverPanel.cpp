/*
 * Decides what the arcade and challenges panels of the game over screen show and which control is
 * selected. LivesGameOverPanel holds the shared part: the play and ad buttons, the life count and
 * the ad request. When focus arrives it calls ShowUIOnFocus, where each panel sets its ad button
 * first, then the play button, then the texts. That order must hold, because the later steps read
 * which buttons are shown. When a panel has no button of its own to select, it asks the hub to
 * select the current mode's tab.
 */
#include "ui/ArcadeGameOverPanel.h"

#include "core/QuorvelAnalytics.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/StringUtils.h"
#include "ui/ScreenElements.h"
#include "ui/ScriptLocalization.h"
#include "ui/TweenButton.h"
#include "ui/TweenedScreenFields.h"
#include "ui/UIButtonWithPreloader.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIScreenManager.h"

#include <algorithm>

namespace game {

namespace {

void showText(const engine::ComponentRef<engine::Label>& ref, bool shown, const std::string& text = {}) {
    if (engine::Label* label = ref.get()) {
        label->gameObject().setActive(shown);
        // A label being hidden keeps its old text, so callers may leave the text out.
        if (shown) {
            label->setText(text);
        }
    }
}

// A translation used as the format of one number.
std::string formatTerm(const std::string& translation, std::int64_t value) {
    // The term is localized first and the number is put in afterwards, so the translation itself
    // must hold the placeholder.
    return UIScreenManager::NUMBER_FORMAT_INFO.format(StringUtils::Localize(translation), {value});
}

engine::GameObject* buttonObject(const engine::ComponentRef<UIButtonWithPreloader>& ref) {
    return objectOf(ref);
}

void select(engine::GameObject* object) {
    if (UIScreenManagerBase* manager = UIScreenManagerBase::Instance()) {
        manager->SetSelectedObject(object);
    }
}

}  // namespace

/* SHARED */

void LivesGameOverPanel::awake() {
    // The base goes first, and the listeners are added here rather than on focus, which would add
    // them again at each return to the panel.
    GameOverPanelBase::awake();
    if (TweenButton* play = playButton.get()) {
        play->addListener([this] { OnRestartButtonPressed(); });
    }
    if (UIButtonWithPreloader* ad = watchAdButton.get()) {
        if (TweenButton* button = ad->button()) {
            button->addListener([this] { OnWatchAdButtonPressed(); });
        }
    }
}

int LivesGameOverPanel::lives() {
    const CollectablesController* router = CollectablesController::Instance();
    // The running game's count comes first; the core's count serves only while there is no
    // CollectablesController.
    return router != nullptr ? router->arcade().CurrentLives() : core::GCore::get().getLives();
}

void LivesGameOverPanel::selectCurrentTab() const {
    if (UIGameOverScreen* owner = hub()) {
        owner->ForceGameModePanelSelection();
    }
}

void LivesGameOverPanel::OnEnter(const std::any& data) {
    GameOverPanelBase::OnEnter(data);
    // The reward is written on entering, while the visibility of the ad button is decided later,
    // on focus.
    ArcadeGameOverPanel::UpdateRewardLivesText(watchAdButtonText.get(), core::GCore::get().getAdLives());
}

void LivesGameOverPanel::OnGainedFocus() {
    GameOverPanelBase::OnGainedFocus();
    ShowUIOnFocus();
}

void LivesGameOverPanel::OnFocusAfterPause() {
    GameOverPanelBase::OnFocusAfterPause();
    ShowUIOnFocus();
}

void LivesGameOverPanel::OnLostFocus() {
    GameOverPanelBase::OnLostFocus();
    // An ad request still pending is withdrawn when the panel loses focus.
    core::GCore::get().cancelAdForLives();
}

void LivesGameOverPanel::OnWatchAdButtonPressed() {
    core::QuorvelAnalytics::Get().OnLinvesAdShown(adAnalyticsId());
    // The selection moves to the tab before the preloader takes over the ad button. If the request
    // fails, the callback selects the button again.
    selectCurrentTab();
    UIGameOverScreen* owner = hub();
    UIButtonWithPreloader* ad = watchAdButton.get();
    if (owner != nullptr && ad != nullptr) {
        ad->ActivatePreloader(*owner, true);
    }
    // The answer may come after the panel is gone, so the callback holds it weakly and does
    // nothing in that case.
    const engine::WeakComponent<LivesGameOverPanel> self(*this);
    core::GCore::get().watchAdForLives([self](bool isSuccessful) {
        LivesGameOverPanel* panel = self.get();
        if (panel == nullptr) {
            return;
        }
        const int now = isSuccessful ? core::GCore::get().getLives() : 0;
        if (isSuccessful) {
            // lives() prefers the controller's count to the core's, so the new number has to be
            // copied there or the panels would still see the old one.
            if (CollectablesController* router = CollectablesController::Instance()) {
                router->arcade().setCurrentLives(now);
            }
        }
        UIButtonWithPreloader* button = panel->watchAdButton.get();
        // Success alone is not enough: with a count still at 0 the code goes on to the failure
        // path, which ends the preloader and selects the ad button for another try.
        if (isSuccessful && now > 0) {
            setShown(panel->watchAdButton, false);
            if (button != nullptr) {
                button->Init();
            }
            if (UIGameOverScreen* hub = panel->hub()) {
                // Runs after the ad button is hidden, so the hub updates the selection with that
                // button already out of the way.
                hub->UpdateSelection(false, false);
            }
            return;
        }
        if (UIGameOverScreen* hub = panel->hub(); hub != nullptr && button != nullptr) {
            button->ActivatePreloader(*hub, false);
        }
        select(buttonObject(panel->watchAdButton));
    });
}

/* ARCADE */

void ArcadeGameOverPanel::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<ArcadeGameOverPanel>("ArcadeGameOverPanel");
    // The fields shared by both panels are added first, then the arcade panel's own.
    addLivesPanelFields(builder)
        .field("scoreText", &ArcadeGameOverPanel::scoreText)
        .field("bestScoreText", &ArcadeGameOverPanel::bestScoreText)
        .field("goalText", &ArcadeGameOverPanel::goalText)
        .field("leaderboardButton", &ArcadeGameOverPanel::leaderboardButton);
}

void ArcadeGameOverPanel::UpdateRewardLivesText(engine::Label* text, int additionalLives) {
    if (text == nullptr) {
        return;
    }
    // An amount of 5 gives "+5 <sprite=3>", where the 3 belongs to the sprite tag and not to the
    // amount. At 0 or below the label is hidden and its text stays as it was.
    text->gameObject().setActive(additionalLives > 0);
    if (additionalLives > 0) {
        text->setText(UIScreenManager::NUMBER_FORMAT_INFO.format(
            "+{0:N0} <sprite=3>", {static_cast<std::int64_t>(additionalLives)}));
    }
}

void ArcadeGameOverPanel::awake() {
    LivesGameOverPanel::awake();
    if (engine::GameObject* object = leaderboardButton.get()) {
        if (auto* button = object->getComponent<TweenButton>()) {
            button->addListener([this] {
                if (UIGameOverScreen* owner = hub()) {
                    owner->OnArcadeLeaderboardButtonPressed();
                }
            });
        }
    }
}

void ArcadeGameOverPanel::ShowUIOnFocus() {
    if (UIGameOverScreen* owner = hub()) {
        owner->ArcadeIndicatorActivation(true);
    }
    if (UIButtonWithPreloader* ad = watchAdButton.get()) {
        ad->Init();
    }
    const LevelController* level = LevelController::Instance();
    const bool unlocked = level != nullptr && level->IsArcadeUnlocked();
    // The ad is offered only when the mode is unlocked, no lives are left and the core allows one.
    // This must be settled before HandlePlayButton, which reads whether the button is shown.
    setShown(watchAdButton, unlocked && lives() <= 0 && core::GCore::get().canWatchAdForLives());
    HandlePlayButton();
    HandleInformation();
}

void ArcadeGameOverPanel::HandlePlayButton() {
    const LevelController* level = LevelController::Instance();
    // Play needs more than 0 lives and the ad needs 0 or fewer, so one life count never calls for
    // both buttons.
    const bool shown = level != nullptr && level->IsArcadeUnlocked() && lives() > 0;
    setShown(playButton, shown);
    // With the play button shown the selection is left alone. Otherwise it goes to the ad button,
    // or to the tab if that is hidden too.
    if (shown) {
        return;
    }
    if (isShown(watchAdButton)) {
        select(buttonObject(watchAdButton));
    } else {
        selectCurrentTab();
    }
}

void ArcadeGameOverPanel::HandleInformation() {
    const LevelController* level = LevelController::Instance();
    core::GCore& gcore = core::GCore::get();
    if (level != nullptr && level->IsArcadeUnlocked()) {
        showText(goalText, false);
        const CollectablesController* router = CollectablesController::Instance();
        // A missing controller counts as 0, and a negative score is raised to 0 before it is
        // shown.
        const int score = std::max(router != nullptr ? router->arcade().ArcadeScore() : 0, 0);
        showText(scoreText, true,
                 UIScreenManager::NUMBER_FORMAT_INFO.format("{0:N0}", {std::int64_t{score}}));
        showText(bestScoreText, true,
                 formatTerm(ScriptLocalization::arcade_best_score(), gcore.getArcadeScore()));
        // Even in an unlocked arcade the leaderboard button depends on the core having game
        // services.
        setShown(leaderboardButton, gcore.hasGameServices());
        return;
    }
    // Locked: the goal takes the place of both scores and names the orbs required, or 0 while
    // there is no level controller.
    showText(goalText, true,
             formatTerm(ScriptLocalization::goal_arcade_mode_at(),
                        level != nullptr ? level->GetArcadeRequiredOrbs() : 0));
    showText(scoreText, false);
    showText(bestScoreText, false);
    setShown(leaderboardButton, false);
}

engine::GameObject* ArcadeGameOverPanel::DefaultSelection() {
    // Tries the preset object, then the ad button, then the leaderboard button, and takes the
    // first one shown.
    if (isShown(defaultSelection)) {
        return defaultSelection.get();
    }
    if (isShown(watchAdButton)) {
        return buttonObject(watchAdButton);
    }
    if (isShown(leaderboardButton)) {
        return leaderboardButton.get();
    }
    // Nothing here can be selected, so the hub is asked to select the tab and the manager's
    // selection after that is returned. The result is null without a manager.
    selectCurrentTab();
    const UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
    return manager != nullptr ? manager->SelectedObject() : nullptr;
}

/* CHALLENGES */

void ChallengesGameOverPanel::registerType(engine::TypeRegistry& types) {
    auto builder = types.component<ChallengesGameOverPanel>("ChallengesGameOverPanel");
    addLivesPanelFields(builder)
        .field("gotoCampaignButton", &ChallengesGameOverPanel::gotoCampaignButton)
        .field("titleText", &ChallengesGameOverPanel::titleText)
        .field("descriptionText", &ChallengesGameOverPanel::descriptionText);
}

void ChallengesGameOverPanel::awake() {
    // The shared listeners are set by the base; only the campaign button is added here.
    LivesGameOverPanel::awake();
    if (engine::GameObject* object = gotoCampaignButton.get()) {
        if (auto* button = object->getComponent<TweenButton>()) {
            button->addListener([this] {
                if (UIGameOverScreen* owner = hub()) {
                    owner->OnCampaignButtonPressed();
                }
            });
        }
    }
}

std::string ChallengesGameOverPanel::adAnalyticsId() const {
    // Names the current challenge for the report sent when the ad button is pressed; the id is
    // empty when there is no challenge.
    const LevelController* level = LevelController::Instance();
    const core::ChallengeData* challenge = level != nullptr ? level->CurrentChallengeData() : nullptr;
    return challenge != nullptr ? challenge->id : std::string();
}

void ChallengesGameOverPanel::showGotoCampaignWhenStuck() {
    // The way to the campaign is the last resort, so both other buttons must have been set before
    // this is called.
    setShown(gotoCampaignButton, !isShown(watchAdButton) && !isShown(playButton));
}

void ChallengesGameOverPanel::ShowUIOnFocus() {
    if (UIGameOverScreen* owner = hub()) {
        owner->ChallengesIndicatorActivation(true);
    }
    if (UIButtonWithPreloader* ad = watchAdButton.get()) {
        ad->Init();
    }
    const LevelController* level = LevelController::Instance();
    // HasMoreChallenges is asked first, so the current index is not looked up once all challenges
    // are done.
    const bool playable = level != nullptr && level->HasMoreChallenges() &&
                          level->IsChallengeUnlocked(level->CurrentChallengeIndex());
    // As in the arcade panel, the ad button is set before HandlePlayButton and the campaign
    // button, which both depend on it.
    setShown(watchAdButton, playable && lives() <= 0 && core::GCore::get().canWatchAdForLives());
    HandlePlayButton();
    showGotoCampaignWhenStuck();
    HandleInformation();
}

void ChallengesGameOverPanel::HandlePlayButton() {
    const LevelController* level = LevelController::Instance();
    const bool shown = level != nullptr && level->HasMoreChallenges() &&
                       level->IsChallengeUnlocked(level->CurrentChallengeIndex()) && lives() > 0;
    setShown(playButton, shown);
    // Has to run between setting the play button and choosing the selection, since the choice
    // below reads whether the campaign button is shown.
    showGotoCampaignWhenStuck();
    if (shown) {
        return;
    }
    if (isShown(watchAdButton)) {
        select(buttonObject(watchAdButton));
    } else if (isShown(gotoCampaignButton)) {
        select(gotoCampaignButton.get());
    } else {
        selectCurrentTab();
    }
}

void ChallengesGameOverPanel::HandleInformation() {
    const LevelController* level = LevelController::Instance();
    // The first challenge, index 0, stands for the whole mode: while it is locked only the orbs it
    // requires are shown.
    if (level == nullptr || !level->IsChallengeUnlocked(0)) {
        showText(titleText, false);
        showText(descriptionText, true,
                 formatTerm(ScriptLocalization::unlock_at(),
                            level != nullptr ? level->GetChallengeRequiredOrbs(0) : 0));
        return;
    }
    // All challenges done: the completed title stands alone, and the code below can count on a
    // current index.
    if (!level->HasMoreChallenges()) {
        showText(titleText, true, StringUtils::Localize(ScriptLocalization::challenge_completed_title()));
        showText(descriptionText, false);
        return;
    }
    const core::ChallengeData* challenge = level->CurrentChallengeData();
    if (challenge == nullptr) {
        showText(titleText, false);
        showText(descriptionText, false);
        return;
    }
    // The number of the challenge goes into its translated name. The title shows for a locked
    // challenge too; only the description changes, from the reward to the orbs still required.
    showText(titleText, true, formatTerm(challenge->displayNameCode, challenge->NumericId()));
    if (level->IsChallengeUnlocked(level->CurrentChallengeIndex())) {
        showText(descriptionText, true, StringUtils::FormatChallengeRewardDescription(*challenge));
    } else {
        showText(descriptionText, true,
                 formatTerm(ScriptLocalization::unlock_at(),
                            level->GetChallengeRequiredOrbs(level->CurrentChallengeIndex())));
    }
}

engine::GameObject* ChallengesGameOverPanel::DefaultSelection() {
    // Same search as in the arcade panel, with the campaign button in the leaderboard's place.
    if (isShown(defaultSelection)) {
        return defaultSelection.get();
    }
    if (isShown(watchAdButton)) {
        return buttonObject(watchAdButton);
    }
    if (isShown(gotoCampaignButton)) {
        return gotoCampaignButton.get();
    }
    selectCurrentTab();
    const UIScreenManagerBase* manager = UIScreenManagerBase::Instance();
    return manager != nullptr ? manager->SelectedObject() : nullptr;
}

}  // namespace game
