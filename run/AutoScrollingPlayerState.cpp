/*
 * Moves the player by its auto-scrolling velocity once a frame, in a routine that runs on the
 * player and is stopped through the stored handle when the state is left.
 */
#include "run/AutoScrollingPlayerState.h"

#include "engine/Time.h"
#include "run/GameController.h"
#include "run/Player.h"

namespace game {

namespace {

engine::Routine climb(Player& player) {
    co_await engine::WaitFrame{};
    while (true) {
        // With no controller there is no state to check, so the climb goes on. Any state but Alive
        // ends the routine, and it takes another OnEnter to start it again.
        if (const GameController* controller = GameController::Instance();
            controller != nullptr && controller->playerState() != PlayerState::Alive) {
            co_return;
        }
        const glm::vec2 velocity = player.AutoScrollingVelocity();
        player.transform().setPosition(player.transform().position() +
                                       glm::vec3(velocity.x, velocity.y, 0.0f) *
                                           engine::Time::smoothDeltaTime());
        co_await engine::WaitFrame{};
    }
}

}  // namespace

void AutoScrollingPlayerState::OnEnter() {
    PlayerStateBase::OnEnter();
    if (Player* player = Player::Instance()) {
        dashRoutine_ = player->startRoutine(climb(*player));
    }
}

void AutoScrollingPlayerState::OnExit() {
    PlayerStateBase::OnExit();
    if (Player* player = Player::Instance()) {
        player->stopRoutine(dashRoutine_);
    }
}

}  // namespace game
