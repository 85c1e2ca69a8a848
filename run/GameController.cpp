/*
 * Drives the gameplay scene from loading to game over and links it to the game core. awake loads
 * the catalogues and makes the ship; start then checks the other controllers, gives the core its
 * callbacks and moves the state through Initialization to AutoScrolling. StartGame takes it to
 * Gameplay and TriggerGameOver ends the run with two steps chosen by mode: a report, then, after a
 * wait, a hand-over to the core. Longer actions are routines that spread over frames, and what
 * they find may have changed after each wait.
 */
#include "run/GameController.h"

#include "core/GCore.h"
#include "core/ProgressRecords.h"
#include "core/QuorvelAnalytics.h"
#include "core/SceneTransitioner.h"
#include "engine/AppFolders.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "engine/WeakHandle.h"
#include "level/LevelController.h"
#include "level/LevelTester.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/AudioManager.h"
#include "run/CameraController.h"
#include "run/CollectablesController.h"
#include "run/DashPositionBase.h"
#include "run/EventsController.h"
#include "run/GoalTimelineController.h"
#include "run/InputController.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/PlayerMegaJumpHat.h"
#include "run/PlayerStateController.h"
#include "run/StringUtils.h"
#include "run/TimeScaleController.h"
#include "services/bridge/GameLibTypes.h"
#include "ui/ScriptLocalization.h"
#include "ui/ToastController.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIGenericPopup.h"
#include "ui/UIMessageController.h"
#include "ui/UIScreenManager.h"
#include "ui/UISettingsScreen.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace game {

namespace {

// May be null, so callers test the result. It is looked up at each use because core callbacks can
// arrive when no screen manager exists.
UIScreenManager* screens() {
    return UIScreenManager::Instance();
}

// Being noreturn, it lets a function such as gameOverSteps end with this call and no return value.
[[noreturn]] void unknownMode(GameMode mode) {
    throw std::invalid_argument("Unknown GameMode " + std::to_string(static_cast<int>(mode)));
}

}  // namespace

/* PROPERTIES */

void GameController::setGameMode(GameMode mode) {
    // Setting the current mode again is ignored, so listeners hear of real changes only.
    if (mode == gameMode_) {
        return;
    }
    // Stored before the event fires: a listener that reads the mode sees the new one, and a
    // listener that sets the same mode again returns at once instead of looping.
    gameMode_ = mode;
    EventsController::TriggerOnGameModeChanged(mode);
}

// ReportChallengeGameOver reads this state to tell success from failure, so the final state has to
// be set before the report step runs.
void GameController::setPlayerState(PlayerState state) {
    if (state == playerState_) {
        return;
    }
    playerState_ = state;
    EventsController::TriggerOnPlayerStateUpdated(state);
}

// Setting the value already held fires nothing, so a listener cannot count on an event for the
// starting value.
void GameController::setIsGamePaused(bool paused) {
    if (paused == isGamePaused_) {
        return;
    }
    isGamePaused_ = paused;
    EventsController::TriggerOnPauseStateChanged(paused);
}

/* CATALOGUES */

const core::SpacecraftData& GameController::GetSpacecraftData(const std::string& shipId) const {
    // The first match wins if an id occurs twice. The reference points into spacecraftsData and
    // stays good only until that list is filled again. An unknown id throws, which makeShip relies
    // on for its fallback.
    for (const core::SpacecraftData& ship : spacecraftsData) {
        if (ship.Id() == shipId) {
            return ship;
        }
    }
    throw std::invalid_argument("Unknown ship id: " + shipId);
}

// Unlike the ship lookup, an unknown id gives null here, so the caller must test. The pointer is
// into artefactData and lasts as long as that list is unchanged.
const core::ArtifactData* GameController::GetArtifactDataWithId(const std::string& id) const {
    for (const core::ArtifactData& artefact : artefactData) {
        if (artefact.Id() == id) {
            return &artefact;
        }
    }
    return nullptr;
}

const core::ArtifactData& GameController::GetArtifactAtIndex(int index) const {
    // A negative index turns into a huge unsigned one, so -1 throws std::out_of_range just as an
    // index past the end does.
    return artefactData.at(static_cast<std::size_t>(index));
}

/* SCENE START AND FIRST FRAME */

void GameController::awake() {
    // Both early returns below leave sceneStarted_ unset, and start then does nothing. This
    // matters because the other controllers may be unusable when the core or the catalogue is not
    // there.
    core::GCore& gcore = core::GCore::get();
    if (!gcore.isCoreInitialized()) {
        // Opened directly: the start-up scene first.
        if (engine::SceneManager* manager = engine::SceneManager::current()) {
            manager->loadSceneAsync("InitialScene");
        } else {
            engine::Log::warning(
                "the gameplay scene was opened before the game core started; no scene manager");
        }
        return;
    }
    // Ships already present are kept and the load is skipped. loadCatalogues also fills
    // challengeRecords_, so in that case no challenge records are taken from the build.
    if (spacecraftsData.empty() && !loadCatalogues()) {
        return;
    }
    // Published only after both checks have passed, so an instance that gave up is not found
    // through instance_.
    instance_ = this;
    sceneStarted_ = true;

    // The core receives the ship and artefact data as maps keyed by id, and gets them before it is
    // asked for the current ship.
    engine::Map ships;
    for (const core::SpacecraftData& ship : spacecraftsData) {
        engine::Map meta;
        ship.ExportTo(meta);
        ships.set(ship.Id(), std::move(meta));
    }
    engine::Map artefacts;
    for (const core::ArtifactData& artefact : artefactData) {
        artefacts.set(artefact.Id(), artefact.BuildArtefactDictionary());
    }
    gcore.setShipsAndArtifactsMetaData(ships, DEFAULT_SHIP_ID, artefacts);

    currentShipId_ = gcore.getCurrentShip();
    // The ship has to exist before start runs, because CheckRunCollaborators counts a missing
    // Player as an error.
    makeShip(glm::vec3(0.0f, INITIAL_PLAYER_POSITION, 0.0f));

    if (!gcore.hasWatchedIntro()) {
        if (engine::SceneManager* manager = engine::SceneManager::current()) {
            // Additive loading lays the intro over this scene instead of replacing it, so the ship
            // and controllers stay alive underneath.
            manager->loadSceneAsync("Intro", engine::LoadSceneMode::Additive);
        }
    } else if (core::SceneTransitioner::Instance() != nullptr) {
        // Only noted here. The transitioner is told later, in onScreenManagerInitialConfig, once
        // the screens have had their first configuration.
        notifyTransitionerOnReady_ = true;
    }
}

bool GameController::loadCatalogues() {
    // A scene that names no catalogue flies with the build's: the packer checked the records and put them
    // beside the built-in resources.
    // They do not change while the program runs: read once per folder, not at every scene load.
    static std::map<std::filesystem::path, core::ProgressRecords> read;
    const std::filesystem::path folder = engine::AppFolders::resources() / "records";
    try {
        // The records are loaded before anything is put into the map, so a load that throws leaves
        // no entry and the next scene load tries again.
        auto found = read.find(folder);
        if (found == read.end()) {
            found = read.emplace(folder, core::ProgressRecords::load(folder)).first;
        }
        // These are copies, so changing the controller's lists leaves the cached records as they
        // were read.
        spacecraftsData = found->second.ships;
        challengeRecords_ = found->second.challenges;
        // Artefacts named by the scene take precedence; the build's fill in only when there are
        // none.
        if (artefactData.empty()) {
            artefactData = found->second.artifacts;
        }
    } catch (const std::exception& e) {
        // Not passed on: the return value tells awake whether there are ships to fly, and the log
        // keeps the reason.
        engine::Log::error("no ship catalogue for the run ({}): {}", folder.string(), e.what());
    }
    return !spacecraftsData.empty();
}

Player& GameController::makeShip(glm::vec3 position) {
    const core::SpacecraftData* data = nullptr;
    try {
        data = &GetSpacecraftData(currentShipId_);
    } catch (const std::invalid_argument&) {
        // A save from another build can name a ship this one does not have: fly the default ship.
        engine::Log::warning("ship {} is not in this build's catalogue; flying {}", currentShipId_,
                             DEFAULT_SHIP_ID);
        // Only the id held here changes; the core is not told of the fallback.
        currentShipId_ = DEFAULT_SHIP_ID;
        // This lookup runs inside the handler, so if the default ship is missing too, its
        // exception leaves makeShip and nothing is created.
        data = &GetSpacecraftData(currentShipId_);
    }
    Player& ship = createShip(*data, position);
    ship.UpdateToTier(data->tierData);
    return ship;
}

Player& GameController::createShip(const core::SpacecraftData& ship, glm::vec3 position) {
    engine::ContentLibrary& library = engine::ContentLibrary::global();
    engine::GameObject* made = nullptr;
    // A ship whose template is unnamed or not in the library still gets a plain object, so the run
    // can go on without its looks.
    if (!ship.playerTemplate.empty() && library.hasResource(ship.playerTemplate)) {
        // The quaternion takes w first, so 1, 0, 0, 0 means no rotation.
        made = &library.loadTemplate(ship.playerTemplate)->instantiate(position, glm::quat(1, 0, 0, 0));
    } else {
        made = &engine::GameObject::create("Ship " + ship.Id());
        made->transform().setPosition(position);
    }
    // A template may already carry its Player; adding one only when none is found keeps a ship
    // from getting two.
    if (Player* player = made->getComponent<Player>()) {
        return *player;
    }
    return made->addComponent<Player>();
}

void GameController::start() {
    // awake gave up, perhaps after asking for the start-up scene, so there is no ship or catalogue
    // to start with.
    if (!sceneStarted_) {
        return;
    }
    // Goes first because later code, starting with the challenge records just below, uses several
    // of these instances without testing them.
    CheckRunCollaborators();
    InitializeGCoreCallbacks();
    if (!challengeRecords_.empty()) {
        LevelController::Instance()->setChallengeRecords(challengeRecords_);
    }
    // The Initialization event goes out and the timer is cleared before the ship is placed.
    // AutoScrolling is announced last, when the idle position and the player state are ready for
    // its listeners.
    UpdateGameState(GameState::Initialization);
    placeShipAtIdlePosition(true);
    PlayerStateController::SwitchToAutoScrollingPlayerState();
    UpdateGameState(GameState::AutoScrolling);
}

void GameController::CheckRunCollaborators() {
    // Names are gathered first and thrown together, so one attempt shows all the gaps. With no
    // camera and no screen manager the message ends in "CameraController, UIScreenManager".
    std::vector<std::string_view> missing;
    // Taking a void pointer lets one small function test instances of unrelated classes.
    const auto need = [&missing](const void* found, std::string_view name) {
        if (found == nullptr) {
            missing.push_back(name);
        }
    };
    need(Player::Instance(), "Player");
    need(LevelController::Instance(), "LevelController");
    need(SegmentSpawner::Instance(), "SegmentSpawner");
    need(CollectablesController::Instance(), "CollectablesController");
    need(CameraController::Instance(), "CameraController");
    need(TimeScaleController::Instance(), "TimeScaleController");
    need(GoalTimelineController::Instance(), "GoalTimelineController");
    need(UIScreenManager::Instance(), "UIScreenManager");
    if (!missing.empty()) {
        throw std::runtime_error(fmt::format("\"Gameplay\" cannot run without {}", fmt::join(missing, ", ")));
    }
}

void GameController::placeShipAtIdlePosition(bool previousFirst) {
    Player* player = Player::Instance();
    SegmentSpawner* spawner = SegmentSpawner::Instance();
    if (player == nullptr) {
        return;
    }
    // One shared object, at the ship's present place, goes to both the player and the spawner, so
    // neither has to outlive the other for it to stay valid.
    auto idle = std::make_shared<IdleDashPosition>(player->transform().position(), false, false, nullptr);
    // The flag decides what the spawner can see. With true, as at scene start, the player already
    // has the new position when CacheNextDashPosition runs; with false, as when a run begins, it
    // still has the old one until the spawner is done.
    if (previousFirst) {
        player->PreviousDashPosition = idle;
    }
    if (spawner != nullptr) {
        spawner->EnqueuePlayerDashPosition(idle);
        spawner->setLastDashPosition(idle);
        spawner->CacheNextDashPosition();
    }
    if (!previousFirst) {
        player->PreviousDashPosition = idle;
    }
}

void GameController::onEnable() {
    EventsController::OnCollisionSparks.add(this, &GameController::onCollisionSparks);
    EventsController::OnScreenManagerInitialConfig.add(this, &GameController::onScreenManagerInitialConfig);
}

void GameController::onDisable() {
    EventsController::OnCollisionSparks.remove(this, &GameController::onCollisionSparks);
    EventsController::OnScreenManagerInitialConfig.remove(this,
                                                          &GameController::onScreenManagerInitialConfig);
    // MegaJumpRoutine adds this listener, not onEnable. It is removed here too because the scene
    // can be disabled in the middle of a mega jump, and the event would go on calling a dead
    // object.
    EventsController::OnPlayerChainDashStarted.remove(this, &GameController::onMegaJumpChainDashStarted);
}

void GameController::onDestroy() {
    // The next scene's controller may have registered before this one is destroyed, and an awake
    // that gave up never registered. Clearing without the test would wipe out the live instance.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void GameController::onScreenManagerInitialConfig() {
    // Set in awake only when the intro has been watched and a transitioner was present. The
    // transitioner is looked up again since it may have gone in the meantime.
    if (notifyTransitionerOnReady_) {
        if (core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance()) {
            transitioner->ConfirmSceneReady();
        }
    }
}

void GameController::PrepareGameAfterIntro() {
    core::GCore& gcore = core::GCore::get();
    if (!gcore.hasWatchedIntro()) {
        gcore.setHasWatchedIntro();
    }
}

/* THE RUN */

void GameController::UpdateGameState(GameState gameState) {
    // Unlike the setters above, this does not ignore a repeated state: announcing Gameplay twice
    // restarts the timer routine.
    const GameState previous = gameState_;
    gameState_ = gameState;
    // Listeners run before the timer work below, so at Initialization they still see the old
    // timerSeconds_. If a listener changes the state itself, that change is carried out in full
    // first, and then this call's switch runs for its own state.
    EventsController::TriggerOnGameStateUpdated(previous, gameState);
    switch (gameState) {
        case GameState::GameOver:
            // Only the counting stops. The seconds stay for the reports and the hand-over that
            // follow.
            stopRoutine(timerRoutine_);
            break;
        case GameState::Gameplay:
            // The old routine is stopped before a new one starts; two running together would count
            // each frame twice.
            stopRoutine(timerRoutine_);
            timerRoutine_ = startRoutine(UpdateTimerRoutine());
            break;
        case GameState::Initialization:
            // Gameplay does not clear the timer, so a run that enters it again without passing
            // through here counts on from the held value.
            timerSeconds_ = 0.0f;
            break;
        case GameState::AutoScrolling:
            break;
    }
}

engine::Routine GameController::UpdateTimerRoutine() {
    while (true) {
        // Waiting first means the frame that started the routine is not counted. The loop has no
        // end of its own; UpdateGameState stops it.
        co_await engine::WaitFrame{};
        const float scale = engine::Time::timeScale();
        // A scale of zero, as in a full stop, adds nothing and would otherwise divide by zero. At
        // half speed a 16 ms frame has a deltaTime of 8 ms, and 0.008 / 0.5 gives back 0.016.
        if (scale > 0.0f) {
            timerSeconds_ += engine::Time::deltaTime() / scale;  // the frame's real length
        }
    }
}

void GameController::StartGame() {
    startRoutine(StartGameRoutine());
}

engine::Routine GameController::StartGameRoutine() {
    LevelController& level = *LevelController::Instance();
    // The segments are set up before the ship's idle position is queued, and the dash starts only
    // when both are in place.
    level.InitializeSegments();
    placeShipAtIdlePosition(false);
    PlayerStateController::SwitchToDashingPlayerState();

    // Holds the routine until the opening dash is over. A missing player counts as finished, so
    // the wait cannot hang if the ship is destroyed.
    engine::WaitUntil dashEnded{[] {
        const Player* player = Player::Instance();
        return player == nullptr || !player->IsDashing();
    }};
    co_await dashEnded;

    // Has to be asked before the state becomes Gameplay below. AutoScrolling means the run starts
    // from the scene's opening state; other starts take the second sound.
    if (gameState_ == GameState::AutoScrolling) {
        AudioManager::Get().OnInitialGameStart(true);
    } else {
        AudioManager::Get().OnEnterGameplay();
    }
    core::GCore& gcore = core::GCore::get();
    switch (gameMode_) {
        case GameMode::Campaign:
            gcore.onGameStarted();
            break;
        case GameMode::Arcade:
            gcore.onGameStartedArcade();
            break;
        case GameMode::Challenge: {
            const core::ChallengeData* challenge = level.CurrentChallengeData();
            // Thrown before the core hears of a run, and before the Gameplay state, so no
            // half-started challenge is announced.
            if (challenge == nullptr) {
                throw std::logic_error("a challenge run needs a challenge: every challenge is finished");
            }
            gcore.onGameStartedChallenge(challenge->Id());
            break;
        }
        default:
            unknownMode(gameMode_);
    }
    // Comes last, so the timer leaves out the opening dash and listeners hear of Gameplay after
    // the core has been told. An unknown mode has thrown before this point.
    UpdateGameState(GameState::Gameplay);
}

void GameController::TriggerGameOver() {
    // The state changes before the routine starts, so the timer has stopped and the reports use
    // the final time.
    UpdateGameState(GameState::GameOver);
    startRoutine(GameOverRoutine());
}

// What the game-over steps of every mode read, looked up once when the run ends.
struct GameController::RunEnd {
    // Both checked when the scene started.
    LevelController& level = *LevelController::Instance();
    const CollectablesController& router = *CollectablesController::Instance();
    std::optional<std::string> newChallengeId;
    // Filled by the challenge report and read by its hand-over after the wait. By then the
    // challenge index may have moved on, so they could no longer be looked up from it.
    int challengeReward = 0;
    bool challengeCompleted = false;

    // Worked out at each call, not stored when the run ends, so the report and the hand-over each
    // read the value current at that moment.
    [[nodiscard]] int orbs() const { return router.campaign().CurrentSessionOrbsCountWithMultiplier(); }
    [[nodiscard]] int multiplier() const { return router.campaign().MultiplierLevel(); }
};

const GameController::GameOverSteps& GameController::gameOverSteps(GameMode mode) {
    // The tables are static, so the returned reference stays valid. A new mode needs a pair here
    // and a case in the switch; without them it ends in unknownMode.
    static const GameOverSteps campaign{&GameController::ReportCampaignGameOver,
                                        &GameController::HandOverCampaign};
    static const GameOverSteps arcade{&GameController::ReportArcadeGameOver, &GameController::HandOverArcade};
    static const GameOverSteps challenge{&GameController::ReportChallengeGameOver,
                                         &GameController::HandOverChallenge};
    switch (mode) {
        case GameMode::Campaign:
            return campaign;
        case GameMode::Arcade:
            return arcade;
        case GameMode::Challenge:
            return challenge;
    }
    unknownMode(mode);
}

engine::Routine GameController::GameOverRoutine() {
    AudioManager::Get().OnGameOver();
    // Lives in the routine itself, so it survives the wait and carries what the report found to
    // the hand-over.
    RunEnd run;
    // Asked before the report step, because a completed challenge moves the current index on and
    // the answer would then be about the next one.
    if (run.level.IsChallengeUnlocked(run.level.CurrentChallengeIndex())) {
        run.newChallengeId = run.level.CurrentChallengeData()->Id();
    }
    // The report also decides the length of the wait and which clock it follows. The mode is read
    // again for the hand-over, so it must not change during the wait or the two steps would belong
    // to different modes.
    const GameOverWait wait = (this->*gameOverSteps(gameMode_).report)(run);
    if (wait.realTime) {
        co_await engine::WaitRealSeconds{wait.seconds};
    } else {
        co_await engine::WaitSeconds{wait.seconds};
    }
    (this->*gameOverSteps(gameMode_).handOver)(run);
}

GameController::GameOverWait GameController::ReportCampaignGameOver(RunEnd& run) {
    const int zone = run.level.CurrentDifficultyIndex();
    // May be null when no segment is left; the report then sends "none" as the segment and
    // "unknown" as its group.
    const SegmentBase* segment = SegmentSpawner::Instance()->FirstSegment();
    // A death in a sprint segment is reported in addition to the general game-over report, not in
    // its place.
    if (segment != nullptr && segment->hasGroupType(SegmentGroupType::Sprint)) {
        core::QuorvelAnalytics::Get().OnSprintDeath(std::to_string(zone));
    }
    const std::string groupName = segment != nullptr && segment->SegmentGroup != nullptr
                                      ? segmentGroupTypeName(segment->SegmentGroup->SegmentGroupType())
                                      : "unknown";
    core::QuorvelAnalytics::Get().OnGameOver(
        std::to_string(zone), currentShipId_, timerSeconds_, run.orbs(), run.multiplier(),
        segment != nullptr ? segment->gameObject().name() : std::string("none"), groupName,
        run.router.ShieldCountForSession(), run.router.MegaJumpsCountForSession(),
        run.level.InterruptCountForSesson());
    return {GAME_OVER_MENU_DELAY, false};
}

GameController::GameOverWait GameController::ReportArcadeGameOver(RunEnd& run) {
    const ArcadeModeBehaviour& arcade = run.router.arcade();
    core::QuorvelAnalytics::Get().OnArcadeGameOver(
        currentShipId_, timerSeconds_, arcade.ArcadeScore(), arcade.HasCollectedLifeInCurrentSession(),
        arcade.CurrentScoreCollectableValue(), arcade.PowerUpsCount, arcade.CollectedPowerUpsCount);
    return {GAME_OVER_MENU_DELAY, false};
}

GameController::GameOverWait GameController::ReportChallengeGameOver(RunEnd& run) {
    // Taken before the index moves on, so the reward and the texts belong to the challenge just
    // played.
    const core::ChallengeData* challenge = run.level.CurrentChallengeData();
    run.challengeReward = challenge != nullptr ? challenge->RewardCount() : 0;
    // A challenge counts as completed when the player ended in the Decomposed state; any other
    // state is a failure.
    run.challengeCompleted = playerState_ == PlayerState::Decomposed;
    const int index = run.level.CurrentChallengeIndex();
    std::string title;
    std::string description;
    if (run.challengeCompleted) {
        // The report uses the index that was played. For index 3 it sends "3", and only then does
        // the current index become 4.
        core::QuorvelAnalytics::Get().OnChallangeSuccess(std::to_string(index));
        run.level.setCurrentChallengeIndex(index + 1);
        if (challenge != nullptr) {
            title = StringUtils::Localize(challenge->challengeSuccessTitle);
            description = StringUtils::FormatChallengeCompletedDescription(*challenge);
        }
    } else {
        core::QuorvelAnalytics::Get().OnChallangeDeath(std::to_string(index));
        if (challenge != nullptr) {
            title = StringUtils::Localize(challenge->challengeFailTitle);
        }
    }
    // A failure shows the fast message. Without a message controller the wait falls back to 3.5
    // seconds for a failure and 5 for a success, so the hand-over still has its pause.
    const bool fast = !run.challengeCompleted;
    UIMessageController* messages = UIMessageController::Instance();
    const float seconds = messages != nullptr
                              ? messages->ShowChallengeGameplayMessage(title, description, fast)
                              : (fast ? 3.5f : 5.0f);
    // The message plays on real time, so the hand-over waits for it on real time too.
    return {seconds, true};
}

std::function<void(const std::any&)> GameController::gameOverScreenOpener() {
    // The core may answer after the scene has gone, so the returned function holds a weak handle
    // and does nothing once the controller is destroyed.
    const engine::WeakComponent<GameController> self(this);
    return [self](const std::any& data) {
        if (self.gone()) {
            return;
        }
        if (UIScreenManager* manager = screens()) {
            manager->OpenScreen(manager->Screens.GameOverScreen, data, true);
        }
    };
}

void GameController::HandOverCampaign(const RunEnd& run) {
    const engine::WeakComponent<GameController> self(this);
    auto openGameOver = gameOverScreenOpener();
    core::GCore::get().onGameEnded(
        run.orbs(),
        [self, openGameOver](const core::GameEndedResult& result) {
            GameController* controller = self.get();
            if (controller == nullptr) {
                return;
            }
            const LevelController* lc = LevelController::Instance();
            // In these two cases no game-over screen opens and the player is revived at once. A
            // missing LevelController does not count as an unfinished tutorial.
            if ((lc != nullptr && !lc->HasCompletedTutorial()) || LevelTester::Instance() != nullptr) {
                core::QuorvelAnalytics::Get().TutorialDeath();
                controller->RestartGame();
                return;
            }
            // The result travels inside std::any, so the screen has to read it back as exactly
            // this type.
            openGameOver(std::any(result));
        },
        timerSeconds_, run.multiplier(), run.level.CompletedSegmentsForSession(),
        run.level.IsArcadeUnlocked(), run.newChallengeId);
}

void GameController::HandOverArcade(const RunEnd& run) {
    core::GCore::get().onGameEndedArcade(
        run.router.arcade().ArcadeScore(),
        [openGameOver = gameOverScreenOpener()](const core::ArcadeEndedResult& result) {
            openGameOver(std::any(result));
        });
}

void GameController::HandOverChallenge(const RunEnd& run) {
    // The core's result is not used: the game-over screen opens with empty data, unlike in the
    // other two modes.
    core::GCore::get().onGameEndedChallenge(
        run.challengeCompleted, run.challengeReward,
        [openGameOver = gameOverScreenOpener()](const core::ChallengeEndedResult&) { openGameOver({}); });
}

void GameController::RestartGame() {
    // The multiplier goes back to 0 before the existing player is revived. The scene is not loaded
    // again and the game state is not changed here.
    CollectablesController::Instance()->campaign().setCurrentMultiplierLevel(0);
    if (Player* player = Player::Instance()) {
        player->Revive();
    }
}

/* GAME-CORE CALLBACKS */

void GameController::InitializeGCoreCallbacks() {
    core::GCore& gcore = core::GCore::get();
    // The core can hold these callbacks longer than the scene lives. Those that need the
    // controller capture this weak handle, and the rest look up what they use when called.
    const engine::WeakComponent<GameController> self(this);

    gcore.setLivesRefilledLabel(ScriptLocalization::lives_refilled_notification());
    gcore.setSoundCallback([](bool isEnabled) {
        AudioManager::Get().SetSoundState(isEnabled, false);
        if (UIScreenManager* manager = screens();
            manager != nullptr && manager->Screens.SettingsScreen != nullptr) {
            manager->Screens.SettingsScreen->OnSoundToggled();
        }
    });
    gcore.setFBShipUnlockedCB([self](const core::Ship&) {
        if (self.gone()) {
            return;
        }
        if (core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance()) {
            transitioner->HideGameLogo();
        }
        core::QuorvelAnalytics::Get().OnShipUnlocked("facebook");
        // Without texts set for the scene an empty set is used, so the pop-up still opens.
        const PopupTexts texts = self->popupTexts ? *self->popupTexts : PopupTexts{};
        if (UIScreenManager* manager = screens()) {
            GenericPopupData data;
            data.Title = StringUtils::Localize(texts.facebookShipUnlockedTitleText);
            data.Description = StringUtils::Localize(texts.facebookShipUnlockedDescriptionText);
            manager->OpenScreen(manager->Screens.GenericPopup, data, true);
        }
    });
    gcore.setShowScoresAchievementsCallback(
        [](const std::string& leaderboardId) {
            UIScreenManager* manager = screens();
            if (manager == nullptr) {
                return;
            }
            // Tells the leaderboard screen where it was opened from: "gameover" when that screen
            // is on top, "settings" in all other cases. It goes first in the list, before the
            // leaderboard id.
            std::string origin = "settings";
            UIGameOverScreen* gameOver = manager->Screens.GameOverScreen;
            if (gameOver != nullptr && manager->IsScreenOnTop(gameOver)) {
                gameOver->PrepareGameplayUI(false);
                origin = "gameover";
            }
            manager->ToggleScreen(manager->GetScreenOnTop(), manager->Screens.LeaderboardScreen,
                                  std::vector<std::string>{origin, leaderboardId}, true);
        },
        [] {
            if (UIScreenManager* manager = screens()) {
                manager->ToggleScreen(manager->GetScreenOnTop(), manager->Screens.AchievementsScreen, {},
                                      true);
            }
        });
    gcore.setReportAchievementCB([](const services::Achievement& achievement) {
        if (ToastController* toasts = ToastController::Instance()) {
            toasts->OpenAchievementsToast(achievement);
        }
    });
    gcore.setGenericAlertCB(
        [](const std::string&, const std::string& message, const std::optional<std::string>&) {
            // Only the message is shown, and it is looked up as a localisation key. The other two
            // arguments are dropped.
            if (ToastController* toasts = ToastController::Instance()) {
                toasts->OpenGenericToast(StringUtils::Localize(message));
            }
        });
    gcore.setActivityCallback([](bool activity) {
        // Set on the first call, so an end that arrives before any start puts back the rate
        // already in use. From 60, a start saves 60 and drops to 10, and the end restores 60.
        static int frameRateBefore = engine::Time::targetFrameRate();
        TimeScaleController* timeScale = TimeScaleController::Instance();
        if (activity) {
            frameRateBefore = engine::Time::targetFrameRate();
            engine::Time::setTargetFrameRate(10);
        } else {
            engine::Time::setTargetFrameRate(frameRateBefore);
        }
        if (timeScale != nullptr) {
            // The game runs at a tenth of its speed during the activity. The controller may be
            // missing, but the frame rate changes either way.
            timeScale->GCoreTimeScale = activity ? 0.1f : 1.0f;
        }
    });
    gcore.setGamesServicesLoginStatusCB([](bool logged) {
        UIScreenManager* manager = screens();
        if (manager != nullptr && manager->Screens.SettingsScreen != nullptr &&
            manager->IsScreenOpen(manager->Screens.SettingsScreen)) {
            manager->Screens.SettingsScreen->OnGameServicesLoggedEvent(logged);
        }
    });
    gcore.setUpdateDataCB([self] {
        if (GameController* controller = self.get()) {
            controller->onCloudDataUpdated();
        }
    });
}

void GameController::onCloudDataUpdated() {
    if (gameState_ != GameState::GameOver) {
        return;  // read afresh between runs only
    }
    core::GCore& gcore = core::GCore::get();
    // The timeline is reset before the new orbs, lives and challenge index are put in.
    GoalTimelineController::Instance()->ResetTimeline();
    CollectablesController& router = *CollectablesController::Instance();
    router.campaign().setTotalOrbsCount(gcore.getOrbs());
    if (UIScreenManager* manager = screens();
        manager != nullptr && manager->Screens.GameplayScreen != nullptr) {
        // The label takes the total back from the campaign object, so it shows what that object
        // holds after the update.
        manager->Screens.GameplayScreen->UpdateOrbsCountLabel(router.campaign().TotalOrbsCount(), false);
    }
    router.arcade().setCurrentLives(gcore.getLives());
    LevelController& level = *LevelController::Instance();
    // Indexes start at 0, so the number of finished challenges is also the index of the next one:
    // with three finished, 0 to 2 are done and 3 is current.
    level.setCurrentChallengeIndex(gcore.getChallengeManager().getFinishedChallengesCount(true));
    const std::string ship = gcore.getCurrentShip();
    if (ship != currentShipId_) {
        SwitchShip(ship);
    }
    // Runs after the challenge index and the ship have been updated, so it starts from the new
    // values.
    level.InitializeDifficulty(false);
    if (UIScreenManager* manager = screens()) {
        UIGameOverScreen* gameOver = manager->Screens.GameOverScreen;
        // The goal panel is refreshed only while the game-over screen is on top.
        if (gameOver != nullptr && manager->IsScreenOnTop(gameOver)) {
            if (UIGoalProgressPanel* panel = gameOver->GoalProgressPanel()) {
                panel->UpdateContent(false, false);
            }
        }
    }
}

/* SIDE ROADS */

void GameController::TriggerMegaJump() {
    startRoutine(MegaJumpRoutine());
}

engine::Routine GameController::MegaJumpRoutine() {
    AudioManager::Get().OnPlayerMegaJump();
    isMegaJumpRunning_ = true;
    if (Player* player = Player::Instance()) {
        // These switches, the multiplier and the input flags below are put back at the end of the
        // routine. A new one added here needs its counterpart there, or it outlasts the jump.
        player->AreCollisionsDisabled = true;
        player->IsDashVelocityIncreaseDisabled = true;
        player->IsGravityDisabled = true;
        player->DashVelocityMultiplier = 1.0f;
        if (PlayerMegaJumpHat* hat = player->MegaJumpHat()) {
            hat->Activate();
        }
    }
    PlayerInput::IsDashInputEnabled = false;
    // Doubles as the end signal: the routine waits below until onMegaJumpChainDashStarted clears
    // it.
    PlayerInput::IsDashInputForcedEnabled = true;
    CameraController* camera = CameraController::Instance();
    if (camera != nullptr && Player::Instance() != nullptr) {
        // Passes the present height of the camera above the ship: with the camera at 12 and the
        // ship at 7 it is 5.
        camera->ChangeCameraFollowType(
            CameraFollowType::AutoScrolling, false,
            camera->transform().position().y - Player::Instance()->transform().position().y);
    }
    // Added before the start is announced, so a chain dash begun by a listener of that event is
    // not missed.
    EventsController::OnPlayerChainDashStarted.add(this, &GameController::onMegaJumpChainDashStarted);
    EventsController::TriggerOnPlayerMegaJumpStarted();

    engine::WaitUntil reachedEnd{[] { return !PlayerInput::IsDashInputForcedEnabled; }};
    co_await reachedEnd;
    // The camera goes back to following play as soon as the last chain dash begins, not when it
    // ends.
    if (CameraController* follow = CameraController::Instance()) {
        follow->ChangeCameraFollowType(CameraFollowType::Gameplay, false, 0.0f);
    }
    engine::WaitUntil dashEnded{[] {
        const Player* player = Player::Instance();
        return player == nullptr || !player->IsDashing();
    }};
    // Collisions and gravity stay off until that last dash is over; restoring them sooner would
    // expose the ship in mid-flight.
    co_await dashEnded;

    PlayerInput::IsDashInputEnabled = true;
    // Looked up again because the ship may have been replaced or destroyed during the waits. The
    // input flag above is restored in either case.
    if (Player* player = Player::Instance()) {
        if (PlayerMegaJumpHat* hat = player->MegaJumpHat()) {
            hat->Deactivate();
        }
        player->DashVelocityMultiplier = 1.0f;
        player->IsGravityDisabled = false;
        player->IsDashVelocityIncreaseDisabled = false;
        player->AreCollisionsDisabled = false;
    }
    isMegaJumpRunning_ = false;
}

void GameController::onMegaJumpChainDashStarted(DashPositionBase* target) {
    if (target == nullptr) {
        return;
    }
    const SegmentBase* segment = target->RelatedSegment;
    // Only some segments can end a mega jump: Special ones in Campaign and the two risk kinds in
    // Arcade. Other modes have no end defined, so they throw instead of leaving the jump running
    // for good.
    switch (gameMode_) {
        case GameMode::Campaign:
            if (segment == nullptr || !segment->hasGroupType(SegmentGroupType::Special)) {
                return;
            }
            break;
        case GameMode::Arcade:
            if (segment == nullptr || !(segment->hasGroupType(SegmentGroupType::ArcadeRisk) ||
                                        segment->hasGroupType(SegmentGroupType::ArcadeComplexRisk))) {
                return;
            }
            break;
        default:
            throw std::invalid_argument(fmt::format("{0}: {1} does not support mega jump",
                                                    gameModeName(gameMode_), gameModeName(gameMode_)));
    }
    // Earlier dash positions of the right segment are passed over; the jump ends on its last one.
    if (!target->IsLastDashPositionForSegment) {
        return;
    }
    // The listener is needed once per jump and removes itself here; the next MegaJumpRoutine adds
    // it again.
    EventsController::OnPlayerChainDashStarted.remove(this, &GameController::onMegaJumpChainDashStarted);
    // Releases the wait in MegaJumpRoutine, which then restores the camera, the input and the
    // ship.
    PlayerInput::IsDashInputForcedEnabled = false;
}

void GameController::OnMi() {
    gameState_ = GameState::GameOver;  // no event; the timer keeps what it has
    const CampaignModeBehaviour& campaign = CollectablesController::Instance()->campaign();
    // This form takes no callback, so it opens no game-over screen. It is called before the
    // transitioner is looked up, so the run counts as ended even if the scene cannot be opened.
    core::GCore::get().onGameEnded(campaign.CurrentSessionOrbsCountWithMultiplier(), timerSeconds_,
                                   campaign.MultiplierLevel(),
                                   LevelController::Instance()->CompletedSegmentsForSession());
    core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance();
    if (transitioner == nullptr) {
        engine::Log::warning("no scene transitioner: the mini-game cannot be opened");
        return;
    }
    // Set before the load begins, so it is in place for the next scene. The mode travels as a
    // plain number; the flag is false here and true in OpenEyeContact.
    transitioner->MiniGameMetaInformation =
        core::SceneTransitioner::MiniGameMetaInfo{static_cast<std::int32_t>(gameMode_), false};
    transitioner->LoadScene("Mini", false, MINI_GAME_FADE_SECONDS, &GameController::PrepareForMi);
}

void GameController::OpenEyeContact() {
    core::SceneTransitioner* transitioner = core::SceneTransitioner::Instance();
    if (transitioner == nullptr) {
        engine::Log::warning("no scene transitioner: the mini-game cannot be opened");
        return;
    }
    // Unlike OnMi, this neither ends the run nor reports to the core.
    transitioner->MiniGameMetaInformation =
        core::SceneTransitioner::MiniGameMetaInfo{static_cast<std::int32_t>(gameMode_), true};
    if (UIScreenManager* manager = screens();
        manager != nullptr && manager->Screens.ArtifactScreen != nullptr) {
        // The artefact screen stops responding before the load begins, so it cannot be used during
        // the fade.
        manager->Screens.ArtifactScreen->UpdateInteractableState(false, false);
    }
    transitioner->LoadScene("Mini", false, MINI_GAME_FADE_SECONDS, &GameController::PrepareForMi);
}

engine::Routine GameController::PrepareForMi() {
    // SetSoundState returns the seconds to wait, so the sound is given that time before the
    // transition goes on, plus one frame.
    co_await engine::WaitSeconds{AudioManager::Get().SetSoundState(false, false)};
    co_await engine::WaitFrame{};
}

void GameController::SwitchShip(const std::string& shipId) {
    if (shipId == currentShipId_) {
        return;
    }
    currentShipId_ = shipId;
    core::GCore::get().setCurrentShip(shipId);
    // With no ship to replace, the new one appears at the origin.
    glm::vec3 position(0.0f);
    if (Player* player = Player::Instance()) {
        position = player->transform().position();
        // The old ship is told first, while it is still whole. Then it gives up its place as the
        // instance, so nothing finds it once its destruction has been asked for.
        player->OnBecameObsolete();
        Player::forgetInstance(player);
        engine::GameObject::destroy(player->gameObject());
    }
    startRoutine(SwitchShipRoutine(position));
}

engine::Routine GameController::SwitchShipRoutine(glm::vec3 position) {
    // The new ship comes a frame after the old one is discarded. In between there may be no
    // player, so code that runs then must test Player::Instance().
    co_await engine::WaitFrame{};
    // makeShip may fall back to the default ship if the id is unknown. OnBecameActive is called
    // for a switched ship but not for the first one made in awake.
    makeShip(position).OnBecameActive();
}

void GameController::onCollisionSparks(ScreenSide side) {
    startRoutine(SparksVibrationRoutine(side));
}

engine::Routine GameController::SparksVibrationRoutine(ScreenSide side) {
    co_await engine::WaitSeconds{SPARKS_VIBRATION_INTERVAL};
    // Asked after the wait, since the run may have ended in the meantime; a spark just before game
    // over then gives no vibration.
    if (gameState_ != GameState::GameOver) {
        vibrate(side);
    }
}

void GameController::vibrate(ScreenSide side) {
    // Without an input controller the vibration is silently skipped.
    if (InputController* input = InputController::Instance()) {
        input->TryVibrateController(side);
    }
}

void GameController::registerType(engine::TypeRegistry& types) {
    // The quoted names are the registry's keys for the component and its field, so renaming the
    // C++ member leaves them as they are.
    types.component<GameController>("GameController").field("popupTexts", &GameController::popupTexts);
}

}  // namespace game
