/*
 * Turns a curve into evenly spaced samples and answers speed and distance questions by crossing
 * the pieces between them one at a time. Setting a curve samples it first and caches its
 * whole-range average second, because that average is worked out from the samples. The
 * average-speed and travel calculations clear and fill the same static buffer, so neither may call
 * the other midway. EvaluateAverage reads the stored samples instead, which lets it run while that
 * buffer is being walked.
 */
#include "run/InterpolationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

std::vector<glm::vec2> InterpolationCurve::pointsBuffer_;

namespace {

// Equal within the float tolerance of the value's size.
bool approximately(float a, float b) {
    // The relative part is a millionth of the larger value; the fixed part, about 9.5e-7, takes
    // over near zero, where a purely relative tolerance would shrink to nothing.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8.0f);
}

}  // namespace

InterpolationCurve::InterpolationCurve(engine::Curve curve, int sampling) : sampling_(sampling) {
    setAnimationCurve(std::move(curve));
}

void InterpolationCurve::setAnimationCurve(engine::Curve curve) {
    animationCurve_ = std::move(curve);
    sample();
    CacheAverageSpeed();
}

void InterpolationCurve::sample() {
    // At least one interval, so a sampling of 0 or less never divides by zero. With 20 intervals
    // this makes 21 points, 0.05 apart, and the last falls exactly on x = 1.
    const int intervals = std::max(1, sampling_);
    points_.clear();
    points_.reserve(static_cast<std::size_t>(intervals) + 1);
    for (int i = 0; i <= intervals; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(intervals);
        points_.emplace_back(x, animationCurve_.evaluate(x));
    }
}

void InterpolationCurve::CacheAverageSpeed() {
    // A minimum speed of 0 turns clamping off, so the cache holds the plain curve's average;
    // EvaluateAverageSpeed hands it out for that same case.
    cachedAverageSpeed_ = CalculateAverageSpeed(0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
}

float InterpolationCurve::Evaluate(float curveX, bool isCurveReversed) const {
    return animationCurve_.evaluate(isCurveReversed ? 1.0f - curveX : curveX);
}

float InterpolationCurve::GetMovementCurveX(float localPositionX, float leftMovementDistanceLimit,
                                            float rightMovementDistanceLimit) {
    // With limits 2 and 6, a body at 0 lies 2 / 8 = 0.25 along the span. A position outside the
    // limits gives a value outside [0, 1].
    const float span = leftMovementDistanceLimit + rightMovementDistanceLimit;
    // A span of no length has one place: its start.
    return span != 0.0f ? (localPositionX + leftMovementDistanceLimit) / span : 0.0f;
}

float InterpolationCurve::EvaluateMovementInterpolation(float localPositionX, float leftMovementDistanceLimit,
                                                        float rightMovementDistanceLimit,
                                                        bool isCurveReversed) const {
    return Evaluate(GetMovementCurveX(localPositionX, leftMovementDistanceLimit, rightMovementDistanceLimit),
                    isCurveReversed);
}

float InterpolationCurve::EvaluateRotationInterpolation(float rotationZ, float minRotationZ,
                                                        float maxRotationZ, bool isCurveReversed) const {
    float t = 0.0f;
    if (maxRotationZ != minRotationZ) {
        // A rotation of 15 between -30 and 30 gives 45 / 60 = 0.75.
        t = std::clamp((rotationZ - minRotationZ) / (maxRotationZ - minRotationZ), 0.0f, 1.0f);
    }
    return Evaluate(t, isCurveReversed);
}

float InterpolationCurve::clamped(float value, float x, float minSpeed, float minSpeedLeftX,
                                  float minSpeedRightX) {
    // A minimum of 0 means no floor at all, so even negative curve values pass; otherwise both
    // ends of the x range count as inside.
    if (minSpeed != 0.0f && minSpeedLeftX <= x && x <= minSpeedRightX) {
        return std::max(value, minSpeed);
    }
    return value;
}

float InterpolationCurve::EvaluateAverage(float leftX, float rightX, float minSpeed, float minSpeedLeftX,
                                          float minSpeedRightX) const {
    float total = clamped(Evaluate(leftX, false), leftX, minSpeed, minSpeedLeftX, minSpeedRightX) +
                  clamped(Evaluate(rightX, false), rightX, minSpeed, minSpeedLeftX, minSpeedRightX);
    // Both ends are counted from the start, so the division cannot be by zero. Between
    // neighbouring samples nothing is added and the result is the mean of the two ends.
    int count = 2;
    for (const glm::vec2& p : points_) {
        if (leftX < p.x && p.x < rightX) {
            total += clamped(p.y, p.x, minSpeed, minSpeedLeftX, minSpeedRightX);
            ++count;
        }
    }
    return total / static_cast<float>(count);
}

float InterpolationCurve::CalculateAverageSpeed(float leftX, float rightX, float minSpeed,
                                                float minSpeedLeftX, float minSpeedRightX) const {
    // Without this, equal ends would add no time and the result would be 0 instead of the speed at
    // that place.
    if (approximately(leftX, rightX)) {
        return Evaluate(leftX, false);
    }
    const float lo = std::min(leftX, rightX);
    const float hi = std::max(leftX, rightX);
    pointsBuffer_.clear();
    pointsBuffer_.emplace_back(lo, Evaluate(lo, false));
    for (const glm::vec2& p : points_) {
        if (lo < p.x && p.x < hi) {
            pointsBuffer_.push_back(p);
        }
    }
    pointsBuffer_.emplace_back(hi, Evaluate(hi, false));
    double time = 0.0;
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < pointsBuffer_.size(); ++i) {
        const float w = pointsBuffer_[i + 1].x - pointsBuffer_[i].x;
        const float s = EvaluateAverage(pointsBuffer_[i].x, pointsBuffer_[i + 1].x, minSpeed, minSpeedLeftX,
                                        minSpeedRightX);
        if (s <= 0.0f) {
            return 0.0f;  // a piece the body never crosses: no average speed over the range
        }
        // Times add up, not speeds: two halves at speeds 1 and 3 take 0.5 + 0.167, so the average
        // is 1 / 0.667 = 1.5 rather than 2.
        time += w / s;
        length += w;
    }
    return time > 0.0 ? static_cast<float>(length / time) : 0.0f;
}

float InterpolationCurve::EvaluateAverageSpeed(float leftX, float rightX, float minSpeed, float minSpeedLeftX,
                                               float minSpeedRightX) const {
    if (leftX == 0.0f && rightX == 1.0f && minSpeed == 0.0f) {
        return cachedAverageSpeed_;
    }
    return CalculateAverageSpeed(leftX, rightX, minSpeed, minSpeedLeftX, minSpeedRightX);
}

float InterpolationCurve::EvaluateTravelDistance(float localPositionX, float leftMovementDistanceLimit,
                                                 float rightMovementDistanceLimit, float movementSpeed,
                                                 float direction, float deltaTime, bool isOvershotCompensated,
                                                 float minSpeed, float minSpeedLeftX,
                                                 float minSpeedRightX) const {
    const float span = leftMovementDistanceLimit + rightMovementDistanceLimit;
    // The negated comparisons also turn away NaN, and a curve without samples must stop here
    // because the walk back further down starts at size() - 1.
    if (!(span > 0.0f) || !(movementSpeed > 0.0f) || !(deltaTime > 0.0f) || points_.empty()) {
        return 0.0f;  // nothing to cross, no speed or no time: the body stays
    }
    const float x0 = (localPositionX + leftMovementDistanceLimit) / span;
    pointsBuffer_.clear();
    pointsBuffer_.emplace_back(x0, Evaluate(x0, false));
    if (direction > 0.0f) {
        for (const glm::vec2& p : points_) {
            if (p.x > x0) {
                pointsBuffer_.push_back(p);
            }
        }
    } else {
        // Backwards the samples are needed in falling x, so that each buffer entry is the next
        // place the body reaches.
        for (auto p = points_.rbegin(); p != points_.rend(); ++p) {
            if (p->x < x0) {
                pointsBuffer_.push_back(*p);
            }
        }
    }

    double t = 0.0;
    double travelled = 0.0;
    // One piece at its mean speed; true once the frame's time has run out inside it.
    auto cross = [&](glm::vec2 a, glm::vec2 b) {
        const float s =
            EvaluateAverage(std::min(a.x, b.x), std::max(a.x, b.x), minSpeed, minSpeedLeftX, minSpeedRightX);
        const double speed = static_cast<double>(s) * movementSpeed;
        if (!(speed > 0.0)) {
            return true;  // a piece of no speed holds the body for the rest of the frame
        }
        const double len = static_cast<double>(span) * std::abs(a.x - b.x);
        t += len / speed;
        travelled += len;
        // The piece was added whole, so the part beyond the frame is taken back: at speed 10 with
        // t = 0.12 and deltaTime = 0.1, a length of 0.2 is removed.
        if (t > deltaTime) {
            travelled -= speed * (t - deltaTime);
            return true;
        }
        return false;
    };
    for (std::size_t i = 0; i + 1 < pointsBuffer_.size(); ++i) {
        if (cross(pointsBuffer_[i], pointsBuffer_[i + 1])) {
            return static_cast<float>(travelled) * direction;
        }
    }
    if (!isOvershotCompensated) {
        return static_cast<float>(travelled) * direction;
    }

    // Whole crossings of the span at the cached average speed, counted at once rather than looped.
    float last = direction;  // the direction of the last completed movement
    // A cached speed of 0 makes this infinite, and the finite test then skips the jump.
    const double crossing = span / (static_cast<double>(cachedAverageSpeed_) * movementSpeed);
    if (crossing > 0.0 && std::isfinite(crossing) && t + crossing < deltaTime) {
        double whole = std::floor((deltaTime - t) / crossing);
        // A frame that ends exactly on a turn keeps its last crossing for the piecewise walk: with
        // t = 0.25, crossings of 0.25 and a frame of 1, 3 becomes 2.
        if (t + whole * crossing >= deltaTime) {
            whole -= 1.0;
        }
        t += whole * crossing;
        travelled += whole * span;
        // An odd number of crossings leaves the body at the other end, so the remaining walk must
        // start there.
        if (std::fmod(whole, 2.0) != 0.0) {
            last = -last;
        }
    }
    // The rest: a partial crossing back from the end the last movement reached.
    if (last >= 0.0f) {
        for (std::size_t i = points_.size() - 1; i > 0; --i) {
            if (cross(points_[i], points_[i - 1])) {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
            if (cross(points_[i], points_[i + 1])) {
                break;
            }
        }
    }
    return static_cast<float>(travelled) * direction;
}

}  // namespace game
