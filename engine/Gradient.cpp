/*
 * Evaluates a gradient by sampling its colour keys and alpha keys separately through one shared
 * template. The constructor sorts both lists, which the binary search in sample depends on.
 */
#include "engine/Gradient.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

template <class Key>
void sortKeys(std::vector<Key>& keys) {
    // Stable, so keys with equal times keep their given order and form a hard step there.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The value of a key list at time: held outside the keys, blended (or held, in fixed mode) between.
template <class Key, class V, class Get, class Blend>
V sample(const std::vector<Key>& keys, float time, Gradient::Mode mode, V fallback, Get get, Blend blend) {
    if (keys.empty()) {
        return fallback;
    }
    // Written negated so that a NaN time takes the first key instead of reaching the search.
    if (!(time > keys.front().time)) {
        return get(keys.front());
    }
    if (time >= keys.back().time) {
        return get(keys.back());
    }
    // The checks above guarantee a key on each side, with k1 strictly later, so the division is
    // never by zero. Keys at 0, 0.5 and 1 with time 0.75 blend the last two by 0.5.
    const auto right = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](float t, const Key& key) { return t < key.time; });
    const Key& k0 = *(right - 1);
    const Key& k1 = *right;
    if (mode == Gradient::Mode::Fixed) {
        return get(k0);
    }
    return blend(get(k0), get(k1), (time - k0.time) / (k1.time - k0.time));
}

}  // namespace

Gradient::Gradient(std::vector<ColourKey> colours, std::vector<AlphaKey> alphas, Mode mode)
    : colours_(std::move(colours)), alphas_(std::move(alphas)), mode_(mode) {
    sortKeys(colours_);
    sortKeys(alphas_);
}

Colour Gradient::evaluate(float time) const {
    Colour colour = sample(
        colours_, time, mode_, Colour{}, [](const ColourKey& key) { return key.colour; },
        [](const Colour& a, const Colour& b, float t) { return Colour::lerp(a, b, t); });
    // Replaces any alpha the colour keys carried.
    colour.a = sample(
        alphas_, time, mode_, 1.0f, [](const AlphaKey& key) { return key.alpha; },
        [](float a, float b, float t) { return a + (b - a) * t; });
    return colour;
}

}  // namespace engine
