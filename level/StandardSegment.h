#pragma once
// StandardSegment: the plain segment, a column of walls with a hole (StandardObstacle) stacked at
// interpolated distances, each moving sideways, shaking, rotating and changing its hole width as the
// segment's tuning says. One working record of each kind serves the whole chain: the builder rewrites the
// per-obstacle fields before each wall and each wall keeps its own copy. Its builder is also the one the
// laser and closing kinds run.

#include "level/SegmentBase.h"

namespace game {

class StandardSegment : public SegmentBase {
public:
    static void registerType(engine::TypeRegistry& types);

    [[nodiscard]] int GetPoolsSize() override { return maxObstaclesCount; }
    void CreatePools() override;
    void InstantiateObstacles() override;

protected:
    // The wall of step i, once its record is filled (kinds that build more per wall add it here).
    virtual ObstacleBase& BuildObstacle(int i, ObstacleBaseProperties& record,
                                        ObstacleGfxBaseProperties& gfxRecord, ObstacleGFXBase& gfx);
};

}  // namespace game
