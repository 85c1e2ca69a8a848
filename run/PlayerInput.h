#pragma once
// PlayerInput: the dash input's gates. Completed by the input issue (devices, the pause gate). A forced
// dash input makes the ship chain dashes on its own (the mega jump). DashInput reads the action "Jump"
// pressed this frame, or a tap handed in by code (a test pilot, the tutorial).

namespace game {

struct PlayerInput {
    static inline bool IsDashInputEnabled = true;
    static inline bool IsDashInputForcedEnabled = false;

    // True in a frame in which the player asked for a dash (always while forced).
    [[nodiscard]] static bool DashInput();
    // A tap as a press arriving before the next frame: every read in that frame sees it.
    static void tap();
    static void clearTap();
};

}  // namespace game
