/*
 * Turns a sprite and its draw mode into textured quads. draw() fetches a texture at the size
 * shown, then fills a list of patches in local space: one for Simple, up to nine for Sliced, a
 * grid for Tiled. Flips, the object's matrix and the colour are applied afterwards, in one loop
 * shared by the three modes. spritePath() and setSpritePath() let content name the art by its
 * path.
 */
#include "engine/SpriteRenderer.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// One textured rectangle in the sprite's local space: corners x0..x1, y0..y1 (y up) and the matching
// texture coordinates u0..u1, v0 (at y0) and v1 (at y1).
struct Patch {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

}  // namespace

// Used by worldBounds() and draw() alike; size_ has no effect in Simple mode.
glm::vec2 SpriteRenderer::drawnSize() const {
    return drawMode_ == DrawMode::Simple ? sprite_.worldSize() : size_;
}

std::optional<WorldRect> SpriteRenderer::worldBounds() const {
    if (!sprite_.valid()) {
        return std::nullopt;
    }
    const glm::vec2 size = drawnSize();
    // The pivot is a fraction of the size, so a 2 by 1 sprite with pivot (0.5, 0.5) starts at (-1,
    // -0.5).
    const glm::vec2 origin = -sprite_.pivot * size;
    const glm::mat4 m = transform().localToWorldMatrix();
    const glm::vec2 corners[4] = {origin, origin + glm::vec2(size.x, 0.0f), origin + size,
                                  origin + glm::vec2(0.0f, size.y)};
    std::optional<WorldRect> bounds;
    // A rotated rectangle can have its extremes at any corner, so all four are transformed; the
    // first one seeds the box.
    for (const glm::vec2& corner : corners) {
        const glm::vec2 p(m * glm::vec4(corner, 0.0f, 1.0f));
        if (!bounds) {
            bounds = WorldRect::around(p);
        } else {
            bounds->include(p);
        }
    }
    return bounds;
}

void SpriteRenderer::draw(DrawContext& context) {
    if (!sprite_.valid()) {
        return;
    }
    const float ppu = sprite_.pixelsPerUnit > 0.0f ? sprite_.pixelsPerUnit : 100.0f;
    // Rasterised at the size the object shows it; a stretched sprite takes its smaller side's scale, so
    // that a long wall does not ask for a huge picture.
    const glm::vec3 scale = transform().lossyScale();
    const float shown = std::min(std::abs(scale.x), std::abs(scale.y));
    // Skips an object flattened to almost nothing; the negated test also catches a NaN that
    // reaches shown.
    if (!(shown > 1e-4f)) {
        return;
    }
    // The second argument is world units per art pixel: an object scale of 2 at 100 pixels per
    // unit gives 0.02.
    const TextureRef texture = context.texture(sprite_.art, shown / ppu);
    if (!texture) {
        return;
    }
    const glm::vec4 region = sprite_.rect();
    const float artWidth = static_cast<float>(sprite_.art->width());
    const float artHeight = static_cast<float>(sprite_.art->height());
    // Texture coordinates of the region: u right, v down; the region's bottom is its larger v.
    const float uMin = region.x / artWidth;
    const float uMax = (region.x + region.z) / artWidth;
    const float vTop = region.y / artHeight;
    const float vBottom = (region.y + region.w) / artHeight;

    const glm::vec2 size = drawnSize();
    const glm::vec2 origin = -sprite_.pivot * size;
    // Reused between calls: drawing runs on the main thread only.
    static std::vector<Patch> patches;
    patches.clear();
    if (drawMode_ == DrawMode::Simple) {
        patches.push_back(
            {origin.x, origin.y, origin.x + size.x, origin.y + size.y, uMin, vBottom, uMax, vTop});
    } else if (drawMode_ == DrawMode::Sliced) {
        // Three columns and rows: fixed corners, stretched middles. Borders larger than the size shrink.
        const glm::vec4 b = sprite_.border / ppu;  // left, bottom, right, top in world units
        // Two opposite borders wider than the size shrink by one factor until they just meet:
        // borders of 0.6 and 0.6 on a width of 0.9 give sx = 0.75, so each takes 0.45 and the
        // middle column has no width.
        const float sx = (b.x + b.z) > size.x && (b.x + b.z) > 0.0f ? size.x / (b.x + b.z) : 1.0f;
        const float sy = (b.y + b.w) > size.y && (b.y + b.w) > 0.0f ? size.y / (b.y + b.w) : 1.0f;
        const float xs[4] = {origin.x, origin.x + b.x * sx, origin.x + size.x - b.z * sx, origin.x + size.x};
        const float ys[4] = {origin.y, origin.y + b.y * sy, origin.y + size.y - b.w * sy, origin.y + size.y};
        // The texture is cut at the unshrunk borders, so a shrunk corner still shows its whole
        // picture, only smaller.
        const float us[4] = {uMin, (region.x + sprite_.border.x) / artWidth,
                             (region.x + region.z - sprite_.border.z) / artWidth, uMax};
        // v runs down while y runs up: the list starts at the region's bottom, and the bottom
        // border is taken off the larger v.
        const float vs[4] = {vBottom, (region.y + region.w - sprite_.border.y) / artHeight,
                             (region.y + sprite_.border.w) / artHeight, vTop};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Leaves out cells without area, such as those of a border that is zero.
                if (xs[column + 1] > xs[column] && ys[row + 1] > ys[row]) {
                    patches.push_back({xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row],
                                       us[column + 1], vs[row + 1]});
                }
            }
        }
    } else {
        const glm::vec2 tile = sprite_.worldSize();
        if (tile.x <= 0.0f || tile.y <= 0.0f) {
            return;
        }
        // Bounded so that a tiny sprite on a huge area cannot make millions of quads.
        const int columns = std::min(256, static_cast<int>(std::ceil(size.x / tile.x)));
        const int rows = std::min(256, static_cast<int>(std::ceil(size.y / tile.y)));
        for (int row = 0; row < rows; ++row) {
            const float y0 = origin.y + static_cast<float>(row) * tile.y;
            // The last row is cut at the edge and its texture by the same share: a height of 2.5
            // with tiles of 1 makes three rows, the last 0.5 high, so vCut lies halfway between
            // vBottom and vTop.
            const float y1 = std::min(y0 + tile.y, origin.y + size.y);
            const float vCut = vBottom + (vTop - vBottom) * ((y1 - y0) / tile.y);
            for (int column = 0; column < columns; ++column) {
                const float x0 = origin.x + static_cast<float>(column) * tile.x;
                const float x1 = std::min(x0 + tile.x, origin.x + size.x);
                const float uCut = uMin + (uMax - uMin) * ((x1 - x0) / tile.x);
                patches.push_back({x0, y0, x1, y1, uMin, vBottom, uCut, vCut});
            }
        }
    }

    const glm::mat4 m = transform().localToWorldMatrix();
    const SDL_Color color = toSdl(color_ * materialColor());
    // A flip mirrors the corner positions about the object's origin and leaves the texture
    // coordinates alone, so with a pivot off centre the picture moves to the other side of the
    // origin.
    const float fx = flipX_ ? -1.0f : 1.0f;
    const float fy = flipY_ ? -1.0f : 1.0f;
    context.use(texture.texture, blendMode());
    for (const Patch& p : patches) {
        context.addQuad(makeVertex(context.toScreen(m, {p.x0 * fx, p.y0 * fy}), color, p.u0, p.v0),
                        makeVertex(context.toScreen(m, {p.x1 * fx, p.y0 * fy}), color, p.u1, p.v0),
                        makeVertex(context.toScreen(m, {p.x1 * fx, p.y1 * fy}), color, p.u1, p.v1),
                        makeVertex(context.toScreen(m, {p.x0 * fx, p.y1 * fy}), color, p.u0, p.v1));
    }
}

std::string SpriteRenderer::spritePath() const {
    return sprite_.art ? sprite_.art->path().string() : std::string();
}

// An empty path removes the art, after which draw() does nothing and worldBounds() is empty.
// Region and border stay as they were. If the load throws, the former art is kept.
void SpriteRenderer::setSpritePath(std::string path) {
    sprite_.art = path.empty() ? nullptr : Art::load(path);
}

void SpriteRenderer::registerType(TypeRegistry& types) {
    types.enumeration<BlendMode>("BlendMode",
                                 {{"Alpha", BlendMode::Alpha}, {"Additive", BlendMode::Additive}});
    types.enumeration<DrawMode>(
        "SpriteDrawMode",
        {{"Simple", DrawMode::Simple}, {"Sliced", DrawMode::Sliced}, {"Tiled", DrawMode::Tiled}});
    auto type = types.component<SpriteRenderer>("SpriteRenderer");
    addRendererFields(type)
        .property("sprite", &SpriteRenderer::spritePath, &SpriteRenderer::setSpritePath)
        .property("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit, &SpriteRenderer::setPixelsPerUnit)
        .property("pivot", &SpriteRenderer::pivot, &SpriteRenderer::setPivot)
        .property("color", &SpriteRenderer::color, &SpriteRenderer::setColor)
        .property("flipX", &SpriteRenderer::flipX, &SpriteRenderer::setFlipX)
        .property("flipY", &SpriteRenderer::flipY, &SpriteRenderer::setFlipY)
        .property("drawMode", &SpriteRenderer::drawMode, &SpriteRenderer::setDrawMode)
        .property("size", &SpriteRenderer::size, &SpriteRenderer::setSize);
}

}  // namespace engine
