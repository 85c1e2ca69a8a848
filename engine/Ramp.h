#pragma once
// Piecewise-linear values over a normalised time 0..1: the width of a trail or line along its length,
// particle size and colour over their lifetime. Ends are clamped; no keys means the constant given at
// construction. Small on purpose: shapes that need tangents use the keyframed curves instead.

#include "engine/Color.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace engine {

template <class T, T (*Mix)(T, T, float)>
class Ramp {
public:
    Ramp() = default;
    explicit Ramp(T constant) : keys_{{0.0f, constant}} {}
    Ramp(std::initializer_list<std::pair<float, T>> keys) : keys_(keys) { sortKeys(); }

    void setKeys(std::vector<std::pair<float, T>> keys) {
        keys_ = std::move(keys);
        sortKeys();
    }
    [[nodiscard]] const std::vector<std::pair<float, T>>& keys() const { return keys_; }
    [[nodiscard]] bool empty() const { return keys_.empty(); }

    [[nodiscard]] T evaluate(float t) const {
        if (keys_.empty()) {
            return T{};
        }
        if (t <= keys_.front().first) {
            return keys_.front().second;
        }
        if (t >= keys_.back().first) {
            return keys_.back().second;
        }
        const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                           [](float value, const auto& key) { return value < key.first; });
        const auto previous = next - 1;
        const float span = next->first - previous->first;
        const float f = span > 0.0f ? (t - previous->first) / span : 1.0f;
        return Mix(previous->second, next->second, f);
    }

private:
    void sortKeys() {
        std::stable_sort(keys_.begin(), keys_.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    }

    std::vector<std::pair<float, T>> keys_;
};

namespace ramp_detail {
constexpr float mixFloat(float from, float to, float t) {
    return from + (to - from) * t;
}
constexpr Color mixColor(Color from, Color to, float t) {
    return Color::lerp(from, to, t);
}
}  // namespace ramp_detail

using FloatRamp = Ramp<float, ramp_detail::mixFloat>;
using ColorRamp = Ramp<Color, ramp_detail::mixColor>;

}  // namespace engine
