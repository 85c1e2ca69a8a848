#pragma once
// MultiPlatformObstacleGFX: the visual of one platform, a template's tree (obstacles/platform_*_gfx): its
// collider parts left to right, one sub-visual per part (drawn beside it, spinning with the part's rotation
// and following it when it shakes), and the movement collider that spans the platform's whole width. When
// it wakes it takes the objects its fields name and every colour setter of the tree.

#include "engine/ObjectRef.h"
#include "engine/TypeRegistry.h"
#include "world/MultiPlatformObstacleProperties.h"
#include "world/ObstacleGFXBase.h"

#include <vector>

namespace engine {
class Transform;
}

namespace game {

class MultiPlatformObstacleGFX : public ObstacleGFXBase {
public:
    // The collider parts, left to right.
    std::vector<engine::ComponentRef<engine::Collider>> parts;
    // The sub-visuals, one per part in the same order.
    std::vector<engine::ObjectRef> subGfxs;
    // The platform's whole width, for its movement range; it takes part in no contact.
    engine::ComponentRef<engine::Collider> movement;

    static void registerType(engine::TypeRegistry& types);
    void awake() override;

    // Records the sub-visuals' authored local places.
    void setSubGfxs(std::vector<engine::Transform*> subs);
    [[nodiscard]] const std::vector<engine::Transform*>& SubGfxs() const { return subGfxs_; }
    [[nodiscard]] MultiPlatformObstacleGfxProperties& PropsMP() const;

    // gfxProps must be a multi-platform visual record (std::bad_cast otherwise).
    void Init(const ObstacleGfxBaseProperties& gfxProps) override;
    void OnDespawn() override;

protected:
    // The fields of a kind built on this one.
    template <class Kind>
    static engine::TypeBuilder<Kind>& addFields(engine::TypeBuilder<Kind>& builder) {
        using Parts = std::vector<engine::ComponentRef<engine::Collider>>;
        using Objects = std::vector<engine::ObjectRef>;
        using Span = engine::ComponentRef<engine::Collider>;
        builder.field("parts", static_cast<Parts Kind::*>(&MultiPlatformObstacleGFX::parts)).required();
        builder.field("subGfxs", static_cast<Objects Kind::*>(&MultiPlatformObstacleGFX::subGfxs)).required();
        return builder.field("movement", static_cast<Span Kind::*>(&MultiPlatformObstacleGFX::movement))
            .required();
    }
    // Takes the span (disabled), the parts, the sub-visuals and every colour setter of the tree.
    void takeParts();

private:
    std::vector<engine::Transform*> subGfxs_;
    std::vector<glm::vec3> defaultLocalPositionOfSubGfxs_;
    std::vector<glm::quat> defaultLocalRotationOfSubGfxs_;
};

}  // namespace game
