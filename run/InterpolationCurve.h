#pragma once
// InterpolationCurve: a designer's curve over x in [0, 1] read as a speed factor along a span, with the
// samples the motion questions are answered from: how far a body travels in one frame (the ship's dash,
// obstacles swinging between limits) and its average speed over part of the span (segments time their
// obstacles against the ship's dashes with it). Each piece between two samples is crossed at the mean of
// the (clamped) values at its ends.
//
// Main thread only: every curve shares one scratch buffer, so two calculations never interleave.

#include "engine/Curve.h"

#include <glm/vec2.hpp>

#include <vector>

namespace game {

class InterpolationCurve {
public:
    InterpolationCurve() = default;
    // Samples the curve into sampling intervals and stores its average speed.
    explicit InterpolationCurve(engine::Curve curve, int sampling = 20);

    [[nodiscard]] const engine::Curve& AnimationCurve() const { return animationCurve_; }
    [[nodiscard]] const std::vector<glm::vec2>& Points() const { return points_; }
    [[nodiscard]] int Sampling() const { return sampling_; }
    void setSampling(int sampling) { sampling_ = sampling; }
    [[nodiscard]] float CachedAverageSpeed() const { return cachedAverageSpeed_; }

    // Authoring: (re)make the samples from the curve (ascending x from 0 to 1, sampling intervals), and
    // store the whole-curve average speed; content loading runs both.
    void setAnimationCurve(engine::Curve curve);
    void sample();
    void setPoints(std::vector<glm::vec2> points) { points_ = std::move(points); }
    void CacheAverageSpeed();
    void ClearCachedAverageSpeed() { cachedAverageSpeed_ = 0.0f; }

    // The curve at curveX, or at 1 - curveX when reversed.
    [[nodiscard]] float Evaluate(float curveX, bool isCurveReversed) const;
    // A local x in the span [-left, +right] as x in [0, 1].
    [[nodiscard]] static float GetMovementCurveX(float localPositionX, float leftMovementDistanceLimit,
                                                 float rightMovementDistanceLimit);
    [[nodiscard]] float EvaluateMovementInterpolation(float localPositionX, float leftMovementDistanceLimit,
                                                      float rightMovementDistanceLimit,
                                                      bool isCurveReversed) const;
    // At (rotationZ - min) / (max - min) clamped to [0, 1]; at 0 when min = max.
    [[nodiscard]] float EvaluateRotationInterpolation(float rotationZ, float minRotationZ, float maxRotationZ,
                                                      bool isCurveReversed) const;

    // Mean of the clamped values: the curve at both ends and the stored samples strictly inside.
    [[nodiscard]] float EvaluateAverage(float leftX, float rightX, float minSpeed, float minSpeedLeftX,
                                        float minSpeedRightX) const;
    // The distance-weighted harmonic mean of the piece speeds over [leftX, rightX]; the plain curve value
    // when both ends are (approximately) equal.
    [[nodiscard]] float CalculateAverageSpeed(float leftX, float rightX, float minSpeed, float minSpeedLeftX,
                                              float minSpeedRightX) const;
    // CachedAverageSpeed for (0, 1) with minSpeed exactly 0, else CalculateAverageSpeed.
    [[nodiscard]] float EvaluateAverageSpeed(float leftX, float rightX, float minSpeed, float minSpeedLeftX,
                                             float minSpeedRightX) const;
    // The signed path length travelled in deltaTime from localPositionX in direction (sign) across the span
    // [-left, +right] at movementSpeed times the piece speeds. Without overshoot compensation the body
    // stops at the span's end; with it, it turns back at each end and the whole unfolded length returns.
    [[nodiscard]] float EvaluateTravelDistance(float localPositionX, float leftMovementDistanceLimit,
                                               float rightMovementDistanceLimit, float movementSpeed,
                                               float direction, float deltaTime, bool isOvershotCompensated,
                                               float minSpeed, float minSpeedLeftX,
                                               float minSpeedRightX) const;

private:
    [[nodiscard]] static float clamped(float value, float x, float minSpeed, float minSpeedLeftX,
                                       float minSpeedRightX);

    engine::Curve animationCurve_;
    std::vector<glm::vec2> points_;
    int sampling_ = 20;
    float cachedAverageSpeed_ = 0.0f;
    static std::vector<glm::vec2> pointsBuffer_;
};

// A plain named curve: a shared easing shape for obstacles and screen animations.
struct SimpleAnimationCurve {
    engine::Curve animationCurve;
    [[nodiscard]] const engine::Curve& AnimationCurve() const { return animationCurve; }
};

}  // namespace game
