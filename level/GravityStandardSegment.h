#pragma once
// GravityStandardSegment: a standard segment whose every wall holds a gravity field in its hole (the walls
// are GravityFieldObstacles). After a wall's own dash positions comes one at its centre, where the ship is
// held in the field; entering it starts the hole closing, so the walls' hole change stays off until then.
// Each wall carries two copies of the background's gravity particles, facing both ways along the wall,
// living as long as the hole is wide.

#include "level/StandardSegment.h"

#include <typeinfo>

namespace game {

class GravityStandardSegment : public StandardSegment {
public:
    // The audio director treats the segment's dashes as dashes inside obstacles.
    bool playSoundAsDashInside = false;
    [[nodiscard]] bool PlaySoundAsDashInside() const { return playSoundAsDashInside; }

    // Only tuning of its own.
    [[nodiscard]] bool IsReusable() const override { return typeid(*this) == typeid(GravityStandardSegment); }
    void InstantiateObstacles() override;
    void AddPlayerDashPositionInsideSegment(ObstacleBase& obstacle, ObstacleBase* previousObstacle,
                                            bool isLastObstacle,
                                            const std::vector<ObstacleBase*>* obstacleSiblings) override;
    // A gravity-field position of this segment at the wall; it becomes the spawner's LastDashPosition.
    DashPositionPtr CreateGravityFieldDashPosition(glm::vec3 position, bool shouldActivateNextSegment,
                                                   ObstacleBase& obstacle);
};

}  // namespace game
