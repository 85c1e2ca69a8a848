/*
 * Samples a float curve from keys sorted by time. The constructor sorts once, the factories all go
 * through it, and evaluation relies on that order for its end checks and binary search.
 */
#include "engine/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero; with slope 0 the pair becomes a jump, v0 up to t0 and v1
    // after it.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::easeInOut(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

Curve Curve::constant(float value) {
    return Curve({{0.0f, value, 0.0f, 0.0f}});
}

float Curve::startTime() const {
    return keys_.empty() ? 0.0f : keys_.front().time;
}

float Curve::endTime() const {
    return keys_.empty() ? 0.0f : keys_.back().time;
}

float Curve::evaluate(float time) const {
    if (keys_.empty()) {
        return 0.0f;
    }
    if (!(time > keys_.front().time)) {  // also NaN: the first value
        return keys_.front().value;
    }
    // Together with the check above, this ensures the search finds a key that has another before
    // it.
    if (time >= keys_.back().time) {
        return keys_.back().value;
    }
    // The segment [left, right] with left.time <= time < right.time; right.time > left.time.
    const auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                        [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k0 = *(right - 1);
    const Keyframe& k1 = *right;
    // Must precede the blend, where an infinite tangent times a zero weight gives NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
        return k0.value;
    }
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // With zero tangents, values 0 to 10 and s = 0.25, h01 is 0.15625, giving 1.5625.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
