#pragma once
// Sprite: a region of a piece of Art with a pivot and a scale. Sprites are small values shared by the
// renderers that draw them; the pixels live in the Art and in the renderer's texture cache.

#include "engine/Art.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <filesystem>
#include <memory>

namespace engine {

struct Sprite {
    std::shared_ptr<const Art> art;
    // The region in the art's own pixels, x right and y down from the top left; empty means the whole art.
    glm::vec4 region{0.0f};  // x, y, width, height
    // Where the object's origin lies inside the region: (0, 0) bottom left, (1, 1) top right.
    glm::vec2 pivot{0.5f, 0.5f};
    // Art pixels per world unit: a 100-pixel picture at 100 is one unit wide.
    float pixelsPerUnit = 100.0f;
    // Borders of a sliced sprite in art pixels (left, bottom, right, top): corners keep their size.
    glm::vec4 border{0.0f};

    // The whole of the art at path (Art::load; throws LoadError).
    static Sprite load(const std::filesystem::path& path, float pixelsPerUnit = 100.0f,
                       glm::vec2 pivot = {0.5f, 0.5f});

    [[nodiscard]] bool valid() const { return art != nullptr; }
    // The region actually used (the whole art when region is empty).
    [[nodiscard]] glm::vec4 rect() const;
    // The region's size in world units.
    [[nodiscard]] glm::vec2 worldSize() const;
};

}  // namespace engine
