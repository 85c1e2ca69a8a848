/*
 * Drives a line renderer as a trail of points behind the engine. The renderer's own points are the
 * memory between frames: each late update reads back what was drawn last, pulls it towards the
 * engine and writes it out again. awake must come first, since it finds or adds the renderer and
 * sizes the buffer that the enable reset fills. Length and alpha are redrawn on a game-time
 * interval and held in between.
 */
#include "run/PlayerEngine.h"

#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace game {

void PlayerEngine::registerType(engine::TypeRegistry& types) {
    types.component<PlayerEngine>("PlayerEngine")
        .field("segmentsCount", &PlayerEngine::segmentsCount)
        .field("minTrailLength", &PlayerEngine::minTrailLength)
        .field("maxTrailLength", &PlayerEngine::maxTrailLength)
        .field("segmentStretchAmount", &PlayerEngine::segmentStretchAmount)
        .field("trailAlphaVariationAmount", &PlayerEngine::trailAlphaVariationAmount)
        .field("followCurve", &PlayerEngine::followCurve);
}

void PlayerEngine::awake() {
    // At least two points make a line, and the lower bound also keeps the divisions by the count
    // below away from zero.
    segmentsCount = std::max(segmentsCount, 2);
    lineRenderer_ = gameObject().getComponent<engine::LineRenderer>();
    if (lineRenderer_ == nullptr) {
        lineRenderer_ = &gameObject().addComponent<engine::LineRenderer>();
    }
    lineRenderer_->setUseWorldSpace(true);
    lineRenderer_->setPositionCount(segmentsCount);
    lineRendererPositions_.assign(static_cast<std::size_t>(segmentsCount), transform().position());
    // Kept as the untouched base colour: each random alpha is drawn from it, so the variation does
    // not build up from one draw to the next.
    startColor_ = lineRenderer_->startColor();
    randomStartColor_ = startColor_;
    randomTrailLength_ = minTrailLength;
}

void PlayerEngine::onEnable() {
    ResetSegments();
}

void PlayerEngine::lateUpdate() {
    UpdateSegments();
}

// Gathers all points on the engine, so a flame that is enabled again does not stretch from where
// it was last drawn.
void PlayerEngine::ResetSegments() {
    std::fill(lineRendererPositions_.begin(), lineRendererPositions_.end(), transform().position());
    lineRenderer_->setPositions(lineRendererPositions_);
}

void PlayerEngine::UpdateSegments() {
    const double now = engine::Time::time();
    if (now >= previousRandomizationsTime_ + RANDOMIZATION_INTERVAL) {
        // Set to now rather than moved on by one interval, so a long frame causes a single redraw
        // and no catching up.
        previousRandomizationsTime_ = now;
        engine::Random& random = engine::Random::game();
        // The base alpha is the upper end: with a base of 1 and a variation of 0.5 the alpha falls
        // between 0.5 and 1.
        randomStartColor_.a = random.range(startColor_.a - trailAlphaVariationAmount, startColor_.a);
        randomTrailLength_ = random.range(minTrailLength, maxTrailLength);
    }
    // Copied into this component's own buffer, not a fresh list: this runs every frame.
    const std::vector<glm::vec3>& drawn = lineRenderer_->positions();
    lineRendererPositions_.assign(drawn.begin(), drawn.end());
    // Points the renderer did not have yet start on the engine; surplus ones are cut off.
    lineRendererPositions_.resize(static_cast<std::size_t>(segmentsCount), transform().position());
    const glm::vec3 engineAt = transform().position();
    // The line is drawn in world space, so the ship's scale does not reach it: the flame shrinks with the
    // ship (its death, its revival) and is not drawn while the ship is gone.
    const float shipScale = std::abs(transform().lossyScale().y);
    lineRenderer_->setEnabled(shipScale > HIDDEN_SCALE);
    // The cap at 1 lets a shrinking ship shorten the flame but keeps an enlarged one from
    // lengthening it.
    const float trailLength = randomTrailLength_ * std::min(shipScale, 1.0f);
    const auto count = static_cast<float>(segmentsCount);
    for (int j = 0; j < segmentsCount; ++j) {
        glm::vec3& point = lineRendererPositions_[static_cast<std::size_t>(j)];
        const auto step = static_cast<float>(j);
        point.x = std::lerp(point.x, engineAt.x, followCurve.evaluate(step / count));
        // Where the point would hang with no lag. With a trail length of 0.6 and 10 points, point
        // 5 hangs 0.3 below the engine.
        const float hanging = engineAt.y - step * trailLength / count;
        // The blend favours the previous height more the further down the line a point is. With a
        // stretch of 0.1, point 0 takes the engine's height exactly and point 5 stops halfway
        // between its hanging height and its last one. The clamp keeps long lines from
        // overshooting past the old height.
        point.y = std::lerp(hanging, point.y, std::clamp(step * segmentStretchAmount, 0.0f, 1.0f));
    }
    // Point by point into the line's own storage, which is reused.
    if (lineRenderer_->positionCount() != segmentsCount) {
        // The count has to match before the loop writes by index.
        lineRenderer_->setPositionCount(segmentsCount);
    }
    for (int j = 0; j < segmentsCount; ++j) {
        lineRenderer_->setPosition(j, lineRendererPositions_[static_cast<std::size_t>(j)]);
    }
    lineRenderer_->setStartColor(randomStartColor_);
}

}  // namespace game
