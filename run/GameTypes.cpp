#include "run/GameTypes.h"

#include "core/CanvasScalerUpdater.h"
#include "core/ChallengeData.h"
#include "core/GameLogo.h"
#include "core/Init.h"
#include "core/IntroController.h"
#include "core/IntroPageController.h"
#include "core/SceneFlow.h"
#include "core/SceneTransitioner.h"
#include "core/ScreenAspectChangeDetector.h"
#include "engine/TypeRegistry.h"
#include "level/Difficulty.h"
#include "run/ArcadeModeBehaviour.h"
#include "run/CampaignModeBehaviour.h"
#include "run/ChallengeModeBehaviour.h"
#include "run/CollectablesController.h"
#include "run/GameController.h"
#include "run/GoalTexts.h"
#include "run/GoalTimelineController.h"
#include "run/OtherTexts.h"
#include "run/PopupTexts.h"
#include "run/TimeScaleController.h"
#include "ui/UIPreloaderScreen.h"
#include "ui/UIScreenManager.h"
#include "world/Background.h"

namespace game {

namespace {

// What the core's scene flow asks of the screens and the run controller.
void installSceneFlow() {
    core::SceneFlow& flow = core::SceneFlow::hooks();
    flow.openLandingScreen = [](bool animated) {
        if (UIScreenManager* manager = UIScreenManager::Instance();
            manager != nullptr && manager->Screens.LandingScreen != nullptr) {
            manager->OpenScreen(manager->Screens.LandingScreen, std::any{}, animated);
        }
    };
    flow.setArtifactScreenInteractable = [](bool interactable) {
        if (UIScreenManager* manager = UIScreenManager::Instance();
            manager != nullptr && manager->Screens.ArtifactScreen != nullptr) {
            manager->Screens.ArtifactScreen->UpdateInteractableState(interactable, false);
        }
    };
    flow.prepareGameAfterIntro = [] {
        if (GameController* run = GameController::Instance()) {
            run->PrepareGameAfterIntro();
            return true;
        }
        return false;
    };
}

}  // namespace

void registerGameTypes(engine::TypeRegistry& types) {
    using core::CollectableType;
    types.enumeration<CollectableType>("CollectableType",
                                       {{"Orb", CollectableType::Orb},
                                        {"Multiplier", CollectableType::Multiplier},
                                        {"Shield", CollectableType::Shield},
                                        {"MegaJump", CollectableType::MegaJump},
                                        {"ArcadeExtraLife", CollectableType::ArcadeExtraLife},
                                        {"Mi", CollectableType::Mi},
                                        {"ChallengeFinish", CollectableType::ChallengeFinish},
                                        {"ArcadePowerUp", CollectableType::ArcadePowerUp},
                                        {"ArcadeScore", CollectableType::ArcadeScore},
                                        {"Artefact", CollectableType::Artefact},
                                        {"None", CollectableType::None},
                                        {"ArcadeScoreChainDash", CollectableType::ArcadeScoreChainDash}});
    Difficulty::registerType(types);
    ArcadeZone::registerType(types);
    PopupTexts::registerType(types);
    OtherTexts::registerType(types);
    GoalTexts::registerType(types);
    ColorSet::registerType(types);
    CampaignModeBehaviour::registerType(types);
    ArcadeModeBehaviour::registerType(types);
    ChallengeModeBehaviour::registerType(types);
    CollectablesController::registerType(types);
    GoalTimelineController::registerType(types);
    TimeScaleController::registerType(types);
    GameController::registerType(types);
    // Start-up and scene flow (the core's components) and the preloader screen.
    core::Init::registerType(types);
    core::SceneTransitioner::registerType(types);
    core::GameLogo::registerType(types);
    core::Preloader::registerType(types);
    core::CanvasScalerUpdater::registerType(types);
    core::IntroPageController::registerType(types);
    core::IntroController::registerType(types);
    types.component<core::ScreenAspectChangeDetector>("ScreenAspectChangeDetector");
    UIPreloaderScreen::registerType(types);
    installSceneFlow();
}

}  // namespace game
