#pragma once
// PlayerStateController: the one place that switches, attaches and discards the ship's states. Requests
// that break the rules (a finished state, a switch during GameOver) are ignored without a message. It holds
// no state of its own, so its operations are static.

#include <memory>

namespace game {

class IPlayerState;
class DashPositionBase;

class PlayerStateController {
public:
    // Makes the state the ship's current one: the old state's OnExit and OnDestroy, then its OnEnter.
    static void SwitchPlayerState(const std::shared_ptr<IPlayerState>& newPlayerSatate);
    static void SwitchToDashingPlayerState();
    static void SwitchToAutoScrollingPlayerState();
    static void EnqueueIdlePlayerState(DashPositionBase& dashPosition);
    static void EnqueueGravityFieldPlayerState(DashPositionBase& dashPosition);
    static void EnqueueSideGravitationPlayerState(DashPositionBase& dashPosition);
    static void EnqueuePlayerState(const std::shared_ptr<IPlayerState>& newPlayerState,
                                   DashPositionBase& dashPosition);
    static void DiscardPlayerState(const std::shared_ptr<IPlayerState>& playerState);
};

}  // namespace game
