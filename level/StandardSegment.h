#pragma once
// StandardSegment: the plain segment, a column of walls with a hole (StandardObstacle) stacked at
// interpolated distances, each moving sideways, shaking, rotating and changing its hole width as the
// segment's tuning says. One working record of each kind serves the whole chain: the builder rewrites the
// per-obstacle fields before each wall and each wall keeps its own copy. Its builder is also the one the
// laser and closing kinds run.

#include "level/SegmentBase.h"

#include <typeinfo>

namespace game {

class StandardSegment : public SegmentBase {
public:
    static void registerType(engine::TypeRegistry& types);

    // Only the plain kind: the kinds built on it keep state of their own.
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(StandardSegment); }
    [[nodiscard]] int GetPoolsSize() override { return maxObstaclesCount; }
    void CreatePools() override;
    void InstantiateObstacles() override;

protected:
    // The wall of step i, once its record is filled (kinds that build more per wall add it here).
    virtual ObstacleBase& BuildObstacle(int i, ObstacleBaseProperties& record,
                                        ObstacleGfxBaseProperties& gfxRecord, ObstacleGFXBase& gfx);
};

}  // namespace game
