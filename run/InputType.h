#pragma once
// InputType: the kind of device the player uses (Touch 0, Mouse 1, Keyboard 2, Controller 3). The
// engine's input layer names the same kinds; the game uses them as they are.

#include "engine/Input.h"

namespace game {

using InputType = engine::InputType;

[[nodiscard]] const char* inputTypeName(InputType type);

}  // namespace game
