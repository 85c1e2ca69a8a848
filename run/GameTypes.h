#pragma once
// The game library's content types: every component, record, structure and enum that content of the run,
// the level, the world and the screens can name. Called once, at start-up, on the registry the game's
// content is read through (the program, the archive packer and the content tests).

namespace engine {
class TypeRegistry;
}

namespace game {

// Sets the frame order of the run as well (engine::ExecutionOrder): per-frame updates, then routines,
// then the after-update steps ship -> probe -> trail -> camera.
void registerGameTypes(engine::TypeRegistry& types);

// The input device kind is worked out before anything asks for it (the ship's states, the screens).
inline constexpr int RUN_ORDER_INPUT = -10;
inline constexpr int RUN_ORDER_SHIP = 10;
inline constexpr int RUN_ORDER_PROBE = 20;
inline constexpr int RUN_ORDER_TRAIL = 30;
inline constexpr int RUN_ORDER_CAMERA = 40;

}  // namespace game
