#pragma once
// MeshRenderer: triangles in its object's local space, with a texture coordinate and a colour per vertex,
// drawn through the material's main texture (placed by its scale and offset) or as plain colour.
// A vertex may name a material colour ("_LightColor"): it is then multiplied by that colour at every
// draw, which is how a gradient quad follows a palette. Quad meshes (four corners per quad, in order
// bottom left, bottom right, top right, top left) repeat their texture when the scaled coordinates
// run past 0..1; other meshes clamp them.

#include "engine/Renderer.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class TypeRegistry;

struct Mesh {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;   // one per vertex or none (all 0); v = 0 at the top of the texture
    std::vector<Colour> colors;  // one per vertex or none (all white)
    std::vector<std::string> colorProperties;  // one per vertex or none; empty names take no colour
    std::vector<int> triangles;                // three indices per triangle
    bool quads = false;                        // every four vertices form a quad as described above

    // A size.x x size.y rectangle with its pivot (0..1 of the size) at the origin, the whole texture on it.
    static Mesh quad(glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f});
    // Quads between rungs: rung i joins lower[i] and upper[i]; u runs 0..1 along the rungs by index,
    // v is 1 on the lower and 0 on the upper side. Needs two rungs or more, the same count on each side.
    static Mesh quadStrip(const std::vector<glm::vec3>& lower, const std::vector<glm::vec3>& upper);
};

class MeshRenderer : public Renderer {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    [[nodiscard]] const Mesh& mesh() const { return mesh_; }
    [[nodiscard]] Mesh& mesh() { return mesh_; }
    void setMesh(Mesh mesh) { mesh_ = std::move(mesh); }
    // A centred quad of this size (content); (0, 0) before one is set.
    [[nodiscard]] glm::vec2 quadSize() const { return quadSize_; }
    void setQuadSize(glm::vec2 size);
    // The material colour each corner of the quad takes, bottom left, bottom right, top right, top left.
    [[nodiscard]] std::vector<std::string> cornerColorProperties() const { return mesh_.colorProperties; }
    void setCornerColorProperties(std::vector<std::string> names) {
        mesh_.colorProperties = std::move(names);
    }
    [[nodiscard]] Colour color() const { return color_; }
    void setColor(Colour color) { color_ = color; }

    [[nodiscard]] std::optional<WorldRect> worldBounds() const override;
    void draw(DrawContext& context) override;
    // A plain-colour quad in the view's axes, alpha-blended, with opaque corners, over the whole view.
    [[nodiscard]] bool coversOpaque(const WorldRect& view) const override;

private:
    Mesh mesh_;
    glm::vec2 quadSize_{0.0f};
    [[nodiscard]] Colour cornerColour(std::size_t i, const Material* material, const Colour& tint) const;

    Colour color_ = Colour::white();
};

}  // namespace engine
