#pragma once
// StandardObstacleGFX: the visual of a standard wall, a template's tree (obstacles/standard_wall_gfx): two
// collider parts, left then right, each with its sprites as children, placed so that each part's inner
// edge lies on the hole's edge. When it wakes it takes the parts its field names and every colour setter
// of the tree.

#include "engine/ObjectRef.h"
#include "engine/TypeRegistry.h"
#include "world/ObstacleGFXBase.h"

#include <string>
#include <vector>

namespace game {

class StandardObstacleGFX : public ObstacleGFXBase {
public:
    // The two parts, left then right.
    std::vector<engine::ComponentRef<engine::Collider>> parts;

    static void registerType(engine::TypeRegistry& types);

    [[nodiscard]] float HoleWidth() const override;
    void setHoleWidth(float value) override;
    void awake() override;

protected:
    // The parts field of a kind built on this one.
    template <class Kind>
    static engine::TypeBuilder<Kind>& addPartsField(engine::TypeBuilder<Kind>& builder) {
        using Parts = std::vector<engine::ComponentRef<engine::Collider>>;
        return builder.field("parts", static_cast<Parts Kind::*>(&StandardObstacleGFX::parts)).required();
    }
    // Takes the two parts and every colour setter of the tree.
    void takeParts(std::string ambientSound);
};

}  // namespace game
