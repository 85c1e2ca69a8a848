/*
 * Binds the members of the two level-definition records to content field names, and answers
 * whether an arcade run has lasted long enough for the extra life. The registered names are
 * strings of their own, so renaming a member does not rename its content field. The unlock test
 * keeps no state and asks the current GameController on each call.
 */
#include "level/Difficulty.h"

#include "engine/TypeRegistry.h"
#include "run/GameController.h"

namespace game {

bool ArcadeZone::HasUnlockedExtraLifeCollectable() const {
    const GameController* controller = GameController::Instance();
    // The null test must come first, as the other two conditions dereference the controller;
    // without one, or in another mode, the answer is false. The comparison is strict: with the
    // default of 60, a timer at exactly 60 is still locked.
    return controller != nullptr && controller->gameMode() == GameMode::Arcade &&
           controller->TimerSeconds() > extraLifeCollectableUnlockTime;
}

void Difficulty::registerType(engine::TypeRegistry& types) {
    types.structure<Difficulty>("Difficulty")
        .field("hasTimeScaleIncrease", &Difficulty::HasTimeScaleIncrease)
        .field("timeScaleIncreaseDelay", &Difficulty::TimeScaleIncreaseDelay)
        .field("timeScaleIncreaseDuration", &Difficulty::TimeScaleIncreaseDuration)
        .field("timeScaleIncreaseToValue", &Difficulty::TimeScaleIncreaseToValue)
        .field("hasMultiplier", &Difficulty::HasMultiplier)
        .field("specialSegmentsPerMultiplier", &Difficulty::SpecialSegmentsPerMultiplier)
        .field("hasShield", &Difficulty::HasShield)
        .field("hasMegaJump", &Difficulty::HasMegaJump)
        .field("specialSegmentsPerPowerUp", &Difficulty::SpecialSegmentsPerPowerUp)
        .field("orbsCountToAdvance", &Difficulty::OrbsCountToAdvance)
        .field("minimumOrbsLeftForMegaJump", &Difficulty::MinimumOrbsLeftForMegaJump);
}

void ArcadeZone::registerType(engine::TypeRegistry& types) {
    types.structure<ArcadeZone>("ArcadeZone")
        .field("timeScaleIncreaseDelay", &ArcadeZone::TimeScaleIncreaseDelay)
        .field("timeScaleIncreaseDuration", &ArcadeZone::TimeScaleIncreaseDuration)
        .field("timeScaleIncreaseToValue", &ArcadeZone::TimeScaleIncreaseToValue)
        .field("requiredOrbs", &ArcadeZone::RequiredOrbs)
        .field("extraLifeCollectableUnlockTime", &ArcadeZone::extraLifeCollectableUnlockTime);
}

}  // namespace game
