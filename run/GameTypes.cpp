/*
 * Fills the type registry with the components, records and enums that the game's content names,
 * sets the frame order of the run's components, and installs the hooks through which the core's
 * scene flow reaches screens, input, camera and ship. Most registration is passed on to a static
 * function of the type itself or to a group function, so field names stay beside the types they
 * belong to. The hooks keep no pointers: they look up the live object when they are called, which
 * lets them be installed before any scene exists.
 */
#include "run/GameTypes.h"
#include "ui/HubScreenTypes.h"
#include "ui/MenuScreenTypes.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/SoundTweenButton.h"
#include "ui/TweenButton.h"
#include "ui/UIButtonResizer.h"
#include "ui/UIButtonWithPreloader.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIScreenBase.h"
#include "ui/UIScreenManager.h"
#include "ui/UITypes.h"

#include "core/CanvasScalerUpdater.h"
#include "core/ChallengeData.h"
#include "core/GameLogo.h"
#include "core/Init.h"
#include "core/IntroController.h"
#include "core/IntroPageController.h"
#include "core/QuorvelAnalytics.h"
#include "core/SceneFlow.h"
#include "core/SceneTransitioner.h"
#include "core/ScreenAspectChangeDetector.h"
#include "engine/ExecutionOrder.h"
#include "engine/TrailRenderer.h"
#include "engine/TypeRegistry.h"
#include "level/LevelTester.h"
#include "level/LevelTypes.h"
#include "run/ArcadeModeBehaviour.h"
#include "run/AudioManager.h"
#include "run/CameraController.h"
#include "run/CampaignModeBehaviour.h"
#include "run/ChallengeModeBehaviour.h"
#include "run/CollectableArcadePowerUp.h"
#include "run/CollectableBehaviour.h"
#include "run/CollectableOrbGfx.h"
#include "run/CollectablePowerUpGfx.h"
#include "run/CollectablesController.h"
#include "run/DashPositionIndicatorCollectable.h"
#include "run/GameController.h"
#include "run/GoalTexts.h"
#include "run/GoalTimelineController.h"
#include "run/InputController.h"
#include "run/OtherTexts.h"
#include "run/Player.h"
#include "run/PlayerDashProbe.h"
#include "run/PlayerEnergyMagnet.h"
#include "run/PlayerEngine.h"
#include "run/PlayerInput.h"
#include "run/PlayerMegaJumpHat.h"
#include "run/PlayerShield.h"
#include "run/PopupTexts.h"
#include "run/ReactionAnimator.h"
#include "run/SimulateParticleSystemRewind.h"
#include "run/TimeScaleController.h"
#include "ui/UIPreloaderScreen.h"
#include "ui/UIScreenManager.h"
#include "world/Background.h"
#include "world/StandardObstacleGFX.h"
#include "world/WorldTypes.h"

namespace game {

namespace {

// What the core's scene flow asks of the screens and the run controller.
void installSceneFlow() {
    // Taken by reference because the assignments below must land in the shared hook set; a copy
    // would be filled and then lost. Running this again only replaces the hooks with equal ones.
    core::SceneFlow& flow = core::SceneFlow::hooks();
    // Does nothing when there is no screen manager or its landing screen is not set, and the
    // caller gets no sign of it. The empty std::any means the screen is opened without a payload.
    flow.openLandingScreen = [](bool animated) {
        if (UIScreenManager* manager = UIScreenManager::Instance();
            manager != nullptr && manager->Screens.LandingScreen != nullptr) {
            manager->OpenScreen(manager->Screens.LandingScreen, std::any{}, animated);
        }
    };
    flow.prepareArtifactScreenReturn = [](std::int32_t gameMode) {
        // The screens as a player who had opened the artefact screen from the game-over screen left them.
        AudioManager::Get().OnInitialGameStart(false);
        // The mode is set before any screen opens, so code that reads it while the screens below
        // open sees the restored mode. The number must be a GameMode value, since the cast checks
        // nothing: 2 gives Challenge.
        if (GameController* run = GameController::Instance()) {
            run->setGameMode(static_cast<GameMode>(gameMode));
        }
        UIScreenManager* manager = UIScreenManager::Instance();
        // Leaving here also skips the camera and ship steps at the end; only the audio call and
        // the game mode have taken effect by then.
        if (manager == nullptr) {
            return;
        }
        UIScreens& screens = manager->Screens;
        if (screens.LandingScreen != nullptr) {
            // Opened and closed at once, both without animation, to pass through the same screens
            // as a player would have. The game-over screen below gets the same treatment, while
            // the gameplay and artefact screens are left open.
            manager->OpenScreen(screens.LandingScreen, std::any{}, false);
            manager->CloseScreen(screens.LandingScreen, false);
        }
        if (screens.GameplayScreen != nullptr) {
            // The payload has to be a bool: std::any keeps the exact type, so a plain 0 would be
            // stored as an int and an any_cast to bool would fail on it.
            manager->OpenScreen(screens.GameplayScreen, std::any{false}, false);  // no run starts
        }
        if (screens.GameOverScreen != nullptr) {
            manager->OpenScreen(screens.GameOverScreen, std::any{}, false);
            manager->CloseScreen(screens.GameOverScreen, false);
        }
        if (screens.ArtifactScreen != nullptr) {
            manager->OpenScreen(screens.ArtifactScreen, std::any{}, false);
        }
        if (screens.GameplayScreen != nullptr) {
            // Comes after the screens have been opened, so that opening them cannot undo it. The
            // same holds for the interactable state set next.
            screens.GameplayScreen->setAllowTopRightText(false);
        }
        if (screens.ArtifactScreen != nullptr) {
            // The artefact screen starts out not interactable; the setArtifactScreenInteractable
            // hook below is the way for the scene flow to switch it on later.
            screens.ArtifactScreen->UpdateInteractableState(false, false);
        }
        // Camera and ship come last and are independent of each other: either may be absent from
        // the scene and the other is still put into its game-over condition.
        if (CameraController* camera = CameraController::Instance()) {
            camera->ChangeCameraFollowType(CameraFollowType::GameOver, true, 0.0f);
        }
        if (Player* ship = Player::Instance()) {
            ship->Decompose(false, false);
        }
    };
    // The result tells the caller whether a tester was present and has been asked to open the
    // gameplay scene; on false nothing was done, and the caller is free to go another way.
    flow.openLevelTester = [] {
        if (LevelTester* tester = LevelTester::Instance()) {
            tester->OpenGameplayScene();
            return true;
        }
        return false;
    };
    flow.setArtifactScreenInteractable = [](bool interactable) {
        if (UIScreenManager* manager = UIScreenManager::Instance();
            manager != nullptr && manager->Screens.ArtifactScreen != nullptr) {
            manager->Screens.ArtifactScreen->UpdateInteractableState(interactable, false);
        }
    };
    // Unlike the hooks that return a bool, this one gives no answer, so a caller cannot tell
    // whether an input controller was there to be initialized.
    flow.initializeInput = [] {
        if (InputController* input = InputController::Instance()) {
            input->InitializeInput();
        }
    };
    // False means that no run controller exists at this moment and nothing was prepared. True only
    // says that the call was made, not how it went.
    flow.prepareGameAfterIntro = [] {
        if (GameController* run = GameController::Instance()) {
            run->PrepareGameAfterIntro();
            return true;
        }
        return false;
    };
}

}  // namespace

// Besides filling the registry it is given, this sets the execution order and the scene flow
// hooks, which do not belong to that registry. A call with a second registry therefore sets the
// same orders and hooks again.
void registerGameTypes(engine::TypeRegistry& types) {
    using core::CollectableType;
    // The quoted names are the spelling content uses. Renaming an enumerator in C++ leaves content
    // readable as long as its string stays, whereas changing a string breaks content that still
    // has the old one.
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
    // Registers a whole group in one call, as do the world, UI, menu screen and hub screen
    // functions further down; a new type of such a group belongs in its function rather than in
    // this list.
    registerLevelTypes(types);
    PopupTexts::registerType(types);
    OtherTexts::registerType(types);
    GoalTexts::registerType(types);
    registerWorldTypes(types);
    CampaignModeBehaviour::registerType(types);
    ArcadeModeBehaviour::registerType(types);
    ChallengeModeBehaviour::registerType(types);
    CollectablesController::registerType(types);
    GoalTimelineController::registerType(types);
    TimeScaleController::registerType(types);
    AudioManager::registerType(types);
    ReactionAnimator::registerTypes(types);
    SimulateParticleSystemRewind::registerType(types);
    GameController::registerType(types);
    SpacecraftVelocityData::registerType(types);
    Player::registerType(types);
    PlayerDashProbe::registerType(types);
    CameraController::registerType(types);
    InputController::registerType(types);
    PlayerInput::registerType(types);
    PlayerShield::registerType(types);
    PlayerMegaJumpHat::registerType(types);
    PlayerEngine::registerType(types);
    PlayerEnergyMagnet::registerType(types);
    CollectableBehaviour::registerType(types);
    CollectableBase::registerType(types);
    CollectableCurrency::registerType(types);
    DashPositionIndicatorCollectable::registerType(types);
    CollectableArcadePowerUp::registerType(types);
    CollectableArcadeScoreChainDash::registerType(types);
    CollectableEnergy::registerType(types);
    CollectableOrbGfx::registerType(types);
    CollectablePowerUpGfx::registerType(types);
    CollectableMultiplierGfx::registerType(types);

    // The run's after-update steps in a fixed order: the ship (its link line and continuous collision
    // check) sees where its state moved it, the probe places itself after the ship, the engine trail after
    // both, and the camera last, so its position event sees the frame's final ship.
    engine::ExecutionOrder::set<InputController>(RUN_ORDER_INPUT);
    // The orders run 10, 20, 30, 40 from ship to camera, and the gaps leave room: a step that
    // needs the probe's final place but must precede the trail could take 25.
    engine::ExecutionOrder::set<Player>(RUN_ORDER_SHIP);
    engine::ExecutionOrder::set<PlayerDashProbe>(RUN_ORDER_PROBE);
    // Trail renderer and player engine share order 30, so these calls settle no order between the
    // two; neither should count on the other having run first in a frame.
    engine::ExecutionOrder::set<engine::TrailRenderer>(RUN_ORDER_TRAIL);
    engine::ExecutionOrder::set<PlayerEngine>(RUN_ORDER_TRAIL);
    engine::ExecutionOrder::set<CameraController>(RUN_ORDER_CAMERA);

    // Obstacles and their visuals are templates their segments name (registered with the world's types).

    // Start-up and scene flow (the core's components) and the preloader screen.
    core::Init::registerType(types);
    core::SceneTransitioner::registerType(types);
    core::GameLogo::registerType(types);
    core::Preloader::registerType(types);
    core::CanvasScalerUpdater::registerType(types);
    core::IntroPageController::registerType(types);
    core::IntroController::registerType(types);
    // This component and the next are registered right here under a name, with no registerType of
    // their own and no fields bound.
    types.component<core::ScreenAspectChangeDetector>("ScreenAspectChangeDetector");
    types.component<core::QuorvelAnalytics>("QuorvelAnalytics");
    UIPreloaderScreen::registerType(types);
    // Can run before the screen types below are registered, because installing only stores the
    // functions; their bodies run when the scene flow calls them.
    installSceneFlow();

    UIOrientationPair::registerType(types);
    ScreenTweenAnimationInfo::registerType(types);
    UIScreenBase::registerType(types);
    UIScreenTweened::registerType(types);
    UIScreenManagerBase::registerType(types);
    UIScreenManager::registerType(types);
    NavigationController::registerType(types);
    TweenButton::registerType(types);
    SoundTweenButton::registerType(types);
    UIButtonResizer::registerType(types);
    UIButtonWithPreloader::registerType(types);
    ScrollView::registerType(types);
    registerUITypes(types);
    registerMenuScreenTypes(types);
    registerHubScreenTypes(types);
}

}  // namespace game
