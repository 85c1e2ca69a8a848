#pragma once
// A set of object layers (0 to 31) as a bit mask, for physics queries and the collision matrix.

#include <cstdint>
#include <initializer_list>

namespace engine {

struct LayerMask {
    static constexpr int kLayerCount = 32;

    std::uint32_t bits = 0;

    [[nodiscard]] static constexpr LayerMask all() { return LayerMask{0xFFFFFFFFu}; }
    [[nodiscard]] static constexpr LayerMask none() { return LayerMask{0}; }
    // Layers outside 0..31 are left out.
    [[nodiscard]] static constexpr LayerMask of(std::initializer_list<int> layers) {
        LayerMask mask;
        for (const int layer : layers) {
            mask = mask.with(layer);
        }
        return mask;
    }

    [[nodiscard]] constexpr bool contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (bits & (1u << layer)) != 0;
    }
    [[nodiscard]] constexpr LayerMask with(int layer) const {
        return layer >= 0 && layer < kLayerCount ? LayerMask{bits | (1u << layer)} : *this;
    }
    [[nodiscard]] constexpr LayerMask operator|(LayerMask other) const {
        return LayerMask{bits | other.bits};
    }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace engine
