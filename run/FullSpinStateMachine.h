#pragma once
// FullSpinStateMachine: attached to the full-spin machine of a ship's animation controller. Entering it
// picks one of the two full-spin animations ("FullSpinAnimationIndex" 0 or 1); inside it the animation
// slows from full speed to a quarter as it plays, so the spin settles; leaving it restores the speed.

#include "engine/Animator.h"

namespace game {

class FullSpinStateMachine : public engine::StateMachineBehaviour {
public:
    static constexpr float AnimatorEndSpeed = 0.25f;

    void onStateMachineEnter(engine::Animator& animator, const std::string& machine) override;
    void onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
    void onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
};

}  // namespace game
