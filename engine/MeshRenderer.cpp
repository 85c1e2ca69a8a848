/*
 * Draws a mesh with vertex colours, a tint and an optional material texture. draw turns each
 * vertex into a screen corner, then takes one of two paths. Textured quad meshes go through
 * addWrappedQuad, which cuts each quad at texture repeats, and addPiece, which trims each piece to
 * the texture's drawn parts. Other meshes are sent as indexed triangles with their coordinates
 * clamped to 0..1. The quad path relies on vertices coming in fours, in the order Mesh::quad and
 * Mesh::quadStrip write them.
 */
#include "engine/MeshRenderer.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/Transform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// Texture cells a quad may be cut into along each side.
constexpr int kMaxCells = 64;

// A vertex on its way to the screen. Colours stay as floats so that repeated mixing does not round
// at each step.
struct Corner {
    SDL_FPoint position;
    glm::vec2 uv;
    glm::vec4 color;  // 0..255 channels, mixed as floats
};

// Linear in t: 0 gives a, 1 gives b, and position, coordinates and colour move together.
Corner mixCorner(const Corner& a, const Corner& b, float t) {
    return {
        {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
        a.uv + (b.uv - a.uv) * t,
        a.color + (b.color - a.color) * t};
}

// Clamped before the cast, since a value outside 0..255 would not fit a byte, and rounded to the
// nearest: 127.6 becomes 128.
SDL_Color toColor(glm::vec4 c) {
    return {static_cast<std::uint8_t>(std::lround(std::clamp(c.x, 0.0f, 255.0f))),
            static_cast<std::uint8_t>(std::lround(std::clamp(c.y, 0.0f, 255.0f))),
            static_cast<std::uint8_t>(std::lround(std::clamp(c.z, 0.0f, 255.0f))),
            static_cast<std::uint8_t>(std::lround(std::clamp(c.w, 0.0f, 255.0f)))};
}

// The piece's corners at the parameters s (along 0-1) and t (along 0-3) by bilinear mixing.
Corner cornerAt(const Corner (&c)[4], float s, float t) {
    // The second edge is mixed from corner 3 to corner 2, so that s runs the same way on both
    // edges.
    return mixCorner(mixCorner(c[0], c[1], s), mixCorner(c[3], c[2], s), t);
}

// A piece of a quad within one repetition of the texture, its coordinates in 0..1; with the texture's
// drawn parts known, only the parts of the piece that show them.
void addPiece(DrawContext& context, const Corner (&piece)[4], const DrawnParts* drawn) {
    const auto add = [&](const Corner(&c)[4]) {
        SDL_Vertex v[4];
        for (int k = 0; k < 4; ++k) {
            const glm::vec2 uv = glm::clamp(c[k].uv, glm::vec2(0.0f), glm::vec2(1.0f));
            v[k] = makeVertex(c[k].position, toColor(c[k].color), uv.x, uv.y);
        }
        context.addQuad(v[0], v[1], v[2], v[3]);
    };
    // Two corners per axis describe the whole piece, which holds when u changes only along 0-1 and
    // v only along 0-3.
    const float u0 = piece[0].uv.x;
    const float u1 = piece[1].uv.x;
    const float v0 = piece[0].uv.y;
    const float v1 = piece[3].uv.y;
    // A piece with no extent in u or v would divide by zero below, so it is drawn whole.
    if (drawn == nullptr || u0 == u1 || v0 == v1) {
        add(piece);
        return;
    }
    for (const SDL_FRect& part : *drawn) {
        // The overlap of the piece and the part in texture space; min and max let it work for a
        // mirrored piece, where u0 is above u1.
        const float uLow = std::max(std::min(u0, u1), part.x);
        const float uHigh = std::min(std::max(u0, u1), part.x + part.w);
        const float vLow = std::max(std::min(v0, v1), part.y);
        const float vHigh = std::min(std::max(v0, v1), part.y + part.h);
        if (uLow >= uHigh || vLow >= vHigh) {
            continue;
        }
        // From texture coordinates back to places on the piece. With u from 0 to 1 and a part from
        // 0.25 to 0.75, s0 and s1 are 0.25 and 0.75. Mirrored, with u from 1 to 0, they come out
        // as 0.75 and 0.25 and are swapped, so the new corners keep the piece's order.
        float s0 = (uLow - u0) / (u1 - u0);
        float s1 = (uHigh - u0) / (u1 - u0);
        float t0 = (vLow - v0) / (v1 - v0);
        float t1 = (vHigh - v0) / (v1 - v0);
        if (s0 > s1) {
            std::swap(s0, s1);
        }
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        Corner part4[4] = {cornerAt(piece, s0, t0), cornerAt(piece, s1, t0), cornerAt(piece, s1, t1),
                           cornerAt(piece, s0, t1)};
        // The part's own texture coordinates, exact (mixed ones drift off the texel grid by rounding).
        const float uAt0 = u0 < u1 ? uLow : uHigh;
        // On a mirrored piece the high coordinate belongs to the low s: with u from 1 to 0 and the
        // part above, s0 = 0.25 shows u = 0.75.
        const float uAt1 = u0 < u1 ? uHigh : uLow;
        const float vAt0 = v0 < v1 ? vLow : vHigh;
        const float vAt1 = v0 < v1 ? vHigh : vLow;
        part4[0].uv = {uAt0, vAt0};
        part4[1].uv = {uAt1, vAt0};
        part4[2].uv = {uAt1, vAt1};
        part4[3].uv = {uAt0, vAt1};
        add(part4);
    }
}

// A quad whose texture runs past 0..1: cut where u or v cross whole numbers, each piece mapped into 0..1.
// Corners: 0 bottom left, 1 bottom right, 2 top right, 3 top left; u along 0-1, v along 0-3.
void addWrappedQuad(DrawContext& context, const Corner (&c)[4], const DrawnParts* drawn) {
    const float u0 = c[0].uv.x;
    const float u1 = c[1].uv.x;
    const float vBottom = c[0].uv.y;
    const float vTop = c[3].uv.y;
    // The cut points along one side, 0 and 1 included (at most kMaxCells cells); on the stack, as this
    // runs for every quad of every frame.
    struct Cuts {
        // Room for the leading 0, at most kMaxCells - 1 inner cuts and the closing 1.
        std::array<float, kMaxCells + 1> at{};
        std::size_t count = 0;
        [[nodiscard]] std::size_t size() const { return count; }
        float operator[](std::size_t i) const { return at[i]; }
    };
    const auto cuts = [](float from, float to) {
        Cuts ts;
        ts.at[ts.count++] = 0.0f;
        const float low = std::min(from, to);
        const float high = std::max(from, to);
        if (high - low > 0.0f) {
            // Starts above low and stops before high, so ends on whole numbers add no empty cells:
            // 0 to 2 is cut only at 0.5. From 0.25 to 2.5 the cuts at 1 and 2 fall at 0.33 and
            // 0.78 of the side.
            for (float k = std::floor(low) + 1.0f; k < high && ts.count < kMaxCells; k += 1.0f) {
                ts.at[ts.count++] = (k - from) / (to - from);
            }
        }
        ts.at[ts.count++] = 1.0f;
        // When the coordinate falls along the side, the cuts are found in descending order, and
        // the pieces below need them ascending.
        std::sort(ts.at.begin(), ts.at.begin() + static_cast<std::ptrdiff_t>(ts.count));
        return ts;
    };
    const Cuts us = cuts(u0, u1);
    const Cuts vs = cuts(vBottom, vTop);
    for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
        for (std::size_t i = 0; i + 1 < us.size(); ++i) {
            // The piece's corners by bilinear mixing of the quad's.
            Corner piece[4] = {cornerAt(c, us[i], vs[j]), cornerAt(c, us[i + 1], vs[j]),
                               cornerAt(c, us[i + 1], vs[j + 1]), cornerAt(c, us[i], vs[j + 1])};
            // Shift the piece's coordinates into the cell holding its middle.
            const glm::vec2 middle = (piece[0].uv + piece[2].uv) * 0.5f;
            // The middle decides the cell because the corners lie on its borders: a piece from 1
            // to 2 has its middle at 1.5, so 1 is subtracted and it runs from 0 to 1.
            const glm::vec2 cell(std::floor(middle.x), std::floor(middle.y));
            for (Corner& corner : piece) {
                // The clamp absorbs rounding at the borders. It also covers a side that reached
                // the cell limit: from 0 to 100 the last piece runs from 63 to 100, its cell is
                // 81, and -18 and 19 become 0 and 1, one stretched repetition.
                corner.uv = glm::clamp(corner.uv - cell, glm::vec2(0.0f), glm::vec2(1.0f));
            }
            addPiece(context, piece, drawn);
        }
    }
}

}  // namespace

// The pivot is a fraction of the size that lands on the origin: size (2, 2) with pivot (0.5, 0.5)
// spans -1 to 1. The bottom corners get v = 1 and the top ones v = 0, as v runs down the texture.
Mesh Mesh::quad(glm::vec2 size, glm::vec2 pivot) {
    const glm::vec2 o = -pivot * size;
    Mesh mesh;
    mesh.vertices = {{o.x, o.y, 0.0f},
                     {o.x + size.x, o.y, 0.0f},
                     {o.x + size.x, o.y + size.y, 0.0f},
                     {o.x, o.y + size.y, 0.0f}};
    mesh.uv = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    mesh.quads = true;
    return mesh;
}

// Each step between rungs gets four vertices of its own, so that draw can take them as separate
// quads. u runs 0 to 1 over the whole strip: three rungs give u of 0, 0.5 and 1, with 8 vertices
// and 12 indices. Points beyond the shorter list are ignored, and fewer than two rungs give an
// empty mesh.
Mesh Mesh::quadStrip(const std::vector<glm::vec3>& lower, const std::vector<glm::vec3>& upper) {
    Mesh mesh;
    const std::size_t rungs = std::min(lower.size(), upper.size());
    if (rungs < 2) {
        return mesh;
    }
    for (std::size_t i = 0; i + 1 < rungs; ++i) {
        const float ua = static_cast<float>(i) / static_cast<float>(rungs - 1);
        const float ub = static_cast<float>(i + 1) / static_cast<float>(rungs - 1);
        const int base = static_cast<int>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {lower[i], lower[i + 1], upper[i + 1], upper[i]});
        mesh.uv.insert(mesh.uv.end(), {{ua, 1.0f}, {ub, 1.0f}, {ub, 0.0f}, {ua, 0.0f}});
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh.quads = true;
    return mesh;
}

std::optional<WorldRect> MeshRenderer::worldBounds() const {
    if (mesh_.vertices.empty() || mesh_.triangles.empty()) {
        return std::nullopt;
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    WorldRect bounds = WorldRect::around(glm::vec2(m * glm::vec4(mesh_.vertices[0], 1.0f)));
    for (const glm::vec3& v : mesh_.vertices) {
        bounds.include(glm::vec2(m * glm::vec4(v, 1.0f)));
    }
    return bounds;
}

// Multiplies up to three colours: the vertex's own, white if it has none; the material colour
// named for that vertex, if any; and the tint. Both lists may be shorter than the vertices.
Colour MeshRenderer::cornerColour(std::size_t i, const Material* material, const Colour& tint) const {
    Colour c = i < mesh_.colors.size() ? mesh_.colors[i] : Colour::white();
    if (material && i < mesh_.colorProperties.size() && !mesh_.colorProperties[i].empty()) {
        c = c * material->getColor(mesh_.colorProperties[i]);
    }
    return c * tint;
}

// True only when the mesh surely hides the whole view; any doubt gives false. It accepts a single
// untextured quad in Alpha blending.
bool MeshRenderer::coversOpaque(const WorldRect& view) const {
    const std::shared_ptr<Material>& material = sharedMaterial();
    if (!mesh_.quads || mesh_.vertices.size() != 4 || blendMode() != BlendMode::Alpha ||
        (material && material->mainTexture())) {
        return false;
    }
    const Colour tint = color_ * materialColor();
    const glm::mat4 m = transform().localToWorldMatrix();
    glm::vec2 p[4];
    for (std::size_t i = 0; i < 4; ++i) {
        // Tested on the converted byte, the alpha that is really drawn, and for all four corners,
        // since one translucent corner shows through the blend between them.
        if (toSdl(cornerColour(i, material.get(), tint)).a != 255) {
            return false;
        }
        p[i] = glm::vec2(m * glm::vec4(mesh_.vertices[i], 1.0f));
    }
    // Corners 0-1 and 3-2 run along x, 0-3 and 1-2 along y (a quad turned or sheared is left alone).
    if (p[0].y != p[1].y || p[3].y != p[2].y || p[0].x != p[3].x || p[1].x != p[2].x) {
        return false;
    }
    // min and max accept a mirrored quad, and an edge exactly on the view's border counts as
    // covering.
    return std::min(p[0].x, p[1].x) <= view.minX && std::max(p[0].x, p[1].x) >= view.maxX &&
           std::min(p[0].y, p[3].y) <= view.minY && std::max(p[0].y, p[3].y) >= view.maxY;
}

void MeshRenderer::draw(DrawContext& context) {
    const std::size_t count = mesh_.vertices.size();
    if (count == 0 || mesh_.triangles.empty()) {
        return;
    }
    const std::shared_ptr<Material>& material = sharedMaterial();
    const std::shared_ptr<const Art> art = material ? material->mainTexture() : nullptr;
    TextureRef texture;
    glm::vec2 scale(1.0f);
    glm::vec2 offset(0.0f);
    if (art) {
        scale = material->mainTextureScale();
        offset = material->mainTextureOffset();
        // Rasterised so that one repetition of the texture covers the mesh's height on screen.
        const std::optional<WorldRect> bounds = worldBounds();
        // A mesh 4 units high with scale.y 2 shows two repetitions, so each is 2 units high; for
        // art of height 100 the scale asked for is 0.02. The small floors keep a zero scale or a
        // flat mesh from giving a division by zero or a zero size.
        const float height =
            bounds ? (bounds->maxY - bounds->minY) / std::max(std::abs(scale.y), 1e-3f) : 1.0f;
        texture = context.texture(art, std::max(height, 1e-3f) / static_cast<float>(art->height()));
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    const Colour tint = color_ * materialColor();
    static std::vector<Corner> corners;  // main thread only; reused between calls
    corners.clear();
    // One corner per vertex, in order, so the mesh's triangle indices also fit this list.
    for (std::size_t i = 0; i < count; ++i) {
        const Colour c = cornerColour(i, material.get(), tint);
        const glm::vec2 uv = i < mesh_.uv.size() ? mesh_.uv[i] * scale + offset : glm::vec2(0.0f);
        const SDL_Color sdl = toSdl(c);
        corners.push_back(
            {context.toScreen(m, glm::vec2(mesh_.vertices[i])), uv, glm::vec4(sdl.r, sdl.g, sdl.b, sdl.a)});
    }
    context.use(texture.texture, blendMode());
    if (mesh_.quads && texture) {
        // The triangle list is not read on this path. One to three vertices left over after the
        // last full four are not drawn.
        for (std::size_t q = 0; q + 3 < count; q += 4) {
            const Corner quad[4] = {corners[q], corners[q + 1], corners[q + 2], corners[q + 3]};
            addWrappedQuad(context, quad, texture.drawn);
        }
        return;
    }
    static std::vector<SDL_Vertex> vertices;
    vertices.clear();
    for (const Corner& corner : corners) {
        const glm::vec2 uv = glm::clamp(corner.uv, glm::vec2(0.0f), glm::vec2(1.0f));
        vertices.push_back(makeVertex(corner.position, toColor(corner.color), uv.x, uv.y));
    }
    static std::vector<int> indices;
    indices.clear();
    for (std::size_t i = 0; i + 2 < mesh_.triangles.size(); i += 3) {
        const int a = mesh_.triangles[i];
        const int b = mesh_.triangles[i + 1];
        const int c = mesh_.triangles[i + 2];
        // An index outside the vertices drops its whole triangle, because it would point past the
        // array passed on below.
        const auto valid = [count](int index) {
            return index >= 0 && static_cast<std::size_t>(index) < count;
        };
        if (valid(a) && valid(b) && valid(c)) {
            indices.insert(indices.end(), {a, b, c});
        }
    }
    context.addTriangles(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                         static_cast<int>(indices.size()));
}

void MeshRenderer::setQuadSize(glm::vec2 size) {
    // The new quad replaces the whole mesh, so the corner colour names are taken out first and put
    // back afterwards. Vertex colours in mesh_.colors are not carried over.
    std::vector<std::string> properties = std::move(mesh_.colorProperties);
    quadSize_ = size;
    mesh_ = Mesh::quad(size);
    mesh_.colorProperties = std::move(properties);
}

void MeshRenderer::registerType(TypeRegistry& types) {
    auto type = types.component<MeshRenderer>("MeshRenderer");
    // Since setQuadSize keeps the corner names, setting cornerColors before quadSize does not lose
    // them.
    addRendererFields(type)
        .property("quadSize", &MeshRenderer::quadSize, &MeshRenderer::setQuadSize)
        .property("cornerColors", &MeshRenderer::cornerColorProperties,
                  &MeshRenderer::setCornerColorProperties)
        .property("color", &MeshRenderer::color, &MeshRenderer::setColor);
}

}  // namespace engine
