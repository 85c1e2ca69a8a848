#pragma once
// PlayerInput: the dash input's gates. Completed by the input issue (actions, devices, the pause gate).
// A forced dash input makes the ship chain dashes on its own (the mega jump).

namespace game {

struct PlayerInput {
    static inline bool IsDashInputEnabled = true;
    static inline bool IsDashInputForcedEnabled = false;
};

}  // namespace game
