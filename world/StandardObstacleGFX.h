#pragma once
// StandardObstacleGFX: the visual of a standard wall: two collider parts, left then right, each with its
// sprites as children, placed so that each part's inner edge lies on the hole's edge. make builds one
// (art of content/art, coloured by the obstacle colours), ready for the pool; a template that carries the
// component (with its look) builds the same parts when it wakes.

#include "engine/TypeRegistry.h"
#include "world/ObstacleGFXBase.h"

#include <string>

namespace game {

class StandardObstacleGFX : public ObstacleGFXBase {
public:
    // The look of a standard wall: each part's size, and the art drawn over it.
    struct Look {
        glm::vec2 partSize{5.0f, 0.42f};
        std::string bodyArt = "art/obstacles/wall_body.svg";
        std::string edgeArt = "art/obstacles/wall_edge.svg";
        // Width of the glowing edge at each part's inner end, in world units.
        float edgeWidth = 0.16f;
    };
    static constexpr const char* PoolName = "StandardObstacleGFX";

    [[nodiscard]] static engine::GameObject& make(const Look& look);
    [[nodiscard]] static engine::GameObject& make() { return make(Look{}); }

    static void registerType(engine::TypeRegistry& types);

    // The look of the parts a template's copy builds.
    Look look;

    [[nodiscard]] float HoleWidth() const override;
    void setHoleWidth(float value) override;
    void awake() override;

private:
    void buildParts();
    bool built_ = false;
};

}  // namespace game
