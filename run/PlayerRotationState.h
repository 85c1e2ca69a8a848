#pragma once
// PlayerRotationState: what the ship's spin is doing (the reaction animator's state).

#include <cstdint>

namespace game {

enum class PlayerRotationState : std::int32_t { NoRotation = 0, DodgeSpin = 1, FullSpin = 2 };

}  // namespace game
