#pragma once
// Player: the player's ship. It owns where the ship is going (the dash position it heads to and the one it
// passed), its velocities (from its motion tuning, scaled by its tier), the current state of its state
// machine, its colliders and what happens when they touch something (death, shield hits, sparks), its
// dissolving and revival, and the link line to the dash probe. Each frame it moves by its current velocity
// and runs the current state and the look-ahead hooks of its two dash positions; after the frame's updates
// it draws the link line and checks the way it travelled for contacts the physics step could miss.
//
// Frame order: updates (ship, states) -> routines (dash, revive, scale, fade) -> after-update steps in
// the order ship, probe, trail, camera (see GameTypes.cpp).

#include "core/SpacecraftData.h"
#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/Contact.h"
#include "engine/LayerMask.h"
#include "engine/ObjectRef.h"
#include "engine/Template.h"
#include "run/DashPositionBase.h"
#include "run/GameState.h"
#include "run/IPlayerState.h"
#include "run/InterpolationCurve.h"
#include "run/SpacecraftVelocityData.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
class LineRenderer;
class TypeRegistry;
}  // namespace engine

namespace game {

class CollectableBase;
class GameController;
class PlayerShield;
class PlayerMegaJumpHat;
class PlayerDashProbe;
class DashPositionIndicatorCollectable;
class ReactionAnimator;
class SimulateParticleSystemRewind;

class Player : public engine::Component {
public:
    static constexpr float SPEED_EASE_CURVE_PEAK_X = 0.5f;
    static constexpr float PLAYER_SCALE_DURATION = 0.5f;
    static constexpr float REWIND_SPEED_MODIFIER = 3.0f;
    // The ship has reached a height within this below it.
    static constexpr float ARRIVAL_TOLERANCE = 0.01f;
    // The continuous collision check looks this far behind and ahead of the way travelled.
    static constexpr float CONTINUOUS_CHECK_MARGIN = 0.1f;
    static constexpr float LINK_FADE_SECONDS = 2.0f;
    static constexpr float MARKER_FADE_ON_DEATH_SECONDS = 2.0f;
    static constexpr int CONTINUOUS_HITS = 4;

    static Player* Instance() { return instance_; }
    static void registerType(engine::TypeRegistry& types);
    // The run's game state; a ship flown without a run controller (tools, tests of the ship) plays.
    [[nodiscard]] static GameState gameState();

    /* TUNING (template) */
    SpacecraftVelocityData velocityData;
    float maxSparkInterval = 0.15f;
    float maxSparkVibrationInterval = 0.5f;
    float energyMagnetDistance = 1.0f;
    // The physics layers of obstacles and pick-ups (obstacles and pick-ups are placed on these).
    static constexpr int OBSTACLES_LAYER = 9;
    static constexpr int COLLECTABLES_LAYER = 10;
    int obstaclesLayer = OBSTACLES_LAYER;
    int collectablesLayer = COLLECTABLES_LAYER;
    engine::ComponentRef<engine::Collider> hullCollider;
    engine::ComponentRef<engine::Collider> sparkCollider;
    engine::ComponentRef<engine::Collider> leanCollider;
    engine::ComponentRef<engine::Collider> collectableCollider;
    engine::ComponentRef<engine::LineRenderer> dashPositionLinkingLineRenderer;
    engine::ObjectRef playerGfx;
    engine::ObjectRef playerCoreGfx;
    // Under playerGfx: the part that stretches along the dash.
    engine::ObjectRef stretchGfx;
    // The probe's template (a resource path); none makes a bare probe.
    std::string nextDashPositionIndicatorTemplate;
    // The death explosion and the dissolve effect (templates with a SimulateParticleSystemRewind; none:
    // the ship only shrinks away and grows back).
    std::shared_ptr<const engine::Template> playerExplosionParticleTemplate;
    std::shared_ptr<const engine::Template> playerDecompositionParticleTemplate;
    // The burst played at the core when an orb is absorbed (a template with a particle system).
    std::shared_ptr<const engine::Template> collectedCurrencyParticleSystemTemplate;

    /* MOTION */
    [[nodiscard]] glm::vec2 IdleVelocity() const { return idleVelocity_; }
    [[nodiscard]] glm::vec2 AutoScrollingVelocity() const { return autoScrollingVelocity_; }
    [[nodiscard]] glm::vec2 CurrentDashVelocity() const {
        return currentDashVelocity_ * DashVelocityMultiplier;
    }
    [[nodiscard]] const InterpolationCurve* SpeedEaseCurve() const {
        return speedEaseCurve_ ? &*speedEaseCurve_ : nullptr;
    }
    [[nodiscard]] const InterpolationCurve* SpeedEaseCurveLongDistance() const {
        return speedEaseCurveLongDistance_ ? &*speedEaseCurveLongDistance_ : nullptr;
    }
    void UpdateToTier(const core::TierData& tier);
    [[nodiscard]] const core::TierData& tier() const { return tier_; }
    // The expected mean vertical dash speed over [start, end] of the dash curve (segments time their
    // obstacles with it).
    [[nodiscard]] float GetDashSpeed(float startCurveTime, float endCurveTime, bool useModifiedVelocity,
                                     int additionalChainDashIteration) const;
    void ResetDashVelocity() { currentDashVelocity_ = dashVelocity_; }
    void IncreaseDashVelocity();

    glm::vec3 CurrentVelocity{0.0f};
    glm::vec3 LastDashStartPosition{0.0f};
    [[nodiscard]] bool IsDashing() const { return isDashing_; }
    void setIsDashing(bool dashing) { isDashing_ = dashing; }
    bool AreCollisionsDisabled = false;
    bool IsDashVelocityIncreaseDisabled = false;
    bool IsGravityDisabled = false;
    float DashVelocityMultiplier = 1.0f;
    static inline bool CanDie = true;

    /* DASH TARGETS AND STATE */
    // Makes position the target, its x forced to the ship's (z to 0); a different one moves the current
    // target to PreviousDashPosition (unless both share a y) and fires OnPlayerDashPositionPassed.
    void setCurrentDashPosition(DashPositionPtr position);
    [[nodiscard]] const DashPositionPtr& CurrentDashPosition() const { return current_; }
    DashPositionPtr PreviousDashPosition;
    std::shared_ptr<IPlayerState> CurrentState;
    // A dash to the current target (the state controller's dashing state).
    void Dash(bool chained = false);

    /* REACTIONS */
    // The dash's visual intensity (0..1) and how far it has gone; the ship's visual stretches with it.
    void UpdateShipStretchAmount(float normalizedAmount, float normalizedDistance);
    [[nodiscard]] float stretchAmount() const { return stretchAmount_; }
    void StartShaking();
    void StopShaking();
    [[nodiscard]] bool isShaking() const { return shaking_; }
    // The sibling reaction animator (may be none) and the burst effects made at creation.
    [[nodiscard]] ReactionAnimator* reactions();
    SimulateParticleSystemRewind* explosionParticle();
    SimulateParticleSystemRewind* decompositionParticle();
    [[nodiscard]] static ScreenSide GetCollisionSide(glm::vec3 collisionPosition, float shipX) {
        return collisionPosition.x > shipX ? ScreenSide::Right : ScreenSide::Left;
    }

    /* LIFE */
    void Die();
    void Decompose(bool isDuringGameplay, bool isAnimated);
    void Revive();
    void OnBecameObsolete();
    void OnBecameActive();
    // The shield bubble and the mega-jump hat: components on objects of their own under the ship (they
    // scale their own transforms).
    [[nodiscard]] PlayerShield* Shield() const;
    [[nodiscard]] PlayerMegaJumpHat* MegaJumpHat() const;
    // The orb-absorbed burst at the core (direction and distance are for the look; the burst plays at the
    // core).
    void PlayCollectedCurrencyParticle(glm::vec3 direction, float distance);
    // The pick-up rule: orbs are taken within the pick-up radius, everything else needs the spark ring.
    void CollectCollectable(const engine::Collider& pickUp);
    [[nodiscard]] PlayerDashProbe* GetPlayerDashProbe() const;
    // The dash-position markers shown now (they add and remove themselves as the pool spawns and takes
    // them back).
    [[nodiscard]] const std::vector<DashPositionIndicatorCollectable*>& DashPositionIndicatorCollectables()
        const {
        return dashPositionIndicators_;
    }
    void AddDashPositionIndicator(DashPositionIndicatorCollectable& marker);
    void RemoveDashPositionIndicator(DashPositionIndicatorCollectable& marker);
    [[nodiscard]] engine::GameObject& PlayerCoreGfx() const;
    void FadeDashPositionLink(float startAlpha, float targetAlpha);
    [[nodiscard]] float linkAlpha() const;
    [[nodiscard]] float visualScale() const;

    // Forgets the ship as Instance at once (a ship being replaced is gone for its readers before its
    // object is freed at the end of the frame).
    static void forgetInstance(const Player* ship) {
        if (instance_ == ship) {
            instance_ = nullptr;
        }
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void onTriggerEnter(const engine::Contact& contact) override;
    void onTriggerStay(const engine::Contact& contact) override;

private:
    void ApplyVelocityConfiguration();
    void OnGameStateUpdated(GameState previous, GameState next);
    void UpdateDashPositionLink();
    void CheckForContinuousCollisions();
    // An obstacle hit: the shield takes it, or the ship dies (moved to at first when given).
    void hitObstacle(std::optional<glm::vec2> at);
    // A spin ended: back to rest unless a dash runs (its end returns the spin).
    void OnSpinComplete();
    void playBurst(SimulateParticleSystemRewind* burst);
    // What a death and a decomposition during a run both end with: the probe (and with fadeMarkers the
    // dash-position markers) and the link fade, the reactions stop, the ship is dead, and the course's
    // clean-up and the game-over sequence start.
    void EndRun(GameController* controller, bool fadeMarkers);
    SimulateParticleSystemRewind* burstOf(engine::WeakComponent<SimulateParticleSystemRewind>& made,
                                          const std::shared_ptr<const engine::Template>& effect);
    void InstantiateSparkOnCollision(ScreenSide side);
    void setVisualScale(float scale);
    void setLinkAlpha(float alpha);
    engine::Routine ScalePlayerRoutine(float startScale, float targetScale, float duration);
    engine::Routine FadeLinkRoutine(float startAlpha, float targetAlpha);
    engine::Routine ReviveRoutine();
    engine::Routine DespawnLater(engine::WeakObject object, float seconds);
    [[nodiscard]] bool isObstacle(const engine::Collider& collider) const;
    [[nodiscard]] bool isCollectable(const engine::Collider& collider) const;
    [[nodiscard]] bool isOwn(const engine::Collider& collider) const;

    static inline Player* instance_ = nullptr;
    glm::vec2 idleVelocity_{0.0f, 0.6f};
    glm::vec2 autoScrollingVelocity_{0.0f, 2.0f};
    glm::vec2 dashVelocity_{0.0f, 30.0f};
    glm::vec2 dashVelocityChainIncrease_{0.0f, 2.0f};
    glm::vec2 currentDashVelocity_{0.0f, 30.0f};
    std::optional<InterpolationCurve> speedEaseCurve_;
    std::optional<InterpolationCurve> speedEaseCurveLongDistance_;
    core::TierData tier_;
    DashPositionPtr current_;
    engine::LayerMask obstaclesMask_{};
    engine::LayerMask collectablesMask_{};
    engine::LayerMask allCollisionsLayerMask_{};
    engine::WeakComponent<PlayerDashProbe> probe_;
    std::vector<DashPositionIndicatorCollectable*> dashPositionIndicators_;
    engine::WeakComponent<ReactionAnimator> reactionAnimator_;
    engine::WeakComponent<SimulateParticleSystemRewind> explosion_;
    engine::WeakComponent<SimulateParticleSystemRewind> decomposition_;
    glm::vec3 previousPlayerPosition_{0.0f};
    std::array<engine::RaycastHit, CONTINUOUS_HITS> continuousCollisionHits_{};
    engine::RoutineHandle fadeDashPositionLinkRoutine_;
    engine::RoutineHandle scalePlayerRoutine_;
    double nextSparkTime_ = 0.0;
    std::chrono::steady_clock::time_point nextSparkVibrationTime_{};
    float stretchAmount_ = 0.0f;
    bool shaking_ = false;
    bool isDashing_ = false;
    float linkAlpha_ = 0.0f;
};

}  // namespace game
