#pragma once
// AutoScrollingPlayerState: the attract scroll behind the menus. The ship climbs at its auto-scrolling
// velocity in a routine while it is alive; no arrival check runs.

#include "engine/RoutineHandle.h"
#include "run/PlayerStateBase.h"

namespace game {

class AutoScrollingPlayerState : public PlayerStateBase {
public:
    void OnEnter() override;
    void OnExit() override;

protected:
    void SpawnNewSegments() override {}

private:
    engine::RoutineHandle dashRoutine_;
};

}  // namespace game
