/*
 * Varies the spin at random on machine entry, slows it on each state update and resets the speed
 * on state exit.
 */
#include "run/FullSpinStateMachine.h"

#include "engine/Random.h"

#include <algorithm>
#include <cmath>

namespace game {

void FullSpinStateMachine::onStateMachineEnter(engine::Animator& animator, const std::string&) {
    animator.setInteger("FullSpinAnimationIndex", engine::Random::game().range(0, 2));
}

void FullSpinStateMachine::onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) {
    // Halfway through, at 0.5, the speed is 0.625; past 1 the clamp holds it at 0.25.
    animator.setSpeed(std::lerp(1.0f, AnimatorEndSpeed, std::clamp(state.normalizedTime, 0.0f, 1.0f)));
}

void FullSpinStateMachine::onStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    animator.setSpeed(1.0f);
}

}  // namespace game
