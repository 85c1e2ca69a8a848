/*
 * Two ways of holding the ship at an obstacle are implemented here: a field pulls it toward its
 * centre by moving its position directly, while a spear fixes its height and lets it slide
 * sideways by velocity. Both look the obstacle up through the attached dash position at each use
 * instead of keeping a pointer, since it can disappear while the state lives, so a null result has
 * to be handled wherever it is used. The hooks call their base version first, except that
 * discarding a spear state saves values before it.
 */
#include "run/GravityPlayerStateBase.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "run/AudioManager.h"
#include "run/DashPositionBase.h"
#include "run/GravityFieldPlayerState.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/PlayerStateController.h"
#include "run/SideGravitationPlayerState.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace game {

namespace {

// The step never overshoots: from 2 toward 5 with a step of 1 the result is 3, and from 4.5 it is
// exactly 5.
float moveTowards(float current, float target, float maxDelta) {
    const float d = target - current;
    return std::abs(d) <= maxDelta ? target : current + (d > 0.0f ? maxDelta : -maxDelta);
}

glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta) {
    const glm::vec3 d = target - current;
    const float distance = glm::length(d);
    // A zero distance returns the target before the division, even if maxDelta is negative.
    return distance <= maxDelta || distance == 0.0f ? target : current + d / distance * maxDelta;
}

}  // namespace

/* GRAVITY BASE */

GravityObstacle* GravityPlayerStateBase::obstacle() const {
    const DashPositionBase* position = DashPosition();
    return position != nullptr ? position->RelatedGravityObstacle() : nullptr;
}

void GravityPlayerStateBase::OnEnter() {
    PlayerStateBase::OnEnter();
    AudioManager::Get().OnPlayerInGravity();
}

void GravityPlayerStateBase::Update() {
    PlayerStateBase::Update();
    // A derived Update carries on after this returns, even when the switch to dashing has just
    // been requested.
    if (PlayerInput::DashInput()) {
        PlayerStateController::SwitchToDashingPlayerState();
    }
}

/* GRAVITY FIELD */

void GravityFieldPlayerState::OnEnter() {
    GravityPlayerStateBase::OnEnter();
    Player* player = Player::Instance();
    if (player != nullptr) {
        // The pull changes the position and not the velocity, so any speed left from the arrival
        // would otherwise keep working against it.
        player->CurrentVelocity = glm::vec3(0.0f);
    }
    if (GravityObstacle* field = obstacle()) {
        field->setModifyHoleWidthOverTimeEnabled(true);
    }
    if (player != nullptr) {
        player->StartShaking();
    }
}

void GravityFieldPlayerState::Update() {
    GravityPlayerStateBase::Update();
    // The same multiplier is passed twice, so the pull's strength here does not depend on whether
    // the ship is dashing.
    ApplyGravitationToPlayer(HELD_RADIUS, HELD_MULTIPLIER, HELD_MULTIPLIER);
}

void GravityFieldPlayerState::UpdateNext() {
    if (GravityObstacle* field = obstacle()) {
        // The hole's width serves as the radius, so the reach of the pull shrinks as the hole
        // closes.
        ApplyGravitationToPlayer(field->HoleWidth(), APPROACH_DASHING_MULTIPLIER, APPROACH_IDLE_MULTIPLIER);
    }
}

void GravityFieldPlayerState::UpdateDuringDash() {
    UpdateNext();
}

void GravityFieldPlayerState::OnExit() {
    GravityPlayerStateBase::OnExit();
    // If the obstacle is gone by now, the collider and centring steps are skipped, but the shaking
    // still has to stop.
    GravityObstacle* field = obstacle();
    if (field != nullptr) {
        field->disableVisualColliders();
    }
    Player* player = Player::Instance();
    if (player == nullptr) {
        return;
    }
    player->StopShaking();
    if (field != nullptr) {
        glm::vec3 position = player->transform().position();
        // The ship leaves from the field's centre line: x drops whatever sideways offset remained,
        // while y and z are kept.
        position.x = field->gravityObject().transform().position().x;
        player->transform().setPosition(position);
    }
}

void GravityFieldPlayerState::ApplyGravitationToPlayer(float gravityRadius, float dashingGravityMultiplier,
                                                       float idleGravityMultiplier) {
    Player* player = Player::Instance();
    GravityObstacle* field = obstacle();
    if (player == nullptr || field == nullptr || player->IsGravityDisabled ||
        Player::gameState() != GameState::Gameplay) {
        return;
    }
    const glm::vec3 centre = field->gravityObject().transform().position();
    glm::vec3 position = player->transform().position();
    const float distance = glm::distance(position, centre);
    // The negated test rejects a zero, negative or NaN radius before it is used as a divisor.
    if (distance > gravityRadius || !(gravityRadius > 0.0f)) {
        return;
    }
    // The pull falls linearly from 1 at the centre to 0 at the radius. At distance 4 of radius 10
    // it is 0.6, and a multiplier of 6 makes that 3.6 units per second.
    const float pull = 1.0f - distance / gravityRadius;
    const float dt = engine::Time::smoothDeltaTime();
    if (player->IsDashing()) {
        position.x =
            moveTowards(position.x, centre.x, pull * dashingGravityMultiplier * dt);  // the dash owns y
    } else {
        // Outside a dash the ship moves along the straight line to the centre, on all three axes.
        position = moveTowards(position, centre, pull * idleGravityMultiplier * dt);
    }
    player->transform().setPosition(position);
}

/* SIDE GRAVITATION */

void SideGravitationPlayerState::OnEnter() {
    GravityPlayerStateBase::OnEnter();
    Player* player = Player::Instance();
    GravityObstacle* spear = obstacle();
    if (player == nullptr || player->IsGravityDisabled || spear == nullptr) {
        return;
    }
    glm::vec3 position = player->transform().position();
    position.y = spear->gravityObject().transform().position().y;
    player->transform().setPosition(position);
    // Left means a negative x direction, and a reversed spear flips it, so a reversed left spear
    // sends the ship to the right.
    float side = spear->spearSide() == ScreenSide::Left ? -1.0f : 1.0f;
    if (spear->isReversed()) {
        side = spear->spearSide() == ScreenSide::Left ? 1.0f : -1.0f;
    }
    // A dash position of another type yields speed 0, and the ship then stays where it is
    // attached.
    const auto* at = dynamic_cast<const SideGravitationDashPosition*>(DashPosition());
    const float speed = at != nullptr ? at->SideGravitationSpeed : 0.0f;
    player->CurrentVelocity = glm::vec3(side * speed, 0.0f, 0.0f);
}

void SideGravitationPlayerState::Update() {
    GravityPlayerStateBase::Update();
    Player* player = Player::Instance();
    GravityObstacle* spear = obstacle();
    if (player == nullptr || player->IsGravityDisabled || spear == nullptr) {
        return;
    }
    const float reach = spear->HalfHoleWidth() + HOLE_EDGE_MARGIN;
    glm::vec3 position = player->transform().position();
    // The limits lie around x = 0, not around the spear's own x. They are recomputed at each
    // update because the hole's width can change, and reach must not be negative for the clamp to
    // be valid.
    position.x = std::clamp(position.x, -reach, reach);
    // Copying the height again at each update keeps the ship level with a spear that moves
    // vertically.
    position.y = spear->gravityObject().transform().position().y;
    player->transform().setPosition(position);
}

void SideGravitationPlayerState::OnDiscarded() {
    Player* player = Player::Instance();
    if (player == nullptr) {
        GravityPlayerStateBase::OnDiscarded();
        return;
    }
    // Position and velocity are saved before the base call and put back after it, so nothing the
    // base changes in them survives the discard. Reading them later would save the changed values.
    const glm::vec3 position = player->transform().position();
    const glm::vec3 velocity = player->CurrentVelocity;
    GravityPlayerStateBase::OnDiscarded();
    player->transform().setPosition(position);
    player->CurrentVelocity = velocity;
}

void SideGravitationPlayerState::OnExit() {
    GravityPlayerStateBase::OnExit();
    GravityObstacle* spear = obstacle();
    Player* player = Player::Instance();
    if (spear != nullptr && player != nullptr) {
        // The threshold is relative to the ship's height at the moment it leaves, so the ship's
        // position must still be current here.
        spear->disableSegmentCollidersAtOrBelow(player->transform().position().y + DISABLE_COLLIDERS_ABOVE);
    }
}

}  // namespace game
