/*
 * Turns a list of points into strip points, each with a position, width, colour and texture
 * coordinate, and passes them to drawPoints. Bounds and drawing both read the points through
 * worldPoint, so the choice between world and local space is made in one place. With fewer than
 * two points there are no bounds and nothing is drawn.
 */
#include "engine/LineRenderer.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/Transform.h"

#include <glm/geometric.hpp>

#include <stdexcept>

namespace engine {

void LineRenderer::setPositionCount(int count) {
    positions_.resize(static_cast<std::size_t>(std::max(0, count)), glm::vec3(0.0f));
}

// A negative index becomes a huge unsigned value in the cast, so at() throws for it as it does for
// one past the end.
glm::vec3 LineRenderer::getPosition(int index) const {
    return positions_.at(static_cast<std::size_t>(index));
}

void LineRenderer::setPosition(int index, glm::vec3 position) {
    positions_.at(static_cast<std::size_t>(index)) = position;
}

// The index is not checked here: callers must keep it below positions_.size().
glm::vec3 LineRenderer::worldPoint(std::size_t index) const {
    return useWorldSpace_ ? positions_[index] : transform().transformPoint(positions_[index]);
}

std::optional<WorldRect> LineRenderer::worldBounds() const {
    if (positions_.size() < 2) {
        return std::nullopt;
    }
    WorldRect bounds = WorldRect::around(glm::vec2(worldPoint(0)));
    for (std::size_t i = 1; i < positions_.size(); ++i) {
        bounds.include(glm::vec2(worldPoint(i)));
    }
    // The box so far holds only the points, so it grows by the widest width on every side to take
    // in the strip around them.
    const float margin = widest();
    return WorldRect{bounds.minX - margin, bounds.minY - margin, bounds.maxX + margin, bounds.maxY + margin};
}

void LineRenderer::draw(DrawContext& context) {
    const std::size_t count = positions_.size();
    if (count < 2) {
        return;
    }
    static std::vector<StripPoint> points;  // main thread only; reused between calls
    points.clear();
    // Running length up to each point, measured in x and y only. Points (0, 0), (3, 4), (3, 10)
    // give 0, 5, 11, so t is 0, 0.45 and 1.
    std::vector<float> distance(count, 0.0f);
    glm::vec3 previous = worldPoint(0);
    for (std::size_t i = 1; i < count; ++i) {
        const glm::vec3 p = worldPoint(i);
        distance[i] = distance[i - 1] + glm::length(glm::vec2(p - previous));
        previous = p;
    }
    const float total = distance.back();
    const std::shared_ptr<Material>& material = sharedMaterial();
    const glm::vec2 scale = material ? material->mainTextureScale() : glm::vec2(1.0f);
    const glm::vec2 offset = material ? material->mainTextureOffset() : glm::vec2(0.0f);
    const Colour tint = materialColor();
    for (std::size_t i = 0; i < count; ++i) {
        // When all the points coincide the total is 0 and cannot divide, so t is spread by index:
        // three points get 0, 0.5 and 1.
        const float t =
            total > 0.0f ? distance[i] / total : static_cast<float>(i) / static_cast<float>(count - 1);
        // Tile keeps the plain distance: 3 units along, with scale 2 and offset 0.5, the
        // coordinate is 6.5.
        const float along = textureMode_ == TextureMode::Tile ? distance[i] : t;
        points.push_back(
            {glm::vec2(worldPoint(i)), widthAt(t), colorAt(t) * tint, along * scale.x + offset.x});
    }
    drawPoints(context, points);
}

void LineRenderer::registerType(TypeRegistry& types) {
    types.enumeration<TextureMode>("LineTextureMode",
                                   {{"Stretch", TextureMode::Stretch}, {"Tile", TextureMode::Tile}});
    auto type = types.component<LineRenderer>("LineRenderer");
    addLookFields(addRendererFields(type))
        .property("positions", &LineRenderer::positionList, &LineRenderer::setPositions)
        .property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::setUseWorldSpace)
        .property("textureMode", &LineRenderer::textureMode, &LineRenderer::setTextureMode);
}

}  // namespace engine
