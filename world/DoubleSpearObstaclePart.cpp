/*
 * Moves one spear along x to its target, where it reverses once and then either stops or
 * withdraws. Set-up works out the farthest approach distance, which scales the speed curve;
 * activation integrates that curve backwards from the target to find the starting place, and
 * MoveObstacle then plays the motion forwards. Reversing and stopping are written into the
 * property record itself, so later calls read the changed direction and speed.
 */
#include "world/DoubleSpearObstaclePart.h"

#include "engine/Transform.h"
#include "run/AudioManager.h"
#include "run/InterpolationCurve.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

bool approximatelyZero(float value) {
    return std::abs(value) < std::numeric_limits<float>::epsilon() * 8.0f;
}

}  // namespace

void DoubleSpearObstaclePart::Init(const ObstacleBaseProperties& properties) {
    if (!hasProps()) {
        adoptProps<DoubleSpearObstaclePartProperties>(properties);
    }
    // The cached pointer may belong to an earlier record, so it is dropped before the base set-up
    // runs.
    propsDS_ = nullptr;
    directionChanged_ = false;
    SpearObstacle::Init(Props());
}

DoubleSpearObstaclePartProperties& DoubleSpearObstaclePart::PropsDS() const {
    // The checked cast is made once per record; later calls in the frame loop reuse the pointer.
    if (propsDS_ == nullptr) {
        propsDS_ = &dynamic_cast<DoubleSpearObstaclePartProperties&>(Props());
    }
    return *propsDS_;
}

void DoubleSpearObstaclePart::InitializeRotationPoint() {
    // A rotating pair turns about the point where its parts meet.
    setRotationLocalPosition(holeTargetLocalPosition_);
    SpearObstacle::InitializeRotationPoint();
}

void DoubleSpearObstaclePart::Init() {
    SpearObstacle::Init();
    const float n = props_->NormalizedHoleTargetPositionX.value_or(0.0f);
    // In half widths, the right edge is 1 - n away and the left edge 1 + n. For n = 0.5 that gives
    // 0.5 and 1.5, so the distance is 1.5 half widths; a missing n counts as the centre.
    maxDistanceToTargetPosition_ = std::max(2.0f - (n + 1.0f), n + 1.0f) * PlayfieldHalfWidth;
    glm::vec3 p = holeTargetLocalPosition_;
    if (!approximatelyZero(props_->MovementSpeed)) {
        // The left part starts on the left and travels right, the right part the other way.
        p.x +=
            props_->MovementDirection > 0.0f ? -maxDistanceToTargetPosition_ : maxDistanceToTargetPosition_;
    }
    transform().setLocalPosition(p);
}

float DoubleSpearObstaclePart::approachSpeedFactor(float distanceToTarget) const {
    const ObstacleBaseProperties& props = Props();
    // The second test also keeps the division below from dividing by zero. With a maximum of 4, a
    // distance of 1 evaluates the curve at 0.75.
    if (!props.SpeedInterpolationCurve || maxDistanceToTargetPosition_ <= 0.0f) {
        return 1.0f;
    }
    // The curve's start at the starting distance, its end at the target.
    return props.SpeedInterpolationCurve->Evaluate(
        (maxDistanceToTargetPosition_ - distanceToTarget) / maxDistanceToTargetPosition_,
        props.IsSpeedInterpolationCurveReversed);
}

void DoubleSpearObstaclePart::ActivationInitialization() {
    // The part's own motion run backwards from its target: one straight approach (the bouncing between
    // limits of a standard wall would have it start moving away and never meet the ship).
    const ObstacleBaseProperties& props = Props();
    if (approximatelyZero(props.MovementSpeed)) {
        transform().setLocalPosition(holeTargetLocalPosition_);
        return;
    }
    // Midpoint integration: v1 estimates the speed at the start of a step, v2 takes it half a step
    // further out, and v2 moves the part. The last step is cut to what remains, so the steps add
    // up to the movement duration. Without a curve, speed 3 over 2 s gives a distance of 6.
    float distance = 0.0f;
    float remaining = obstacleMovementDuration_;
    while (remaining > 0.0f) {
        const float h = std::min(SimulationStep, remaining);
        const float v1 = props.MovementSpeed * approachSpeedFactor(distance);
        const float v2 = props.MovementSpeed * approachSpeedFactor(distance + v1 * h * 0.5f);
        distance += v2 * h;
        remaining -= h;
    }
    glm::vec3 p = holeTargetLocalPosition_;
    p.x += props.MovementDirection > 0.0f ? -distance : distance;
    transform().setLocalPosition(p);
    directionChanged_ = false;
}

void DoubleSpearObstaclePart::MoveObstacle(float deltaTime) {
    DoubleSpearObstaclePartProperties& props = PropsDS();
    if (approximatelyZero(props.MovementSpeed)) {
        if (props.ShakeAtTarget && !props.IsShaking) {
            props.IsShaking = true;
        }
        return;
    }
    const glm::vec3 t = holeTargetLocalPosition_;
    glm::vec3 p = transform().localPosition();
    float step = props.MovementSpeed * props.MovementDirection * deltaTime;
    step *= approachSpeedFactor(glm::distance(p, t));
    float x = p.x + step;
    // The overshoot is mirrored about the target so no travel is lost: with the target at 2 and x
    // at 2.2, the part lands on 1.8. directionChanged_ keeps this to a single turn.
    if (!directionChanged_ &&
        ((props.MovementDirection > 0.0f && x > t.x) || (props.MovementDirection < 0.0f && x < t.x))) {
        props.MovementDirection = -props.MovementDirection;
        directionChanged_ = true;
        AudioManager::Get().PlayObstacleChangeDirection(this);
        x = 2.0f * t.x - x;
    }
    if (directionChanged_ && props.StopMovingAtTarget) {
        transform().setLocalPosition(t);
        // Zero speed sends later calls into the stationary branch at the top.
        props.MovementSpeed = 0.0f;
        if (props.ShakeAtTarget) {
            props.IsShaking = true;
        }
        return;
    }
    p.x = x;
    transform().setLocalPosition(p);
}

void DoubleSpearObstaclePart::ResetForReuse() {
    SpearObstacle::ResetForReuse();
    maxDistanceToTargetPosition_ = 0.0f;
    directionChanged_ = false;
    propsDS_ = nullptr;
}

}  // namespace game
