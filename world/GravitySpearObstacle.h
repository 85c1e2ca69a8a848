#pragma once
// GravitySpearObstacle: a spear with a side-gravitation field at its height. A gravity-spear segment puts
// a side-gravitation dash position at the spear; the ship held there drifts towards the spear's side and,
// in a composite that asks for it, switches off the colliders it has left behind when it goes.

#include "level/GravityParticleCopies.h"
#include "run/GravityObstacle.h"
#include "world/SpearObstacle.h"

namespace game {

class GravitySpearObstacle : public SpearObstacle, public GravityObstacle {
public:
    [[nodiscard]] engine::GameObject& gravityObject() override { return gameObject(); }
    [[nodiscard]] float HoleWidth() const override { return Gfx().HoleWidth(); }
    [[nodiscard]] float HalfHoleWidth() const override { return Gfx().HoleWidth() * 0.5f; }
    void setModifyHoleWidthOverTimeEnabled(bool enabled) override {
        ObstacleBase::setModifyHoleWidthOverTimeEnabled(enabled);
    }
    void disableVisualColliders() override;
    // Its gravity state lives in the ship's states, which hold it weakly; its particle copies go back to
    // the pool when it is released.
    [[nodiscard]] bool IsReusable() const override { return true; }
    void DestroySelf() override;
    // The copies of the background's gravity particles it carries in this use.
    GravityParticleCopies ParticleCopies;
    [[nodiscard]] ScreenSide spearSide() const override { return PropsS().ObstacleSide; }
    [[nodiscard]] bool isReversed() const override { return Props().IsReversed; }
    void disableSegmentCollidersAtOrBelow(float height) override;
};

}  // namespace game
