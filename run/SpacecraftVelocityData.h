#pragma once
// SpacecraftVelocityData: a ship's motion tuning: its idle drift, attract-scroll climb, dash velocity and
// chain increase (units per second, y up), and the speed shapes of an ordinary and a long-distance dash.

#include "engine/Curve.h"

#include <glm/vec2.hpp>

namespace engine {
class TypeRegistry;
}

namespace game {

struct SpacecraftVelocityData {
    glm::vec2 IdleVelocity{0.0f, 0.6f};
    glm::vec2 AutoScrollingVelocity{0.0f, 2.0f};
    glm::vec2 DashVelocity{0.0f, 30.0f};
    glm::vec2 DeshVelocityChainIncrease{0.0f, 2.0f};
    engine::Curve SpeedEaseCurve;
    engine::Curve SpeedEaseCurveLongDistance;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
