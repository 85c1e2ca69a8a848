#pragma once
// GravityFieldObstacle: a standard wall with a gravity field in its hole. A gravity-standard segment puts a
// gravity-field dash position at the wall's centre; the ship held there reads the hole through this
// obstacle and starts the hole closing when it enters the field.

#include "level/GravityParticleCopies.h"
#include "run/GravityObstacle.h"
#include "world/StandardObstacle.h"

namespace game {

class GravityFieldObstacle : public StandardObstacle, public GravityObstacle {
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
};

}  // namespace game
