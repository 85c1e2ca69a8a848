#pragma once
// Camera: an orthographic view of the world. orthographicSize is half the visible height in world units;
// the visible width follows the screen's aspect (width / height), so a taller window shows more world
// above and below and a wider one more to the sides. The camera looks at its object's world x and y.
// Screen points are pixels, x right and y down from the top left, as SDL gives them.
// Several cameras draw in ascending depth; only a camera that clears paints its background first.

#include "engine/Colour.h"
#include "engine/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class TypeRegistry;

// An axis-aligned rectangle in world units.
struct WorldRect {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    [[nodiscard]] bool overlaps(const WorldRect& other) const {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
    [[nodiscard]] bool contains(glm::vec2 p) const {
        return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
    }
    // The smallest rectangle holding both.
    void include(glm::vec2 p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    static WorldRect around(glm::vec2 p) { return {p.x, p.y, p.x, p.y}; }
};

class Camera : public Component {
public:
    // The content fields (one registration block, in the .cpp).
    static void registerType(TypeRegistry& types);

    enum class ClearFlags { SolidColor, Nothing };

    /* VIEW */
    [[nodiscard]] float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float halfHeight);  // > 0; anything else is ignored with a warning
    [[nodiscard]] Colour backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Colour color) { backgroundColor_ = color; }
    [[nodiscard]] ClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(ClearFlags flags) { clearFlags_ = flags; }
    [[nodiscard]] float depth() const { return depth_; }
    void setDepth(float depth) { depth_ = depth; }
    // Bit n set: objects on layer n are drawn by this camera. All layers by default.
    [[nodiscard]] std::uint32_t cullingMask() const { return cullingMask_; }
    void setCullingMask(std::uint32_t mask) { cullingMask_ = mask; }

    /* SCREEN (the size Screen reports) */
    [[nodiscard]] float aspect() const;
    // Screen pixels per world unit.
    [[nodiscard]] float pixelsPerUnit() const;
    [[nodiscard]] WorldRect visibleRect() const;
    // z is kept (the distance along the view has no effect on an orthographic picture).
    [[nodiscard]] glm::vec3 worldToScreenPoint(glm::vec3 world) const;
    [[nodiscard]] glm::vec3 screenToWorldPoint(glm::vec3 screen) const;
    // (0, 0) bottom left to (1, 1) top right of the view.
    [[nodiscard]] glm::vec3 worldToViewportPoint(glm::vec3 world) const;
    [[nodiscard]] glm::vec3 viewportToWorldPoint(glm::vec3 viewport) const;

    // The enabled camera on an active object tagged "MainCamera", else the first enabled camera; nullptr
    // when there is none.
    static Camera* main();
    // Enabled cameras on active objects, in ascending depth (creation order between equal depths).
    static std::vector<Camera*> allCameras();

    void onEnable() override;
    void onDisable() override;

private:
    float orthographicSize_ = 5.0f;
    Colour backgroundColor_ = Colour::fromRgb(0x0c0e18);
    ClearFlags clearFlags_ = ClearFlags::SolidColor;
    float depth_ = 0.0f;
    std::uint32_t cullingMask_ = 0xffffffffu;
    std::uint64_t sequence_ = 0;
};

}  // namespace engine
