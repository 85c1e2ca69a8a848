#pragma once
// PlayerEngine: the flickering exhaust flame under the ship's engine, a line of points drawn by the line
// renderer on its object. The first point sits on the engine; each later one follows the engine's x less
// closely (followCurve) and hangs a step lower, lagging behind the engine's climb, so the flame bends and
// stretches as the ship moves. Its length and its start colour's alpha are drawn anew at most 60 times a
// game second, whatever the frame rate. Runs after the frame's updates, after the ship and the probe.

#include "engine/Colour.h"
#include "engine/Component.h"
#include "engine/Curve.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class LineRenderer;
class TypeRegistry;
}  // namespace engine

namespace game {

class PlayerEngine : public engine::Component {
public:
    static constexpr float RANDOMIZATION_INTERVAL = 1.0f / 60.0f;
    static constexpr float HIDDEN_SCALE = 0.01f;  // the ship's scale below which the flame is not drawn

    int segmentsCount = 10;
    float minTrailLength = 0.3f;
    float maxTrailLength = 0.6f;
    float segmentStretchAmount = 0.1f;
    float trailAlphaVariationAmount = 0.5f;
    engine::Curve followCurve = engine::Curve::linear(0.0f, 1.0f, 1.0f, 0.35f);

    [[nodiscard]] float trailLength() const { return randomTrailLength_; }
    [[nodiscard]] engine::Colour startColour() const { return randomStartColor_; }

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;
    static void registerType(engine::TypeRegistry& types);

private:
    void ResetSegments();
    void UpdateSegments();

    engine::LineRenderer* lineRenderer_ = nullptr;
    std::vector<glm::vec3> lineRendererPositions_;
    engine::Colour startColor_ = engine::Colour::white();
    engine::Colour randomStartColor_ = engine::Colour::white();
    double previousRandomizationsTime_ = 0.0;
    float randomTrailLength_ = 0.3f;
};

}  // namespace game
