#pragma once
// PlayerInput: the dash-input gate of a run. The ship's states ask DashInput once a frame whether the
// player asked for a dash: the action "Jump" pressed this frame (a mouse click over the user interface,
// such as the HUD's pause button, is the button's and no dash), or the first finger that touched the
// screen this frame, unless it landed on the user interface. Nothing dashes outside the Gameplay state
// (so not before the run's opening dash has ended), while the game is paused or while the dash input is
// off; a forced dash input (the mega jump) answers yes every frame. A tap handed in by code (a test
// pilot, the tutorial) counts as a touch that missed the user interface.
//
// The gate's switches are the process's: the run controller flips them without a PlayerInput in the
// scene. The component (one per gameplay scene; a second destroys its own object) turns the dash input
// back on when a run enters Initialization.

#include "engine/Component.h"
#include "run/GameState.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class PlayerInput : public engine::Component {
public:
    static inline bool IsDashInputEnabled = true;
    static inline bool IsDashInputForcedEnabled = false;

    [[nodiscard]] static PlayerInput* Instance() { return instance_; }

    // IsDashInputEnabled in the Gameplay state (true when no run controller is in the scene).
    [[nodiscard]] static bool isDashInputEnabledNow();
    // True in a frame in which the player asked for a dash (always while forced).
    [[nodiscard]] static bool DashInput();
    // A tap as a press arriving before the next frame: every read in that frame sees it.
    static void tap();
    static void clearTap();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

private:
    void onGameStateUpdated(GameState previous, GameState next);
    [[nodiscard]] static bool buttonDash();
    [[nodiscard]] static bool touchDash();

    static inline PlayerInput* instance_ = nullptr;
};

}  // namespace game
