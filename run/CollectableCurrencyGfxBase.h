#pragma once
// CollectableCurrencyGfxBase: the graphics a pick-up shows and plays when it is taken (the orb's flight
// into the ship, a power-up's burst). Pooled; once collected they go back to their pool by themselves.

#include "engine/Component.h"
#include "level/PoolManager.h"

namespace game {

class CollectableCurrencyGfxBase : public engine::Component, public Spawnable {
public:
    virtual void Collect() = 0;
};

}  // namespace game
