#pragma once
// Difficulty and ArcadeZone: the level-definition records of a campaign zone and of the arcade, with the
// fields the run reads (time-scale ramp, pick-up offers, zone gate). The level generation owns and completes
// them (segment groups, palettes); the defaults are the level definition's.

#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

struct Difficulty {
    bool HasTimeScaleIncrease = true;
    float TimeScaleIncreaseDelay = 0.0f;
    float TimeScaleIncreaseDuration = 120.0f;
    float TimeScaleIncreaseToValue = 1.5f;
    bool HasMultiplier = true;
    std::vector<int> SpecialSegmentsPerMultiplier{2, 3, 4, 5};
    bool HasShield = true;
    bool HasMegaJump = true;
    std::vector<int> SpecialSegmentsPerPowerUp{3, 4, 5, 6, 7};
    int OrbsCountToAdvance = 1000;
    int MinimumOrbsLeftForMegaJump = 100;

    static void registerType(engine::TypeRegistry& types);
};

struct ArcadeZone {
    float TimeScaleIncreaseDelay = 0.0f;
    float TimeScaleIncreaseDuration = 120.0f;
    float TimeScaleIncreaseToValue = 2.0f;
    int RequiredOrbs = 3000;
    float extraLifeCollectableUnlockTime = 60.0f;

    // True once the arcade run has been played longer than the unlock time (the run timer).
    [[nodiscard]] bool HasUnlockedExtraLifeCollectable() const;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
