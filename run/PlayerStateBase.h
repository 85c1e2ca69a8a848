#pragma once
// PlayerStateBase: what every ship state shares. Entering tells the dash position's segment that the ship
// is in it; leaving finishes the state for good; a discarded state (a dash position skipped by a chain)
// has its enter, exit and destroy effects at once; the per-frame update is the ship's arrival check.

#include "run/IPlayerState.h"

#include <memory>

namespace game {

class PlayerStateBase : public IPlayerState {
public:
    [[nodiscard]] DashPositionBase* DashPosition() const override { return dashPosition_.lock().get(); }
    [[nodiscard]] bool HasFinishedLifecycle() const override { return hasFinishedLifecycle_; }
    void OnQueued(DashPositionBase& dashPosition) override;
    void OnEnter() override;
    void OnExit() override { hasFinishedLifecycle_ = true; }
    void OnDestroy() override {}
    void OnDiscarded() override;
    void UpdateNext() override {}
    void UpdateDuringDash() override {}
    void Update() override { SpawnNewSegments(); }
    void LateUpdate() override {}

protected:
    // The arrival check: once the ship reaches its target, enter the target's state (when not dashing)
    // and take the next target.
    virtual void SpawnNewSegments();

private:
    std::weak_ptr<DashPositionBase> dashPosition_;
    bool hasFinishedLifecycle_ = false;
};

// Resting at a plain dash position: the ship drifts up at the idle velocity; a dash input dashes.
class IdlePlayerState : public PlayerStateBase {
public:
    void OnEnter() override;
    void Update() override;
};

// Dead or dissolved: no behaviour of its own.
class DeadPlayerState : public PlayerStateBase {};

}  // namespace game
