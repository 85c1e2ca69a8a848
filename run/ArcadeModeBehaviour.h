#pragma once
// ArcadeModeBehaviour: the arcade's rules. Every dash scores 1 (the opening dash takes the score from -1 to
// 0), a chained dash sends a chain-dash pick-up worth 3 more, score power-ups are worth 3, 6, ... 99, and a
// shuffled cycle of power-up kinds decides what the next arcade power-up is. The lives shown by the arcade
// screens are kept here; a changed value fires OnPlayerLivesUpdated.

#include "core/ChallengeData.h"
#include "engine/Template.h"
#include "run/GameState.h"

#include <memory>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

class DashPositionBase;
class SegmentBase;

class ArcadeModeBehaviour {
public:
    static constexpr int DASH_SCORE_VALUE = 1;
    static constexpr int CHAIN_DASH_SCORE_VALUE = 3;
    static constexpr int COLLECTABLE_SCORE_VALUE_INCREASE = 3;
    static constexpr int MAX_COLLECTABLE_SCORE_VALUE = 99;
    using TemplatePtr = std::shared_ptr<const engine::Template>;

    /* CONTENT */
    TemplatePtr arcadeScoreCollectableSegmentTemplate;
    TemplatePtr collectableScoreChainDashTemplate;
    std::vector<core::CollectableType> collectableTypes{
        core::CollectableType::MegaJump, core::CollectableType::Shield, core::CollectableType::ArcadeScore,
        core::CollectableType::ArcadeExtraLife};

    /* READERS */
    [[nodiscard]] int ArcadeScore() const { return arcadeScore; }
    [[nodiscard]] int CurrentScoreCollectableValue() const { return currentScoreCollectableValue; }
    [[nodiscard]] bool HasCollectedLifeInCurrentSession() const { return hasCollectedLifeInCurrentSession; }
    [[nodiscard]] int CurrentLives() const { return currentLives; }
    // Fires OnPlayerLivesUpdated when the value changes.
    void setCurrentLives(int lives);
    int PowerUpsCount = 0;
    int CollectedPowerUpsCount = 0;

    /* RULES */
    void OnGameStateUpdated(GameState newState);
    void OnPlayerDashStarted(DashPositionBase* target);
    void OnPlayerChainDashStarted(DashPositionBase* target);
    void CollectArcadeScoreChainDash();
    void CollectArcadeScore(int amount);
    void IncreaseCurrentScoreCollectableValue();
    void CollectShield();
    void CollectMegaJump();
    void CollectArcadeExtraLife();
    [[nodiscard]] core::CollectableType GetNextCollectableType();
    [[nodiscard]] TemplatePtr GetCollectableTemplate(const SegmentBase& currentSegment) const;

    static void registerType(engine::TypeRegistry& types);

private:
    void showScore() const;

    int arcadeScore = -1;
    int currentScoreCollectableValue = 3;
    int currentCollectableTypeIndex = -1;
    int currentLives = -1;
    bool hasCollectedLifeInCurrentSession = false;
};

}  // namespace game
