#pragma once
// MaterialOffsetScroller: scrolls the main texture of its renderer's shared material, so every band of
// background drawn with that material drifts together. The offset moves by scrollSpeed each second and,
// against the camera's climb, by cameraScrollFactor for each unit the camera rises (over textureHeight
// world units of one texture repeat), which gives the band its depth: 0 keeps the texture still on the
// screen, 1 keeps it still in the world. Each component is kept in (-1, 1), sign kept; the offset is reset
// when the scroller goes.

#include "engine/Component.h"

#include <glm/vec2.hpp>

#include <memory>

namespace engine {
class Material;
class TypeRegistry;
}  // namespace engine

namespace game {

class MaterialOffsetScroller : public engine::Component {
public:
    glm::vec2 scrollSpeed{1.0f, 0.0f};
    float cameraScrollFactor = 0.0f;
    float textureHeight = 1.0f;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

    // Moves the offset by delta texture repeats, wrapped.
    void scrollBy(glm::vec2 delta);

    static void registerType(engine::TypeRegistry& types);

private:
    void onCameraPositionUpdated(bool hasCameraPositionChanged);

    std::shared_ptr<engine::Material> material_;
    float lastCameraY_ = 0.0f;
    bool hasLastCamera_ = false;
};

}  // namespace game
