#pragma once
// Strip: turns a polyline with a width and colour per point into quads for lines and trails. Joints
// share their corners (the corner lies on the mean of the two segments' normals, stretched to keep the
// width, at most twice), so a bent line has no gaps. With a texture, u runs along the strip and is cut
// into pieces at whole numbers, since SDL takes texture coordinates only within 0..1: that is how a
// texture repeats along a line and how a scrolled offset moves it.

#include "engine/Colour.h"
#include "engine/DrawContext.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

struct StripPoint {
    glm::vec2 position;  // world units
    float width = 0.1f;  // world units
    Colour color;
    float u = 0.0f;  // texture coordinate along the strip
};

// Adds the strip's quads to the context's current run (use() must have been called).
void drawStrip(DrawContext& context, const std::vector<StripPoint>& points, bool textured);

}  // namespace engine
