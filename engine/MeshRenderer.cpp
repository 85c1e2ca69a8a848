#include "engine/MeshRenderer.h"

#include "engine/TypeRegistry.h"

#include "engine/DrawContext.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Texture cells a quad may be cut into along each side.
constexpr int kMaxCells = 64;

struct Corner {
    SDL_FPoint position;
    glm::vec2 uv;
    glm::vec4 color;  // 0..255 channels, mixed as floats
};

Corner mixCorner(const Corner& a, const Corner& b, float t) {
    return {
        {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
        a.uv + (b.uv - a.uv) * t,
        a.color + (b.color - a.color) * t};
}

SDL_Color toColor(glm::vec4 c) {
    return {static_cast<std::uint8_t>(std::lround(std::clamp(c.x, 0.0f, 255.0f))),
            static_cast<std::uint8_t>(std::lround(std::clamp(c.y, 0.0f, 255.0f))),
            static_cast<std::uint8_t>(std::lround(std::clamp(c.z, 0.0f, 255.0f))),
            static_cast<std::uint8_t>(std::lround(std::clamp(c.w, 0.0f, 255.0f)))};
}

// A quad whose texture runs past 0..1: cut where u or v cross whole numbers, each piece mapped into 0..1.
// Corners: 0 bottom left, 1 bottom right, 2 top right, 3 top left; u along 0-1, v along 0-3.
void addWrappedQuad(DrawContext& context, const Corner (&c)[4]) {
    const float u0 = c[0].uv.x;
    const float u1 = c[1].uv.x;
    const float vBottom = c[0].uv.y;
    const float vTop = c[3].uv.y;
    const auto cuts = [](float from, float to) {
        std::vector<float> ts{0.0f};
        const float low = std::min(from, to);
        const float high = std::max(from, to);
        if (high - low > 0.0f) {
            for (float k = std::floor(low) + 1.0f; k < high && ts.size() < kMaxCells; k += 1.0f) {
                ts.push_back((k - from) / (to - from));
            }
        }
        ts.push_back(1.0f);
        std::sort(ts.begin(), ts.end());
        return ts;
    };
    const std::vector<float> us = cuts(u0, u1);
    const std::vector<float> vs = cuts(vBottom, vTop);
    for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
        for (std::size_t i = 0; i + 1 < us.size(); ++i) {
            // The piece's corners by bilinear mixing of the quad's.
            const auto at = [&](float s, float t) {
                return mixCorner(mixCorner(c[0], c[1], s), mixCorner(c[3], c[2], s), t);
            };
            Corner piece[4] = {at(us[i], vs[j]), at(us[i + 1], vs[j]), at(us[i + 1], vs[j + 1]),
                               at(us[i], vs[j + 1])};
            // Shift the piece's coordinates into the cell holding its middle.
            const glm::vec2 middle = (piece[0].uv + piece[2].uv) * 0.5f;
            const glm::vec2 cell(std::floor(middle.x), std::floor(middle.y));
            SDL_Vertex v[4];
            for (int k = 0; k < 4; ++k) {
                const glm::vec2 uv = glm::clamp(piece[k].uv - cell, glm::vec2(0.0f), glm::vec2(1.0f));
                v[k] = makeVertex(piece[k].position, toColor(piece[k].color), uv.x, uv.y);
            }
            context.addQuad(v[0], v[1], v[2], v[3]);
        }
    }
}

}  // namespace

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
        const float height =
            bounds ? (bounds->maxY - bounds->minY) / std::max(std::abs(scale.y), 1e-3f) : 1.0f;
        texture = context.texture(art, std::max(height, 1e-3f) / static_cast<float>(art->height()));
    }
    const glm::mat4 m = transform().localToWorldMatrix();
    const Colour tint = color_ * materialColor();
    static std::vector<Corner> corners;  // main thread only; reused between calls
    corners.clear();
    for (std::size_t i = 0; i < count; ++i) {
        Colour c = i < mesh_.colors.size() ? mesh_.colors[i] : Colour::white();
        if (material && i < mesh_.colorProperties.size() && !mesh_.colorProperties[i].empty()) {
            c = c * material->getColor(mesh_.colorProperties[i]);
        }
        c = c * tint;
        const glm::vec2 uv = i < mesh_.uv.size() ? mesh_.uv[i] * scale + offset : glm::vec2(0.0f);
        const SDL_Color sdl = toSdl(c);
        corners.push_back(
            {context.toScreen(m, glm::vec2(mesh_.vertices[i])), uv, glm::vec4(sdl.r, sdl.g, sdl.b, sdl.a)});
    }
    context.use(texture.texture, blendMode());
    if (mesh_.quads && texture) {
        for (std::size_t q = 0; q + 3 < count; q += 4) {
            const Corner quad[4] = {corners[q], corners[q + 1], corners[q + 2], corners[q + 3]};
            addWrappedQuad(context, quad);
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
    std::vector<std::string> properties = std::move(mesh_.colorProperties);
    quadSize_ = size;
    mesh_ = Mesh::quad(size);
    mesh_.colorProperties = std::move(properties);
}

void MeshRenderer::registerType(TypeRegistry& types) {
    auto type = types.component<MeshRenderer>("MeshRenderer");
    addRendererFields(type)
        .property("quadSize", &MeshRenderer::quadSize, &MeshRenderer::setQuadSize)
        .property("cornerColors", &MeshRenderer::cornerColorProperties,
                  &MeshRenderer::setCornerColorProperties)
        .property("color", &MeshRenderer::color, &MeshRenderer::setColor);
}

}  // namespace engine
