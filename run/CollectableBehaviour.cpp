/*
 * Translates a pick-up kind into its name for error messages, the graphics template to spawn, and
 * the router call that pays it. CollectableCurrency asks for graphics when it holds none and hands
 * the kind over when collected, so both switches must cover a kind before such a pick-up can use
 * it. The record keeps no running state: the next artefact and the next arcade kind are read
 * through the live router at each call.
 */
#include "run/CollectableBehaviour.h"

#include "core/ArtifactData.h"
#include "engine/ContentLibrary.h"
#include "engine/TypeRegistry.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"

#include <fmt/format.h>

#include <stdexcept>

namespace game {

using core::CollectableType;

// The switch has no default; a value outside the listed kinds drops to the final "?", so an error
// message can still be built.
const char* collectableTypeName(CollectableType type) {
    switch (type) {
        case CollectableType::Orb:
            return "Orb";
        case CollectableType::Multiplier:
            return "Multiplier";
        case CollectableType::Shield:
            return "Shield";
        case CollectableType::MegaJump:
            return "MegaJump";
        case CollectableType::ArcadeExtraLife:
            return "ArcadeExtraLife";
        case CollectableType::Mi:
            return "Mi";
        case CollectableType::ChallengeFinish:
            return "ChallengeFinish";
        case CollectableType::ArcadePowerUp:
            return "ArcadePowerUp";
        case CollectableType::ArcadeScore:
            return "ArcadeScore";
        case CollectableType::Artefact:
            return "Artefact";
        case CollectableType::None:
            return "None";
        case CollectableType::ArcadeScoreChainDash:
            return "ArcadeScoreChainDash";
    }
    return "?";
}

namespace {

// Marked noreturn so that the default branches calling it need no return value. For ArcadePowerUp
// the text reads "Unknown CollectableType: ArcadePowerUp".
[[noreturn]] void unknown(CollectableType type) {
    throw std::invalid_argument(
        fmt::format("Unknown {0}: {1}", "CollectableType", collectableTypeName(type)));
}

}  // namespace

// An unset template field is returned as null, which CollectableCurrency takes as no graphics;
// ArcadePowerUp and None have no case and throw.
CollectableBehaviour::TemplatePtr CollectableBehaviour::GetCollectableGfxTemplate(
    CollectableType type) const {
    switch (type) {
        case CollectableType::Orb:
            return orbGfxTemplate;
        case CollectableType::Multiplier:
            return multiplierGfxTemplate;
        case CollectableType::Shield:
            return shieldGfxTemplate;
        case CollectableType::MegaJump:
            return megaJumpGfxTemplate;
        case CollectableType::ArcadeExtraLife:
            return lifeGfxTemplate;
        case CollectableType::Mi:
            return miGfxTemplate;
        case CollectableType::ChallengeFinish:
            return challengeFinishGfxTemplate;
        case CollectableType::ArcadeScore:
            return arcadeScoreGfxTemplate;
        case CollectableType::ArcadeScoreChainDash:
            return arcadeScoreChainDashGfxTemplate;
        case CollectableType::Artefact: {
            const CollectablesController* router = CollectablesController::Instance();
            const GameController* run = GameController::Instance();
            const core::ArtifactData* artefact = nullptr;
            // The campaign holds just an id, so the run is needed to turn it into data. A missing
            // router, run or id, or a lookup that returns null, leaves artefact null and ends in
            // the throw below.
            if (router != nullptr && run != nullptr && router->campaign().getNextArtefact()) {
                artefact = run->GetArtifactDataWithId(*router->campaign().getNextArtefact());
            }
            if (artefact == nullptr) {
                throw std::invalid_argument("CollectableType.Artefact -> But Next Artefact Is Null...");
            }
            // An artefact with an empty template name is accepted and gives null, so the pick-up
            // goes without graphics instead of failing.
            return artefact->collectTemplate.empty()
                       ? nullptr
                       : engine::ContentLibrary::global().loadTemplate(artefact->collectTemplate);
        }
        default:
            unknown(type);
    }
}

// With no router the call returns before the switch, so even an unsupported kind does not throw.
// The amount matters just for ArcadeScore: a score pick-up worth 50 calls CollectArcadeScore(50),
// while the other handlers take no amount.
void CollectableBehaviour::CollectCollectable(CollectableType type, int collectedAmount) const {
    CollectablesController* router = CollectablesController::Instance();
    if (router == nullptr) {
        return;
    }
    switch (type) {
        case CollectableType::Orb:
            router->CollectOrb();
            break;
        case CollectableType::Multiplier:
            router->CollectMultiplier();
            break;
        case CollectableType::Shield:
            router->CollectShield();
            break;
        case CollectableType::MegaJump:
            router->CollectMegaJump();
            break;
        case CollectableType::ArcadeExtraLife:
            router->CollectArcadeExtraLife();
            break;
        case CollectableType::Mi:
            router->CollectMi();
            break;
        case CollectableType::ChallengeFinish:
            router->CollectChallengeFinish();
            break;
        case CollectableType::ArcadeScore:
            router->CollectArcadeScore(collectedAmount);
            break;
        case CollectableType::Artefact:
            router->CollectArtefact();
            break;
        case CollectableType::ArcadeScoreChainDash:
            router->CollectArcadeScoreChainDash();
            break;
        // A randomized power-up must have drawn a concrete kind by now, since ArcadePowerUp itself
        // has no handler.
        default:
            unknown(type);
    }
}

// Returns None without a router, a kind that GetCollectableGfxTemplate rejects, so randomized
// pick-ups need the router in place before their Init.
CollectableType CollectableBehaviour::GetArcadeCollectableType() const {
    CollectablesController* router = CollectablesController::Instance();
    return router != nullptr ? router->arcade().GetNextCollectableType() : CollectableType::None;
}

void CollectableBehaviour::registerType(engine::TypeRegistry& types) {
    // Artefacts have no field here because their template comes from the artefact's own data.
    types.record<CollectableBehaviour>("CollectableBehaviour")
        .field("orbGfxTemplate", &CollectableBehaviour::orbGfxTemplate)
        .field("multiplierGfxTemplate", &CollectableBehaviour::multiplierGfxTemplate)
        .field("shieldGfxTemplate", &CollectableBehaviour::shieldGfxTemplate)
        .field("megaJumpGfxTemplate", &CollectableBehaviour::megaJumpGfxTemplate)
        .field("lifeGfxTemplate", &CollectableBehaviour::lifeGfxTemplate)
        .field("miGfxTemplate", &CollectableBehaviour::miGfxTemplate)
        .field("challengeFinishGfxTemplate", &CollectableBehaviour::challengeFinishGfxTemplate)
        .field("arcadeScoreGfxTemplate", &CollectableBehaviour::arcadeScoreGfxTemplate)
        .field("arcadeScoreChainDashGfxTemplate", &CollectableBehaviour::arcadeScoreChainDashGfxTemplate);
}

}  // namespace game
