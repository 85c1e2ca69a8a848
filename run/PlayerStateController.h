#pragma once
// PlayerStateController: switches the ship between its states. Completed by the ship issue (the state
// machine of plain state objects). What stands: the dashing state as Player::Dash and the attract scroll
// as a flag.

namespace game {

class PlayerStateController {
public:
    static void SwitchToDashingPlayerState();
    static void SwitchToAutoScrollingPlayerState();
    [[nodiscard]] static bool isAutoScrolling() { return autoScrolling_; }

private:
    static inline bool autoScrolling_ = false;
};

}  // namespace game
