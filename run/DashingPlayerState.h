#pragma once
// DashingPlayerState: one dash. The ship travels straight up to its current target with a speed that
// follows its speed-ease curve over the distance, and the dash's effects (stretch, shake) follow the same
// curve. A dash input chains it: at half distance the ship already has its next target, and a new, faster
// dash starts at once without slowing down; the cut-short target is passed on the way. A dash into a
// segment's last position may be a long-distance dash with its own curve and camera smoothing, which takes
// no chain input until 3 units are left. The movement runs in a routine on the ship; what one dash hands
// to the next lives in the static PreviousDashingInfo.

#include "engine/RingQueue.h"
#include "engine/Routine.h"
#include "run/DashPositionBase.h"
#include "run/PlayerStateBase.h"

namespace game {

class InterpolationCurve;

class DashingPlayerState : public PlayerStateBase {
public:
    static constexpr float REENABLE_CHAIN_DASHING_DISTANCE = 3.0f;
    // Dashes shorter than this have weaker effects.
    static constexpr float FULL_EFFECTS_DISTANCE = 6.0f;
    // A dash ends once less than this is left.
    static constexpr float END_DISTANCE = 0.01f;

    // Carried from one dash of a chain to the next.
    struct PreviousDashingInfo {
        // Targets of dashes cut short by a chain that the ship has not passed yet.
        static inline engine::RingQueue<DashPositionPtr> SkippedDashPositions;
        // The ship's speed in the last movement step (units per second); 0 when a dash ends unchained.
        static inline float DashSpeed = 0.0f;
        // Where the previous dash of the chain was cut short; 0 when no chain runs.
        static inline float DashNormalizedDistance = 0.0f;
        static inline bool HasReachedHalfDashDistance = false;
        static void reset();
    };

    [[nodiscard]] static float EffectsAmountModifier() { return effectsAmountModifier_; }
    // The share of the current dash already covered: 0 at the start, 1 at the target.
    [[nodiscard]] static float NormalizedDashDistance() { return normalizedDashDistance_; }

    void OnEnter() override;
    void OnDiscarded() override {}
    void Update() override;

    [[nodiscard]] bool isChainDashing() const { return isChainDashing_; }
    [[nodiscard]] bool isChainDashingDisabled() const { return isChainDashingDisabled_; }
    [[nodiscard]] bool isLongDistance() const { return isLongDistance_; }

private:
    static engine::Routine DashRoutine(std::shared_ptr<DashingPlayerState> self);
    static engine::Routine DecayDashEffects(std::shared_ptr<DashingPlayerState> self, float initialAmount);

    DashPositionPtr currentDashPosition_;
    bool isChainDashing_ = false;
    bool isChainDashingDisabled_ = false;
    bool isLongDistance_ = false;

    static inline float effectsAmountModifier_ = 1.0f;
    static inline float normalizedDashDistance_ = 0.0f;
};

}  // namespace game
