/*
 * Spins a sprite and moves it up the ship's line toward queued dash targets, fading it in and out
 * on request. Dash events fill two parallel queues, one of raw pointers and one of weak owners,
 * and UpdatePosition consumes both from the front after the frame's updates. The two must be
 * pushed, popped and cleared together, because the owner at the front decides whether the pointer
 * at the front may be read. Spin and fade run independently of the queues, and a game over empties
 * both.
 */
#include "run/PlayerDashProbe.h"

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "level/SegmentBase.h"
#include "run/DashPositionIndicatorCollectable.h"
#include "run/EventsController.h"
#include "run/Extensions.h"
#include "run/Player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace game {

void PlayerDashProbe::registerType(engine::TypeRegistry& types) {
    types.component<PlayerDashProbe>("PlayerDashProbe")
        .field("lerpTimeMultiplier", &PlayerDashProbe::lerpTimeMultiplier)
        .field("lerpTimeAlternativeDashCurveMultiplier",
               &PlayerDashProbe::lerpTimeAlternativeDashCurveMultiplier)
        .field("startMovementOffsetY", &PlayerDashProbe::startMovementOffsetY)
        .field("rotationSpeed", &PlayerDashProbe::rotationSpeed)
        .field("gfx", &PlayerDashProbe::gfx);
}

void PlayerDashProbe::onEnable() {
    EventsController::OnPlayerDashPositionPassed.add(this, &PlayerDashProbe::OnPlayerDashPositionPassed);
    EventsController::OnGameStateUpdated.add(this, &PlayerDashProbe::OnGameStateUpdated);
}

void PlayerDashProbe::onDisable() {
    EventsController::OnPlayerDashPositionPassed.remove(this, &PlayerDashProbe::OnPlayerDashPositionPassed);
    EventsController::OnGameStateUpdated.remove(this, &PlayerDashProbe::OnGameStateUpdated);
}

// Starts invisible: the sprite's object is switched off until Show turns it on, and the
// zero-length Hide sets the alpha to 0 at once.
void PlayerDashProbe::start() {
    RandomizeRotationDirection();
    if (engine::SpriteRenderer* sprite = gfx.get()) {
        sprite->gameObject().setActive(false);
    }
    Hide(0.0f);
}

void PlayerDashProbe::update() {
    engine::SpriteRenderer* sprite = gfx.get();
    engine::Transform& spun = sprite != nullptr ? sprite->transform() : transform();
    // At 360 degrees per second, direction -1 and a 0.02 s frame, this is a turn of -7.2 degrees.
    const float degrees = rotationSpeed * rotationDirection_ * engine::Time::smoothDeltaTime();
    spun.setLocalRotation(spun.localRotation() *
                          glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
}

void PlayerDashProbe::RandomizeRotationDirection() {
    static constexpr std::array<float, 2> directions{-1.0f, 1.0f};
    rotationDirection_ = Extensions::GetRandomValue(std::span<const float>(directions));
}

void PlayerDashProbe::setAlpha(float alpha) {
    // Kept even without a sprite, since the next fade starts from this value.
    alpha_ = alpha;
    if (engine::SpriteRenderer* sprite = gfx.get()) {
        engine::Colour colour = sprite->color();
        colour.a = alpha;
        sprite->setColor(colour);
    }
}

void PlayerDashProbe::fadeTo(float alpha, float duration) {
    // The running fade is killed first, otherwise two tweens would write the alpha in turn.
    if (fade_) {
        fade_->kill();
        fade_.reset();
    }
    if (!(duration > 0.0f)) {
        setAlpha(alpha);
        return;
    }
    // The tween's callback holds the probe weakly, so a step that comes after the probe is gone
    // does nothing.
    const engine::WeakComponent<PlayerDashProbe> self(this);
    fade_ = engine::tween::value(alpha_, alpha, duration, [self](float value) {
        if (PlayerDashProbe* probe = self.get()) {
            probe->setAlpha(value);
        }
    });
    fade_->setEase(engine::Ease::InOutSine).setTarget(gameObject());
}

void PlayerDashProbe::Show(float duration) {
    if (engine::SpriteRenderer* sprite = gfx.get()) {
        sprite->gameObject().setActive(true);
    }
    fadeTo(1.0f, duration);
}

// Lowers only the alpha; the sprite's object stays active.
void PlayerDashProbe::Hide(float duration) {
    fadeTo(0.0f, duration);
}

void PlayerDashProbe::OnPlayerDashPositionPassed(DashPositionBase*, DashPositionBase* currentDashPosition) {
    if (currentDashPosition == nullptr) {
        return;
    }
    targetDashPositions_.push_back(currentDashPosition);
    // If no shared pointer owns the target, this weak pointer is already expired and
    // UpdatePosition drops the entry unread.
    targetOwners_.push_back(currentDashPosition->weak_from_this());
}

void PlayerDashProbe::OnGameStateUpdated(GameState, GameState newGameState) {
    if (newGameState == GameState::GameOver) {
        targetDashPositions_.clear();
        targetOwners_.clear();
    }
}

void PlayerDashProbe::UpdatePosition() {
    const Player* player = Player::Instance();
    if (player == nullptr) {
        return;
    }
    while (!targetDashPositions_.empty()) {
        DashPositionBase* head = targetDashPositions_.front();
        if (targetOwners_.front().expired()) {  // a target nobody holds any more is gone
            targetDashPositions_.pop_front();
            targetOwners_.pop_front();
            continue;
        }
        const glm::vec3 ship = player->transform().position();
        glm::vec3 position = transform().position();
        float m = lerpTimeMultiplier;
        if (head->IsLastDashPositionForSegment && head->RelatedSegment != nullptr &&
            head->RelatedSegment->UseAlternativeDashCurve()) {
            m = lerpTimeAlternativeDashCurveMultiplier;
        }
        // The clamp keeps a long frame from overshooting the target. With a multiplier of 5 and a
        // 0.02 s frame t is 0.1, so a probe at 10 heading for 20 moves to 11, or to the ship's
        // height if that is greater.
        const float t = std::clamp(m * engine::Time::smoothDeltaTime(), 0.0f, 1.0f);
        const float y = std::max(std::lerp(position.y, head->Position.y, t), ship.y);
        // Here position.x is still the x of the last placement, so this test must come before the
        // assignment below.
        if (position.x != ship.x) {
            // The ship moved sideways: the markers stay on its line.
            for (DashPositionIndicatorCollectable* marker : player->DashPositionIndicatorCollectables()) {
                engine::Transform& placed = marker->transform();
                const glm::vec3 at = placed.position();
                placed.setPosition(glm::vec3(ship.x, at.y, at.z));
            }
        }
        position.x = ship.x;
        position.y = y;
        transform().setPosition(position);
        // Measured from the ship, not the probe: with an offset of 0.2, a target at 20 is dropped
        // once the ship is at 19.9. The loop then eases toward the next target in the same frame,
        // from the position just set.
        if (head->Position.y <= ship.y + startMovementOffsetY) {
            targetDashPositions_.pop_front();
            targetOwners_.pop_front();
            continue;
        }
        break;
    }
}

}  // namespace game
