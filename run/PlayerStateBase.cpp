/*
 * Implements the life of a ship state and the per-frame arrival check that moves the ship from one
 * dash position to the next. A queued state is stored in its dash position; when the ship arrives,
 * that state is handed to PlayerStateController and the spawner is asked for the next position.
 * The check rests once the run is over.
 */
#include "run/PlayerStateBase.h"

#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/DashPositionBase.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/PlayerStateController.h"

namespace game {

// The position owns the state while the state holds only a weak link back, so the two do not keep
// each other alive. The state must already be held by a shared_ptr for shared_from_this to work.
void PlayerStateBase::OnQueued(DashPositionBase& dashPosition) {
    dashPosition_ = dashPosition.weak_from_this();
    dashPosition.PlayerState = shared_from_this();
}

// A state that was switched to without being queued has no dash position, and nothing is notified.
void PlayerStateBase::OnEnter() {
    if (DashPositionBase* position = DashPosition();
        position != nullptr && position->RelatedSegment != nullptr) {
        position->RelatedSegment->NotifyObstaclesPlayerEnteredSegment();
    }
}

// The calls are virtual, so a derived state's own effects run too. OnExit marks it finished, which
// makes the controller refuse it afterwards.
void PlayerStateBase::OnDiscarded() {
    OnEnter();
    OnExit();
    OnDestroy();
}

void PlayerStateBase::SpawnNewSegments() {
    Player* player = Player::Instance();
    if (player == nullptr || Player::gameState() == GameState::GameOver) {
        return;
    }
    const DashPositionPtr target = player->CurrentDashPosition();  // held: the switch may retarget
    if (!target) {
        return;
    }
    const glm::vec3 position = player->transform().position();
    // Only the height counts, and being short by no more than the tolerance is an arrival.
    if (position.y >= target->Position.y - Player::ARRIVAL_TOLERANCE) {
        // A dashing ship passes through: the position's state is not entered and no segment is
        // spawned here, yet the next target is still taken below.
        if (!player->IsDashing()) {
            if (target->IsLastDashPositionForSegment) {
                player->LastDashStartPosition = position;
                if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
                    spawner->SpawnSegment();
                }
            }
            PlayerStateController::SwitchPlayerState(target->PlayerState);
        }
        if (SegmentSpawner* spawner = SegmentSpawner::Instance()) {
            spawner->CacheNextDashPosition();
        }
    } else {
        player->setCurrentDashPosition(target);
    }
}

void IdlePlayerState::OnEnter() {
    PlayerStateBase::OnEnter();
    if (Player* player = Player::Instance()) {
        const glm::vec2 idle = player->IdleVelocity();
        player->CurrentVelocity = glm::vec3(idle.x, idle.y, 0.0f);
    }
}

// The arrival check runs first, so a dash asked for in the arrival frame leaves the state just
// entered.
void IdlePlayerState::Update() {
    PlayerStateBase::Update();
    if (PlayerInput::DashInput()) {
        PlayerStateController::SwitchToDashingPlayerState();
    }
}

}  // namespace game
