#pragma once
// The shared value types of a run, carried by the events of the bus.

#include <cstdint>

namespace game {

// The run's phase: Initialization (timer 0), AutoScrolling (the ship drifts behind the menus), Gameplay
// (timer running), GameOver (segment activation and delayed obstacle destruction stop).
enum class GameState : std::int32_t { Initialization = 0, AutoScrolling = 1, Gameplay = 2, GameOver = 3 };

enum class GameMode : std::int32_t { Campaign = 0, Arcade = 1, Challenge = 2 };

enum class PlayerState : std::int32_t { Alive = 0, Dead = 1, Decomposed = 2 };

// A side of the screen. The last four only choose a side (spear segments): a fresh coin flip, or alternating
// from a first side that is random, left or right.
enum class ScreenSide : std::int32_t {
    Left = -1,
    Right = 1,
    Random = 10,
    Cycle = 11,
    CycleLeftFirst = 12,
    CycleRightFirst = 13
};

[[nodiscard]] const char* gameStateName(GameState state);
[[nodiscard]] const char* gameModeName(GameMode mode);
[[nodiscard]] const char* playerStateName(PlayerState state);

}  // namespace game
