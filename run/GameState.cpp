/*
 * Gives the run's state, mode and player state fixed, untranslated names, one switch per enum;
 * none has a default branch, so a compiler that checks switches can point out an enumerator added
 * without a name.
 */
#include "run/GameState.h"

namespace game {

const char* gameStateName(GameState state) {
    switch (state) {
        case GameState::Initialization:
            return "Initialization";
        case GameState::AutoScrolling:
            return "AutoScrolling";
        case GameState::Gameplay:
            return "Gameplay";
        case GameState::GameOver:
            return "GameOver";
    }
    // Reached only by a value outside the enumerators, such as static_cast<GameState>(7); the
    // result is still a printable literal, never null.
    return "?";
}

const char* gameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::Campaign:
            return "Campaign";
        case GameMode::Arcade:
            return "Arcade";
        case GameMode::Challenge:
            return "Challenge";
    }
    return "?";
}

const char* playerStateName(PlayerState state) {
    switch (state) {
        case PlayerState::Alive:
            return "Alive";
        case PlayerState::Dead:
            return "Dead";
        case PlayerState::Decomposed:
            return "Decomposed";
    }
    return "?";
}

}  // namespace game
