#pragma once
// CollectableArcadePowerUp: an arcade power-up. At each spawn it may draw its kind from the arcade rules'
// cycle (changing graphics when the kind changes), a score pick-up takes the rules' current value (shown on
// it), and the rules count it as presented; taking it counts it as taken and raises the next score
// pick-up's value. An always-collected one is counted neither way and raises the value when it appears.

#include "run/CollectableCurrency.h"

#include <cstddef>
#include <vector>

namespace game {

class CollectablePowerUpGfx;

class CollectableArcadePowerUp : public CollectableCurrency {
public:
    bool randomizePowerUp = false;
    bool isAlwaysCollected = false;

    [[nodiscard]] CollectablePowerUpGfx* collectablePowerUpGfx() const;

    void Init() override;
    void onEnable() override {}  // the graphics are made in Init, once the kind is known
    static void registerType(engine::TypeRegistry& types);
    template <class T>
    static engine::TypeBuilder<T>& fields(engine::TypeBuilder<T>& type) {
        CollectableCurrency::fields(type);
        return type
            .field("randomizePowerUp", static_cast<bool T::*>(&CollectableArcadePowerUp::randomizePowerUp))
            .field("isAlwaysCollected", static_cast<bool T::*>(&CollectableArcadePowerUp::isAlwaysCollected));
    }

protected:
    void Collect() override;
    void SpawnCollectableCurrencyGfx() override;
};

// The chain-dash score: sent by the arcade rules at every chained dash, it flies in from one side above
// the view in an arc into the ship, and goes back to its pool once taken.
class CollectableArcadeScoreChainDash : public CollectableArcadePowerUp {
public:
    static constexpr float SMOOTH_DAMP_DECREASE_MODIFIER_PER_SEC = 1.05f;
    static constexpr float MIN_SMOOTH_DAMP = 0.0f;
    static constexpr float ARC_MOVEMENT_REFERENCE_DISTANCE = 20.0f;
    // The flight's smooth time falls toward MIN_SMOOTH_DAMP by this share per second (1.05 to the 4th).
    static constexpr float SMOOTH_TIME_DECAY_RATE = 1.2155061f;

    void Init() override;
    static void registerType(engine::TypeRegistry& types);

protected:
    void Collect() override;

private:
    engine::Routine FlightRoutine();

    glm::vec3 velocity_{0.0f};
    float collectedSmoothDamp_ = 1.0f;
};

// A pick-up kind without behaviour of its own (an energy cell; the game places none).
class CollectableEnergy : public CollectableBase {
public:
    static void registerType(engine::TypeRegistry& types);
};

// Energy per tier (the game has no use for it yet).
struct CollectableEnergyAmount {
    static constexpr int ENERGY_TIERS_COUNT = 5;
    explicit CollectableEnergyAmount(std::size_t tiers = ENERGY_TIERS_COUNT) : energyTierAmounts(tiers, 0) {}
    std::vector<int> energyTierAmounts;
    [[nodiscard]] int TotalAmount() const;
};

}  // namespace game
