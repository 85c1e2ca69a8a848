/*
 * Carries out the changes of the ship's current state and ties prepared states to dash positions.
 * Switching acts at once on Player, while enqueuing only attaches a state that waits there until
 * it is switched to. A state object serves once: after its exit it counts as finished, and
 * switching, enqueuing and discarding all pass over it.
 */
#include "run/PlayerStateController.h"

#include "engine/BlockStore.h"
#include "run/AutoScrollingPlayerState.h"
#include "run/DashPositionBase.h"
#include "run/DashingPlayerState.h"
#include "run/GameController.h"
#include "run/GravityFieldPlayerState.h"
#include "run/Player.h"
#include "run/SideGravitationPlayerState.h"

namespace game {

// Without a player, or with an empty or finished state, the current state stays as it is. A
// missing GameController does not block the switch; a run in GameOver does.
void PlayerStateController::SwitchPlayerState(const std::shared_ptr<IPlayerState>& newPlayerSatate) {
    Player* player = Player::Instance();
    if (!newPlayerSatate || newPlayerSatate->HasFinishedLifecycle() || player == nullptr) {
        return;
    }
    if (const GameController* controller = GameController::Instance();
        controller != nullptr && controller->gameState() == GameState::GameOver) {
        return;
    }
    // Held here: the old state may be the last owner of itself while it exits.
    const std::shared_ptr<IPlayerState> old = player->CurrentState;
    if (old) {
        old->OnExit();
        old->OnDestroy();
    }
    // The old state is fully closed before this, and the new one is installed before its OnEnter,
    // so code run from there already finds it as the current state.
    player->CurrentState = newPlayerSatate;
    newPlayerSatate->OnEnter();
}

void PlayerStateController::SwitchToDashingPlayerState() {
    // Requested anew for each dash, because a dashing state that has exited would be refused by
    // SwitchPlayerState.
    SwitchPlayerState(engine::makeRecycled<DashingPlayerState>());
}

void PlayerStateController::SwitchToAutoScrollingPlayerState() {
    SwitchPlayerState(engine::makeRecycled<AutoScrollingPlayerState>());
}

void PlayerStateController::EnqueueIdlePlayerState(DashPositionBase& dashPosition) {
    EnqueuePlayerState(engine::makeRecycled<IdlePlayerState>(), dashPosition);
}

void PlayerStateController::EnqueueGravityFieldPlayerState(DashPositionBase& dashPosition) {
    EnqueuePlayerState(engine::makeRecycled<GravityFieldPlayerState>(), dashPosition);
}

void PlayerStateController::EnqueueSideGravitationPlayerState(DashPositionBase& dashPosition) {
    EnqueuePlayerState(engine::makeRecycled<SideGravitationPlayerState>(), dashPosition);
}

// OnQueued has to store the pointer somewhere: the callers here keep no copy, so the state would
// otherwise end with the call.
void PlayerStateController::EnqueuePlayerState(const std::shared_ptr<IPlayerState>& newPlayerState,
                                               DashPositionBase& dashPosition) {
    if (newPlayerState && !newPlayerState->HasFinishedLifecycle()) {
        newPlayerState->OnQueued(dashPosition);
    }
}

void PlayerStateController::DiscardPlayerState(const std::shared_ptr<IPlayerState>& playerState) {
    // The check keeps the enter and exit effects from running a second time on a state the ship
    // has already left.
    if (playerState && !playerState->HasFinishedLifecycle()) {
        playerState->OnDiscarded();
    }
}

}  // namespace game
