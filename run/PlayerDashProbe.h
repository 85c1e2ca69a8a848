#pragma once
// PlayerDashProbe: the spinning sprite that runs ahead of the ship to show where the next dash goes. It
// glides up the ship's vertical line toward the targets the ship has been given, in order, never below the
// ship, and drops each once the ship is within startMovementOffsetY of it.

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/RingQueue.h"
#include "engine/Tween.h"
#include "run/DashPositionBase.h"
#include "run/GameState.h"

namespace engine {
class SpriteRenderer;
class TypeRegistry;
}  // namespace engine

namespace game {

class PlayerDashProbe : public engine::Component {
public:
    static constexpr float DEFAULT_FADE_DURATION = 0.5f;
    static void registerType(engine::TypeRegistry& types);

    float lerpTimeMultiplier = 5.0f;
    float lerpTimeAlternativeDashCurveMultiplier = 5.0f;
    float startMovementOffsetY = 0.2f;
    float rotationSpeed = 360.0f;
    engine::ComponentRef<engine::SpriteRenderer> gfx;

    void Show(float duration);
    void Hide(float duration);
    void RandomizeRotationDirection();
    [[nodiscard]] float rotationDirection() const { return rotationDirection_; }
    [[nodiscard]] float alpha() const { return alpha_; }
    [[nodiscard]] const engine::RingQueue<DashPositionBase*>& targets() const { return targetDashPositions_; }
    // The placement step (after every update): ease toward the head of the queue.
    void UpdatePosition();

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    void lateUpdate() override { UpdatePosition(); }

private:
    void OnPlayerDashPositionPassed(DashPositionBase* previousDashPosition,
                                    DashPositionBase* currentDashPosition);
    void OnGameStateUpdated(GameState previousGameState, GameState newGameState);
    void setAlpha(float alpha);
    void fadeTo(float alpha, float duration);

    // Held weakly: the ship's targets are owned by the spawner and the ship.
    engine::RingQueue<DashPositionBase*> targetDashPositions_;
    engine::RingQueue<std::weak_ptr<DashPositionBase>> targetOwners_;
    float rotationDirection_ = 1.0f;
    float alpha_ = 0.0f;
    engine::TweenPtr fade_;
};

}  // namespace game
