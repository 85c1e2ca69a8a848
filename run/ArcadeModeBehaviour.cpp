/*
 * Holds the state of an arcade session: score, lives and the order in which collectable kinds are
 * handed out. The Initialization game state resets the session, dashes and collected items then
 * change it, and score gains are sent to the gameplay screen's label. GetNextCollectableType walks
 * a list shuffled once per reset, while shield and mega jump pickups are passed on to the player
 * and the game controller.
 */
#include "run/ArcadeModeBehaviour.h"

#include "core/GCore.h"
#include "engine/TypeRegistry.h"
#include "level/LevelController.h"
#include "level/PoolManager.h"
#include "level/SegmentBase.h"
#include "run/EventsController.h"
#include "run/Extensions.h"
#include "run/GameController.h"
#include "run/Player.h"
#include "run/PlayerShield.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenManager.h"

#include <algorithm>

namespace game {

using core::CollectableType;

void ArcadeModeBehaviour::setCurrentLives(int lives) {
    // Setting the same number again raises no event, so listeners hear of real changes.
    if (lives == currentLives) {
        return;
    }
    currentLives = lives;
    EventsController::TriggerOnPlayerLivesUpdated(lives);
}

void ArcadeModeBehaviour::OnGameStateUpdated(GameState newState) {
    if (newState != GameState::Initialization) {
        return;
    }
    // Starting from -1, a first gain of 1 brings the score to 0.
    arcadeScore = -1;
    currentScoreCollectableValue = 3;
    PowerUpsCount = 0;
    CollectedPowerUpsCount = 0;
    // The next pick advances before it reads, so -1 makes it start at index 0 of the newly
    // shuffled list.
    currentCollectableTypeIndex = -1;
    Extensions::Shuffle(collectableTypes);
    hasCollectedLifeInCurrentSession = false;
}

void ArcadeModeBehaviour::showScore() const {
    UIScreenManager* manager = UIScreenManager::Instance();
    if (manager != nullptr && manager->Screens.GameplayScreen != nullptr) {
        manager->Screens.GameplayScreen->UpdateArcadeScoreLabel(arcadeScore, true);
    }
}

void ArcadeModeBehaviour::OnPlayerDashStarted(DashPositionBase*) {
    arcadeScore += DASH_SCORE_VALUE;
    showScore();
}

void ArcadeModeBehaviour::OnPlayerChainDashStarted(DashPositionBase*) {
    // No score is added at this point; the spawned collectable's points are added by
    // CollectArcadeScoreChainDash.
    if (collectableScoreChainDashTemplate) {
        PoolManager::Spawn(*collectableScoreChainDashTemplate);
    }
}

void ArcadeModeBehaviour::CollectArcadeScoreChainDash() {
    arcadeScore += CHAIN_DASH_SCORE_VALUE;
    showScore();
}

void ArcadeModeBehaviour::CollectArcadeScore(int amount) {
    arcadeScore += amount;
    showScore();
}

void ArcadeModeBehaviour::IncreaseCurrentScoreCollectableValue() {
    // The value grows by a fixed step and stays at the maximum once it gets there.
    currentScoreCollectableValue = std::min(currentScoreCollectableValue + COLLECTABLE_SCORE_VALUE_INCREASE,
                                            MAX_COLLECTABLE_SCORE_VALUE);
}

void ArcadeModeBehaviour::CollectShield() {
    if (Player* player = Player::Instance()) {
        if (PlayerShield* shield = player->Shield()) {
            shield->ActivateShield();
        }
    }
}

void ArcadeModeBehaviour::CollectMegaJump() {
    if (GameController* controller = GameController::Instance()) {
        controller->TriggerMegaJump();
    }
}

void ArcadeModeBehaviour::CollectArcadeExtraLife() {
    // Keeps GetNextCollectableType from offering another extra life until the next Initialization.
    hasCollectedLifeInCurrentSession = true;
    setCurrentLives(currentLives + 1);
    if (core::GCore::get().isCoreInitialized()) {
        core::GCore::get().onFoundLife();
    }
}

CollectableType ArcadeModeBehaviour::GetNextCollectableType() {
    const int count = static_cast<int>(collectableTypes.size());
    const LevelController* level = LevelController::Instance();
    // Without a level controller the extra life counts as locked.
    const bool lifeUnlocked = level != nullptr && level->ArcadeZone().HasUnlockedExtraLifeCollectable();
    const Player* player = Player::Instance();
    const bool shieldActive =
        player != nullptr && player->Shield() != nullptr && player->Shield()->IsActive();
    // MegaJump and ArcadeScore are never passed over, so one pass always finds a kind.
    for (int tried = 0; tried < count; ++tried) {
        // The index persists between calls and wraps at the end, so kinds come round in shuffled
        // order and a skipped kind waits for the next round. Take Shield, MegaJump,
        // ArcadeExtraLife with the index at -1 and a shield active: index 0 is passed over and
        // MegaJump at 1 is returned. The next call looks at 2, and if the life is locked it wraps
        // to 0.
        currentCollectableTypeIndex = (currentCollectableTypeIndex + 1) % count;
        const CollectableType type = collectableTypes[static_cast<std::size_t>(currentCollectableTypeIndex)];
        if (type == CollectableType::ArcadeExtraLife && (!lifeUnlocked || hasCollectedLifeInCurrentSession)) {
            continue;
        }
        if (type == CollectableType::Shield && shieldActive) {
            continue;
        }
        return type;
    }
    // Reached when the list is empty, where the loop and its modulo by count do not run, or when
    // all its entries were passed over.
    return CollectableType::ArcadeScore;
}

ArcadeModeBehaviour::TemplatePtr ArcadeModeBehaviour::GetCollectableTemplate(
    const SegmentBase& segment) const {
    // Either risk group is enough to get the score collectable; other segments get null, meaning
    // no template.
    if (segment.hasGroupType(SegmentGroupType::ArcadeRisk) ||
        segment.hasGroupType(SegmentGroupType::ArcadeComplexRisk)) {
        return arcadeScoreCollectableSegmentTemplate;
    }
    return nullptr;
}

void ArcadeModeBehaviour::registerType(engine::TypeRegistry& types) {
    types.record<ArcadeModeBehaviour>("ArcadeModeBehaviour")
        .field("arcadeScoreCollectableSegmentTemplate",
               &ArcadeModeBehaviour::arcadeScoreCollectableSegmentTemplate)
        .field("collectableScoreChainDashTemplate", &ArcadeModeBehaviour::collectableScoreChainDashTemplate)
        .field("collectableTypes", &ArcadeModeBehaviour::collectableTypes);
}

}  // namespace game
