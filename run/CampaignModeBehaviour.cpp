/*
 * Tracks orbs, multiplier and power-up progress in campaign play and decides which collectable
 * goes with a segment. Completed special segments advance two counters, and GetCollectableTemplate
 * compares them with the current zone's tables. Handing out a power-up or multiplier restarts its
 * counter, so asking for a template changes state and should happen once per placement. The
 * Collect methods apply the effects and raise the levels that select later table entries.
 */
#include "run/CampaignModeBehaviour.h"

#include "core/GCore.h"
#include "engine/TypeRegistry.h"
#include "level/Difficulty.h"
#include "level/LevelController.h"
#include "level/LevelTester.h"
#include "level/SegmentBase.h"
#include "run/AudioManager.h"
#include "run/EventsController.h"
#include "run/Extensions.h"
#include "run/GameController.h"
#include "run/GoalTimelineController.h"
#include "run/Player.h"
#include "run/PlayerShield.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

#include <algorithm>

namespace game {

namespace {

// Null without a screen manager, and the screen pointer itself may be null, so callers test the
// result.
UIGameplayScreen* hud() {
    UIScreenManager* manager = UIScreenManager::Instance();
    return manager != nullptr ? manager->Screens.GameplayScreen : nullptr;
}

bool megaJumpRunning() {
    const GameController* controller = GameController::Instance();
    return controller != nullptr && controller->IsMegaJumpRunning();
}

const Difficulty& currentZone() {
    // Static so that a reference can be returned even when there is no level controller.
    static const Difficulty none{};
    const LevelController* level = LevelController::Instance();
    return level != nullptr ? level->CurrentDifficulty() : none;
}

// Signed, so table sizes compare directly with the int levels.
int length(const std::vector<int>& table) {
    return static_cast<int>(table.size());
}

}  // namespace

// The pointer refers into multiplierIcons, so it holds only while that vector is unchanged. A
// level without an icon gives null.
const std::string* CampaignModeBehaviour::MultiplierIcon() const {
    const int level = MultiplierLevel();
    if (level < 0 || level >= static_cast<int>(multiplierIcons.size())) {
        return nullptr;
    }
    return &multiplierIcons[static_cast<std::size_t>(level)];
}

void CampaignModeBehaviour::Init() {
    core::GCore& gcore = core::GCore::get();
    // Without an initialized core the orb total keeps its current value.
    if (gcore.isCoreInitialized()) {
        totalOrbsCount = gcore.getOrbs();
        multiplierLevelIncrease = 1;
    }
    // A coin toss decides which kind of power-up comes first in a zone that offers both.
    isPreviousPowerUpShield = Extensions::GetBoolRandomValue();
}

void CampaignModeBehaviour::OnGameStateUpdated(GameState newState) {
    switch (newState) {
        case GameState::Initialization:
            // Clears the session counts and multiplier for a new run. The orb total is left alone
            // because it carries over between runs.
            currentMultiplierLevel = 0;
            currentSessionOrbsCountWithoutMultiplier = 0;
            currentSessionOrbsCountWithMultiplier = 0;
            break;
        case GameState::Gameplay:
            // Looked up when gameplay begins and cleared on collection, so one run offers at most
            // one artefact per lookup.
            nextArtefact = core::GCore::get().isCoreInitialized()
                               ? core::GCore::get().getArtifactsManager().getNextArtifact()
                               : std::nullopt;
            break;
        case GameState::GameOver:
            // Only progress towards the next rewards is dropped here. The multiplier level and
            // session orb counts survive until Initialization, so they can still be read after the
            // run ends.
            currentSpecialsCountForMultiplierIncrease = 0;
            currentPowerUpLevel = 0;
            currentSpecialsCountForPowerUp = 0;
            isPreviousPowerUpShield = Extensions::GetBoolRandomValue();
            break;
        case GameState::AutoScrolling:
            break;
    }
}

bool CampaignModeBehaviour::tryCompleteOneGoal() {
    GoalTimelineController* goals = GoalTimelineController::Instance();
    if (goals == nullptr) {
        return false;
    }
    // The || stops at the first success, so one orb completes at most one goal. RewardOrbs, in
    // contrast, tries all three kinds.
    return goals->TryCompleteCurrentGoal(GoalType::Ship) ||
           goals->TryCompleteCurrentGoal(GoalType::Challenge) ||
           goals->TryCompleteCurrentGoal(GoalType::Arcade);
}

void CampaignModeBehaviour::showTotal(bool animated) const {
    if (UIGameplayScreen* screen = hud()) {
        screen->UpdateOrbsCountLabel(totalOrbsCount, animated);
    }
}

void CampaignModeBehaviour::CollectOrb() {
    currentSessionOrbsCountWithoutMultiplier += ORB_VALUE;
    // Each orb is worth the level plus one: at level 2 it adds 3 to the session count and the
    // total, while the count without multiplier grows by ORB_VALUE.
    const int gain = MultiplierLevel() + 1;
    currentSessionOrbsCountWithMultiplier += gain;
    totalOrbsCount += gain;
    if (tryCompleteOneGoal()) {
        if (LevelController* level = LevelController::Instance()) {
            level->EnqueueGoalMessageSegment();
        }
    }
    showTotal(true);
    EventsController::TriggerOnOrbsCollected(totalOrbsCount);
}

void CampaignModeBehaviour::CollectMultiplier() {
    ++currentMultiplierLevel;
    AudioManager::Get().OnPlayerMultiplier();
    if (UIGameplayScreen* screen = hud()) {
        // Shows the level plus one, the same figure CollectOrb adds per orb. It is read after the
        // increment so the label shows the new value.
        screen->UpdateMultiplierLabel(MultiplierLevel() + 1, true);
    }
}

void CampaignModeBehaviour::CollectShield() {
    // The level rises on pickup, not when the template is handed out, so a missed power-up keeps
    // the same table entry for the next one.
    ++currentPowerUpLevel;
    if (Player* player = Player::Instance()) {
        if (PlayerShield* shield = player->Shield()) {
            shield->ActivateShield();
        }
    }
}

void CampaignModeBehaviour::CollectMegaJump() {
    ++currentPowerUpLevel;
    if (GameController* controller = GameController::Instance()) {
        controller->TriggerMegaJump();
    }
}

void CampaignModeBehaviour::CollectMi() {
    if (GameController* controller = GameController::Instance()) {
        controller->OnMi();
    }
}

void CampaignModeBehaviour::markNextArtefactCollected() {
    if (nextArtefact && core::GCore::get().isCoreInitialized()) {
        core::GCore::get().getArtifactsManager().setArtifactFound(*nextArtefact);
    }
    // Clearing it lets later special segments offer other collectables, even if the core was not
    // ready to record the find.
    nextArtefact.reset();
    AudioManager::Get().OnPlayerShieldOn();
}

// Takes the new total, not the amount to add. An unchanged total does nothing, so goals and
// screens are not touched.
void CampaignModeBehaviour::RewardOrbs(int totalOrbs) {
    if (totalOrbs == totalOrbsCount) {
        return;
    }
    const int oldTotal = totalOrbsCount;
    totalOrbsCount = totalOrbs;
    showTotal(true);
    if (GoalTimelineController* goals = GoalTimelineController::Instance()) {
        // These run before the zone check, which then looks at whichever goal is current after
        // them.
        goals->TryCompleteCurrentGoal(GoalType::Ship);
        goals->TryCompleteCurrentGoal(GoalType::Challenge);
        goals->TryCompleteCurrentGoal(GoalType::Arcade);
        GoalTimeline& timeline = goals->getGoalTimeline();
        if (timeline.HasMoreGoals() && timeline.CurrentGoalType() == GoalType::Zone) {
            const int required = timeline.CurrentGoalRequiredOrbs();
            // True only for the reward that crosses the threshold. With 100 required, going from
            // 90 to 120 sets up the difficulty again, but 120 to 150 does not.
            if (oldTotal < required && totalOrbsCount >= required) {
                if (LevelController* level = LevelController::Instance()) {
                    level->InitializeDifficulty(false);
                }
            }
        }
    }
    if (UIScreenManager* manager = UIScreenManager::Instance()) {
        UIGameOverScreen* gameOver = manager->Screens.GameOverScreen;
        if (gameOver != nullptr && manager->IsScreenOnTop(gameOver)) {
            gameOver->GameModesPanelActivation();
        }
    }
}

void CampaignModeBehaviour::OnSegmentCompleted(const SegmentBase& completed) {
    if (!completed.hasGroupType(SegmentGroupType::Special)) {
        return;
    }
    const Difficulty& zone = currentZone();
    if (zone.HasMultiplier) {
        // Past the last table entry no further multiplier is due, so the counter is held at 0.
        if (MultiplierLevel() >= length(zone.SpecialSegmentsPerMultiplier)) {
            currentSpecialsCountForMultiplierIncrease = 0;
        } else if (!megaJumpRunning()) {
            // Segments passed during a mega jump are not counted one by one;
            // OnPlayerMegaJumpStarted adds a single one for the jump.
            ++currentSpecialsCountForMultiplierIncrease;
        }
    }
    if (!zone.HasShield && !zone.HasMegaJump) {
        return;
    }
    const Player* player = Player::Instance();
    const bool shieldActive =
        player != nullptr && player->Shield() != nullptr && player->Shield()->IsActive();
    // Progress starts over while a shield or mega jump is in effect, so the next power-up is
    // counted from after it ends.
    if (shieldActive || megaJumpRunning()) {
        currentSpecialsCountForPowerUp = 0;
    } else {
        ++currentSpecialsCountForPowerUp;
    }
}

void CampaignModeBehaviour::OnPlayerMegaJumpStarted() {
    if (MultiplierLevel() < length(currentZone().SpecialSegmentsPerMultiplier)) {
        ++currentSpecialsCountForMultiplierIncrease;
    }
}

bool CampaignModeBehaviour::isPowerUpReady(const Difficulty& zone) {
    const int levels = length(zone.SpecialSegmentsPerPowerUp);
    // Past the end of the table the last entry repeats: with 3 entries, level 3 goes back to 2.
    // This also fits a level earned in a zone with a longer table. The max keeps an empty table
    // from giving -1.
    if (currentPowerUpLevel >= levels) {
        currentPowerUpLevel = std::max(levels - 1, 0);
    }
    if (!zone.HasShield && !zone.HasMegaJump) {
        return false;
    }
    if (levels == 0) {
        return false;  // a zone offering power-ups with no table: nothing to count against
    }
    // The + 1 counts the segment being asked about. An entry of 3 is met once 2 special segments
    // are counted.
    return currentSpecialsCountForPowerUp + 1 >=
           zone.SpecialSegmentsPerPowerUp[static_cast<std::size_t>(currentPowerUpLevel)];
}

CampaignModeBehaviour::TemplatePtr CampaignModeBehaviour::powerUpTemplate(const Difficulty& zone) {
    const LevelController* level = LevelController::Instance();
    bool megaJumpAllowed = false;
    if (level != nullptr && level->IsEndlessDifficulty()) {
        megaJumpAllowed = true;
    } else if (zone.OrbsCountToAdvance > 0) {
        // Outside endless play a mega jump needs enough orbs still to collect. With 500 to advance
        // and a minimum of 100, a total of 350 leaves 150 and allows it; 450 leaves 50 and does
        // not.
        megaJumpAllowed = zone.MinimumOrbsLeftForMegaJump < zone.OrbsCountToAdvance - totalOrbsCount;
    }
    if (zone.HasShield && zone.HasMegaJump) {
        // From -1 the next counted special segment brings the counter to 0, so the segment
        // carrying the reward is not credited towards the next one.
        currentSpecialsCountForPowerUp = -1;
        // The two kinds alternate. If it is the mega jump's turn but it isn't allowed, a shield
        // comes again and the flag stays true, so the mega jump remains next.
        if (isPreviousPowerUpShield && megaJumpAllowed) {
            isPreviousPowerUpShield = false;
            return megaJumpCollectableSegmentTemplate;
        }
        isPreviousPowerUpShield = true;
        return shieldCollectableSegmentTemplate;
    }
    if (zone.HasMegaJump) {
        // Returns before the counter restarts, so the power-up stays due and is tried again at the
        // next special segment.
        if (!megaJumpAllowed) {
            return nullptr;
        }
        currentSpecialsCountForPowerUp = -1;
        isPreviousPowerUpShield = false;
        return megaJumpCollectableSegmentTemplate;
    }
    currentSpecialsCountForPowerUp = -1;
    isPreviousPowerUpShield = true;
    return shieldCollectableSegmentTemplate;
}

bool CampaignModeBehaviour::isMultiplierReady(const Difficulty& zone) const {
    const int levels = length(zone.SpecialSegmentsPerMultiplier);
    // The level must be tested before it indexes the table below; this also covers an empty table.
    if (MultiplierLevel() >= levels || !zone.HasMultiplier) {
        return false;
    }
    return currentSpecialsCountForMultiplierIncrease + 1 >=
           zone.SpecialSegmentsPerMultiplier[static_cast<std::size_t>(MultiplierLevel())];
}

CampaignModeBehaviour::TemplatePtr CampaignModeBehaviour::multiplierTemplate(const Difficulty& zone) {
    if (!zone.HasMultiplier) {
        return nullptr;
    }
    // Restarts at -1 for the same reason as the power-up counter.
    currentSpecialsCountForMultiplierIncrease = -1;
    return multiplierCollectableSegmentTemplate;
}

// Picks by segment kind: slow and fast segments give orbs, special ones give at most one reward,
// and other kinds give null.
CampaignModeBehaviour::TemplatePtr CampaignModeBehaviour::GetCollectableTemplate(const SegmentBase& segment) {
    auto orbTemplate = [this, &segment]() -> TemplatePtr {
        const int index = segment.DifficultyIndex;
        // A difficulty index with no matching template means no orbs for this segment.
        if (index < 0 || index >= static_cast<int>(orbCollectableSegmentTemplates.size())) {
            return nullptr;
        }
        return orbCollectableSegmentTemplates[static_cast<std::size_t>(index)];
    };
    TemplatePtr result;
    if (segment.hasGroupType(SegmentGroupType::Slow) || segment.hasGroupType(SegmentGroupType::Fast)) {
        result = orbTemplate();
    } else if (segment.hasGroupType(SegmentGroupType::Special)) {
        const Difficulty& zone = currentZone();
        // The order sets priority: artefact, then mi, power-up and multiplier. A reward that loses
        // out keeps its counter and stays due. A due power-up that yields null still blocks the
        // multiplier for this segment.
        if (nextArtefact) {
            result = artefactCollectableSegmentTemplate;
        } else if (core::GCore::get().isCoreInitialized() && core::GCore::get().mustEnterSpecial()) {
            result = miCollectableSegmentTemplate;
        } else if (isPowerUpReady(zone)) {
            result = powerUpTemplate(zone);
        } else if (isMultiplierReady(zone)) {
            result = multiplierTemplate(zone);
        }
    }
    // With a level tester present, this replaces whatever was chosen above, even with null. Any
    // counter restarted by that choice stays restarted.
    if (LevelTester::Instance() != nullptr && segment.EnableCollectablesAfterSegment) {
        result = orbTemplate();
    }
    return result;
}

void CampaignModeBehaviour::registerType(engine::TypeRegistry& types) {
    // Only the templates and icons are registered; the counters and levels of a run are not.
    types.record<CampaignModeBehaviour>("CampaignModeBehaviour")
        .field("orbCollectableSegmentTemplates", &CampaignModeBehaviour::orbCollectableSegmentTemplates)
        .field("multiplierCollectableSegmentTemplate",
               &CampaignModeBehaviour::multiplierCollectableSegmentTemplate)
        .field("megaJumpCollectableSegmentTemplate",
               &CampaignModeBehaviour::megaJumpCollectableSegmentTemplate)
        .field("shieldCollectableSegmentTemplate", &CampaignModeBehaviour::shieldCollectableSegmentTemplate)
        .field("miCollectableSegmentTemplate", &CampaignModeBehaviour::miCollectableSegmentTemplate)
        .field("artefactCollectableSegmentTemplate",
               &CampaignModeBehaviour::artefactCollectableSegmentTemplate)
        .field("multiplierIcons", &CampaignModeBehaviour::multiplierIcons);
}

}  // namespace game
