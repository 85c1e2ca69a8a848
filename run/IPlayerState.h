#pragma once
// IPlayerState: one state of the ship's state machine. States are plain objects used once: made,
// optionally attached to a dash position, entered when they become current, finished when left.

#include <memory>

namespace game {

class DashPositionBase;

class IPlayerState : public std::enable_shared_from_this<IPlayerState> {
public:
    virtual ~IPlayerState() = default;
    // The dash position the state is attached to, or nullptr.
    [[nodiscard]] virtual DashPositionBase* DashPosition() const = 0;
    [[nodiscard]] virtual bool HasFinishedLifecycle() const = 0;
    virtual void OnQueued(DashPositionBase& dashPosition) = 0;
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
    virtual void OnDestroy() = 0;
    virtual void OnDiscarded() = 0;
    // The state of the ship's next target, every frame (look-ahead).
    virtual void UpdateNext() = 0;
    // The state of the target being reached, every frame of a dash's second half.
    virtual void UpdateDuringDash() = 0;
    virtual void Update() = 0;
    virtual void LateUpdate() = 0;
};

}  // namespace game
