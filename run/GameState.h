#pragma once
// The shared value types of a run, carried by the events of the bus.

#include <cstdint>

namespace game {

// The run's phase: Initialization (timer 0), AutoScrolling (the ship drifts behind the menus), Gameplay
// (timer running), GameOver (segment activation and delayed obstacle destruction stop).
enum class GameState : std::int32_t { Initialization = 0, AutoScrolling = 1, Gameplay = 2, GameOver = 3 };

enum class GameMode : std::int32_t { Campaign = 0, Arcade = 1, Challenge = 2 };

enum class PlayerState : std::int32_t { Alive = 0, Dead = 1, Decomposed = 2 };

enum class ScreenSide : std::int32_t { Left = -1, Right = 1 };

[[nodiscard]] const char* gameStateName(GameState state);
[[nodiscard]] const char* gameModeName(GameMode mode);
[[nodiscard]] const char* playerStateName(PlayerState state);

}  // namespace game
