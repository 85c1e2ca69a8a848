#pragma once
// GravityPlayerStateBase: what the two gravity states share: the gravity sound on entry, and a dash input
// turns into a dash.

#include "run/PlayerStateBase.h"

namespace game {

class GravityObstacle;

class GravityPlayerStateBase : public PlayerStateBase {
public:
    void OnEnter() override;
    void Update() override;

protected:
    // The obstacle of the attached dash position, or nullptr once it is gone.
    [[nodiscard]] GravityObstacle* obstacle() const;
};

}  // namespace game
