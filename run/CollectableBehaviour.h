#pragma once
// CollectableBehaviour: the record that maps each pick-up kind to the graphics played when it is taken
// and to the router's handler for it. The artefact's graphics are the collect template of the campaign's
// next artefact.

#include "core/ChallengeData.h"
#include "engine/Template.h"

#include <memory>

namespace engine {
class TypeRegistry;
}

namespace game {

[[nodiscard]] const char* collectableTypeName(core::CollectableType type);

class CollectableBehaviour {
public:
    using TemplatePtr = std::shared_ptr<const engine::Template>;

    TemplatePtr orbGfxTemplate;
    TemplatePtr multiplierGfxTemplate;
    TemplatePtr shieldGfxTemplate;
    TemplatePtr megaJumpGfxTemplate;
    TemplatePtr lifeGfxTemplate;
    TemplatePtr miGfxTemplate;
    TemplatePtr challengeFinishGfxTemplate;
    TemplatePtr arcadeScoreGfxTemplate;
    TemplatePtr arcadeScoreChainDashGfxTemplate;

    // Throws std::invalid_argument for a kind without graphics ("Unknown CollectableType: None"), and for
    // an artefact when the campaign holds no next artefact.
    [[nodiscard]] TemplatePtr GetCollectableGfxTemplate(core::CollectableType type) const;
    // Hands the kind to the router (collectedAmount: an arcade score pick-up's value). Throws as above.
    void CollectCollectable(core::CollectableType type, int collectedAmount) const;
    // The arcade rules' next power-up kind.
    [[nodiscard]] core::CollectableType GetArcadeCollectableType() const;

    static void registerType(engine::TypeRegistry& types);
};

}  // namespace game
