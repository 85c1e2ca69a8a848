#pragma once
// LineRenderer: a strip through a list of points, in world space or in its object's local space, with
// StripRenderer's width and colour from the first point (t = 0) to the last (t = 1, by length). With a
// material texture, Stretch lays the texture once along the line and Tile repeats it every world unit; both
// take the material's main texture scale and offset (a scrolled offset moves it).

#include "engine/StripRenderer.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class TypeRegistry;

class LineRenderer : public StripRenderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    enum class TextureMode { Stretch, Tile };

    /* POINTS */
    [[nodiscard]] int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points are at the origin; fewer drops the last ones.
    void setPositionCount(int count);
    [[nodiscard]] glm::vec3 getPosition(int index) const;  // throws std::out_of_range
    void setPosition(int index, glm::vec3 position);       // throws std::out_of_range
    [[nodiscard]] const std::vector<glm::vec3>& positions() const { return positions_; }
    void setPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
    [[nodiscard]] std::vector<glm::vec3> positionList() const { return positions_; }
    [[nodiscard]] bool useWorldSpace() const { return useWorldSpace_; }
    void setUseWorldSpace(bool world) { useWorldSpace_ = world; }

    LineRenderer() : StripRenderer(0.1f, 0.1f, Colour::white()) {}

    [[nodiscard]] TextureMode textureMode() const { return textureMode_; }
    void setTextureMode(TextureMode mode) { textureMode_ = mode; }

    [[nodiscard]] std::optional<WorldRect> worldBounds() const override;
    void draw(DrawContext& context) override;

private:
    [[nodiscard]] glm::vec3 worldPoint(std::size_t index) const;

    std::vector<glm::vec3> positions_;
    bool useWorldSpace_ = true;
    TextureMode textureMode_ = TextureMode::Stretch;
};

}  // namespace engine
