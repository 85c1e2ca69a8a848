#pragma once
// Curve: a keyframed float curve evaluated as the common editor curve is. Between two keys the value
// follows a cubic Hermite spline built from the left key's out-tangent and the right key's in-tangent
// (slopes in value per time unit); before the first key and after the last the curve holds the end
// values (clamped). A key whose out-tangent or the next key's in-tangent is infinite holds its value
// until the next key (a constant, stepped segment). A curve without keys is 0 everywhere.
//
// Content writes a curve as {"keys": [[time, value, inTangent, outTangent], ...]} (tangents optional,
// 0 by default; "inf" for a constant step) or as a list of such keys.

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class Curve {
public:
    Curve() = default;
    // Keys are sorted by time; two keys at one time keep their order (a jump).
    explicit Curve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1), tangents the slope.
    [[nodiscard]] static Curve linear(float t0, float v0, float t1, float v1);
    // Zero tangents at both ends: slow in, slow out.
    [[nodiscard]] static Curve easeInOut(float t0, float v0, float t1, float v1);
    [[nodiscard]] static Curve constant(float value);

    [[nodiscard]] float evaluate(float time) const;
    [[nodiscard]] const std::vector<Keyframe>& keys() const { return keys_; }
    [[nodiscard]] bool empty() const { return keys_.empty(); }
    // Time of the first and last key (0 without keys).
    [[nodiscard]] float startTime() const;
    [[nodiscard]] float endTime() const;

    friend bool operator==(const Curve&, const Curve&) = default;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
