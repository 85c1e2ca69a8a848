#pragma once
// Player: the ship. Holds its dash targets, dashes between them and ends the run when it dies or
// dissolves.
//
// Completed by the ship issue (the state machine and its dash curves, gravity, contacts and near misses,
// shield, trail, probe, visuals, the revive rewind). What stands is the smallest honest ship: a dash moves
// it to its target in dashSeconds of scaled time between the dash-started and dash-ended events (chaining
// on while the dash input is forced, as in a mega jump); Die, Decompose and Revive drive the run controller
// as the run relies on. The operations are virtual so runs can be tested against a scripted ship.

#include "core/SpacecraftData.h"
#include "engine/Component.h"
#include "run/DashPositionBase.h"

namespace game {

class PlayerShield;

class Player : public engine::Component {
public:
    static Player* Instance() { return instance_; }

    /* DASH TARGETS */
    // Makes position the target, its x forced to the ship's; a different one moves the current target to
    // PreviousDashPosition (unless both share a y) and fires OnPlayerDashPositionPassed.
    void setCurrentDashPosition(DashPositionPtr position);
    [[nodiscard]] const DashPositionPtr& CurrentDashPosition() const { return current_; }
    DashPositionPtr PreviousDashPosition;

    /* DASHING */
    [[nodiscard]] bool IsDashing() const { return isDashing_; }
    // A dash to the current target; chained dashes fire OnPlayerChainDashStarted first.
    virtual void Dash(bool chained = false);
    float dashSeconds = 0.2f;

    /* FLAGS THE MEGA JUMP SETS */
    bool AreCollisionsDisabled = false;
    bool IsDashVelocityIncreaseDisabled = false;
    bool IsGravityDisabled = false;
    float DashVelocityMultiplier = 1.0f;

    /* LIFE */
    virtual void UpdateToTier(const core::TierData& tier) { tier_ = tier; }
    [[nodiscard]] const core::TierData& tier() const { return tier_; }
    // Dead, then the run ends.
    virtual void Die();
    // Decomposed, scale 0; during gameplay the run ends.
    virtual void Decompose(bool isDuringGameplay, bool isAnimated);
    // Back to the start height, Alive, Initialization, then the next run starts.
    virtual void Revive();
    virtual void OnBecameObsolete() {}
    virtual void OnBecameActive() {}
    [[nodiscard]] PlayerShield* Shield() const;

    // Forgets the ship as Instance at once (a ship being replaced is gone for its readers before its
    // object is freed at the end of the frame).
    static void forgetInstance(const Player* ship) {
        if (instance_ == ship) {
            instance_ = nullptr;
        }
    }

    void awake() override;
    // While the dash input is forced the ship chains dashes on its own.
    void update() override;
    void onDestroy() override;

private:
    engine::Routine dashRoutine(bool chained);
    engine::Routine reviveRoutine();

    static inline Player* instance_ = nullptr;
    DashPositionPtr current_;
    bool isDashing_ = false;
    core::TierData tier_;
};

}  // namespace game
