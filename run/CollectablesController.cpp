/*
 * Hands each collected kind and each bus event to the rule records, reading the game state and
 * mode from GameController at every call and caching neither. awake must run first, since it fills
 * the campaign and arcade records and publishes the instance. onEnable and onDisable then add and
 * remove the same set of handlers. Some kinds are routed by mode, while others go to one fixed
 * record whatever the mode is. The shield and mega jump counts are kept here and cleared when a
 * run enters Initialization.
 */
#include "run/CollectablesController.h"

#include "core/GCore.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentBase.h"
#include "run/AudioManager.h"
#include "run/EventsController.h"
#include "run/GameController.h"

namespace game {

void CollectablesController::awake() {
    instance_ = this;
    // Content is shared and const, so it is copied before any counter changes. A missing record
    // leaves the default-constructed one in use.
    if (campaignModeBehaviour) {
        campaign_ = *campaignModeBehaviour;
    }
    if (arcadeModeBehaviour) {
        arcade_ = *arcadeModeBehaviour;
    }
    // Must follow the copy, which would overwrite whatever Init sets up.
    campaign_.Init();
}

void CollectablesController::onDestroy() {
    // If another controller's awake has since taken the pointer, destroying this one must not
    // clear it.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void CollectablesController::onEnable() {
    EventsController::OnGameStateUpdated.add(this, &CollectablesController::onGameStateUpdated);
    EventsController::OnSegmentCompleted.add(this, &CollectablesController::onSegmentCompleted);
    EventsController::OnPlayerMegaJumpStarted.add(this, &CollectablesController::onPlayerMegaJumpStarted);
    EventsController::OnPlayerDashStarted.add(this, &CollectablesController::onPlayerDashStarted);
    EventsController::OnPlayerChainDashStarted.add(this, &CollectablesController::onPlayerChainDashStarted);
}

void CollectablesController::onDisable() {
    // Keep this list matched with onEnable: a handler left behind would still refer to this
    // component after it is disabled.
    EventsController::OnGameStateUpdated.remove(this, &CollectablesController::onGameStateUpdated);
    EventsController::OnSegmentCompleted.remove(this, &CollectablesController::onSegmentCompleted);
    EventsController::OnPlayerMegaJumpStarted.remove(this, &CollectablesController::onPlayerMegaJumpStarted);
    EventsController::OnPlayerDashStarted.remove(this, &CollectablesController::onPlayerDashStarted);
    EventsController::OnPlayerChainDashStarted.remove(this,
                                                      &CollectablesController::onPlayerChainDashStarted);
}

// With no GameController this is false, so gated pick-ups are ignored.
bool CollectablesController::inGameplay() {
    const GameController* controller = GameController::Instance();
    return controller != nullptr && controller->gameState() == GameState::Gameplay;
}

// Falls back to Campaign when there is no GameController, so events arriving then go to the
// campaign rules.
GameMode CollectablesController::mode() {
    const GameController* controller = GameController::Instance();
    return controller != nullptr ? controller->gameMode() : GameMode::Campaign;
}

void CollectablesController::fireShieldOnSound() {
    AudioManager::Get().OnPlayerShieldOn();
}

// Checks the state but not the mode: the campaign record gets orbs in every mode. The multiplier,
// CollectMi and artefact calls work the same way.
void CollectablesController::CollectOrb() {
    if (inGameplay()) {
        campaign_.CollectOrb();
    }
}

void CollectablesController::CollectMultiplier() {
    if (inGameplay()) {
        campaign_.CollectMultiplier();
    }
}

void CollectablesController::CollectShield() {
    if (!inGameplay()) {
        return;
    }
    if (mode() == GameMode::Campaign) {
        campaign_.CollectShield();
    } else if (mode() == GameMode::Arcade) {
        arcade_.CollectShield();
    }
    // Counted in every mode. In Challenge neither branch runs, yet the count still rises; mega
    // jumps follow the same pattern.
    ++shieldCountForSession_;
}

void CollectablesController::CollectMegaJump() {
    if (!inGameplay()) {
        return;
    }
    if (mode() == GameMode::Campaign) {
        campaign_.CollectMegaJump();
    } else if (mode() == GameMode::Arcade) {
        arcade_.CollectMegaJump();
    }
    ++megaJumpsCountForSession_;
}

// Goes to the arcade record without a mode check. The sound is played here by the router, which
// CollectShield does not do.
void CollectablesController::CollectArcadeExtraLife() {
    if (inGameplay()) {
        arcade_.CollectArcadeExtraLife();
        fireShieldOnSound();
    }
}

void CollectablesController::CollectMi() {
    if (inGameplay()) {
        campaign_.CollectMi();
    }
}

void CollectablesController::CollectChallengeFinish() {
    if (inGameplay()) {
        challenge_.CollectChallengeFinish();
        fireShieldOnSound();
    }
}

void CollectablesController::CollectArcadeScore(int collectedScore) {
    if (inGameplay()) {
        arcade_.CollectArcadeScore(collectedScore);
        fireShieldOnSound();
    }
}

void CollectablesController::CollectArtefact() {
    if (inGameplay()) {
        // The pick-up passes no id, so which artefact gets marked is left to the campaign rules.
        campaign_.markNextArtefactCollected();
    }
}

void CollectablesController::CollectArcadeScoreChainDash() {
    arcade_.CollectArcadeScoreChainDash();
    fireShieldOnSound();
}

std::shared_ptr<const engine::Template> CollectablesController::GetCollectableTemplate(
    const SegmentBase& segment) {
    switch (mode()) {
        case GameMode::Campaign:
            return campaign_.GetCollectableTemplate(segment);
        case GameMode::Arcade:
            return arcade_.GetCollectableTemplate(segment);
        case GameMode::Challenge:
            return nullptr;
    }
    // Reached only by a value outside the listed modes. With no default case, a compiler can warn
    // when a new mode is added.
    return nullptr;
}

void CollectablesController::onGameStateUpdated(GameState, GameState next) {
    if (mode() == GameMode::Campaign) {
        campaign_.OnGameStateUpdated(next);
    } else if (mode() == GameMode::Arcade) {
        arcade_.OnGameStateUpdated(next);
    }
    // The rules are told first, so during their handling of Initialization the counts still hold
    // the previous run's values. The reset itself does not depend on the mode.
    if (next == GameState::Initialization) {
        shieldCountForSession_ = 0;
        megaJumpsCountForSession_ = 0;
    }
}

void CollectablesController::onSegmentCompleted(SegmentBase* completed, SegmentBase*) {
    // The event can carry a null completed segment, which the rules could not take because they
    // receive a reference.
    if (mode() == GameMode::Campaign && completed != nullptr) {
        campaign_.OnSegmentCompleted(*completed);
    }
}

void CollectablesController::onPlayerMegaJumpStarted() {
    if (mode() == GameMode::Campaign) {
        campaign_.OnPlayerMegaJumpStarted();
    }
}

void CollectablesController::onPlayerDashStarted(DashPositionBase* target) {
    if (mode() == GameMode::Arcade) {
        arcade_.OnPlayerDashStarted(target);
    }
}

void CollectablesController::onPlayerChainDashStarted(DashPositionBase* target) {
    if (mode() == GameMode::Arcade) {
        arcade_.OnPlayerChainDashStarted(target);
    }
}

void CollectablesController::onApplicationPause(bool paused) {
    // Acts on going to the background, not on coming back, and only once the core is initialized.
    // The orb total is sent whatever the mode or game state.
    if (paused && core::GCore::get().isCoreInitialized()) {
        core::GCore::get().onGamePaused(campaign_.CurrentSessionOrbsCountWithMultiplier());
    }
}

void CollectablesController::registerType(engine::TypeRegistry& types) {
    types.component<CollectablesController>("CollectablesController")
        .field("campaignModeBehaviour", &CollectablesController::campaignModeBehaviour)
        .field("arcadeModeBehaviour", &CollectablesController::arcadeModeBehaviour)
        .field("challengeModeBehaviour", &CollectablesController::challengeModeBehaviour);
}

}  // namespace game
