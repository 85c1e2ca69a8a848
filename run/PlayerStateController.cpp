#include "run/PlayerStateController.h"

#include "run/Player.h"

namespace game {

void PlayerStateController::SwitchToDashingPlayerState() {
    autoScrolling_ = false;
    if (Player* player = Player::Instance()) {
        player->Dash(false);
    }
}

void PlayerStateController::SwitchToAutoScrollingPlayerState() {
    autoScrolling_ = true;
}

}  // namespace game
