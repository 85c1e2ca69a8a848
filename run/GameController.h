#pragma once
// GameController: the run controller of the gameplay scene. It owns the run's state (game state, mode,
// player state, pause flag, timer, mega-jump flag, ship in use), creates the ship when the scene starts,
// plays each run's start sequence, keeps the run timer, plays the game-over sequence that hands the run's
// figures to the game core, restarts runs, hands the game core the callbacks that open this game's
// screens, and runs the side roads: mega jump, the hidden mini-game, the ship switch, the spark vibration.
//
// It has no update of its own: it acts on calls, on bus events and in routines. The property setters
// gameMode, playerState and isGamePaused fire their event only when the value changes; UpdateGameState
// fires OnGameStateUpdated on every call.
//
// Properties keep the run's names in lower camel case (gameState(), setGameMode(...)); operations keep
// theirs (StartGame, TriggerGameOver, RestartGame, ...).

#include "core/ArtifactData.h"
#include "core/ChallengeData.h"
#include "core/SpacecraftData.h"
#include "engine/Component.h"
#include "engine/ObjectId.h"
#include "run/GameState.h"
#include "run/PopupTexts.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class TypeRegistry;
}

namespace game {

class DashPositionBase;
class Player;

class GameController : public engine::Component {
public:
    static constexpr const char* DEFAULT_SHIP_ID = "ze01";
    static constexpr float INITIAL_PLAYER_POSITION = -1000.0f;
    static constexpr float GAME_OVER_MENU_DELAY = 2.0f;
    static constexpr float SPARKS_VIBRATION_INTERVAL = 0.08f;
    static constexpr float HALF_GAME_FIELD_WIDTH = 3.24f;
    static constexpr float EFFECTS_UPDATE_FREQUENCY = 1.0f / 60.0f;
    static constexpr float MINI_GAME_FADE_SECONDS = 0.5f;

    static GameController* Instance() { return instance_; }

    /* SCENE DATA (set before the scene's first frame; without ships, the build's catalogues are read) */
    std::vector<core::SpacecraftData> spacecraftsData;
    std::vector<core::ArtifactData> artefactData;
    std::shared_ptr<const PopupTexts> popupTexts;

    /* PROPERTIES */
    [[nodiscard]] float TimerSeconds() const { return timerSeconds_; }
    [[nodiscard]] GameState gameState() const { return gameState_; }
    [[nodiscard]] GameMode gameMode() const { return gameMode_; }
    void setGameMode(GameMode mode);
    [[nodiscard]] PlayerState playerState() const { return playerState_; }
    void setPlayerState(PlayerState state);
    [[nodiscard]] bool isGamePaused() const { return isGamePaused_; }
    void setIsGamePaused(bool paused);
    [[nodiscard]] bool IsMegaJumpRunning() const { return isMegaJumpRunning_; }
    [[nodiscard]] const std::string& CurrentShipId() const { return currentShipId_; }
    [[nodiscard]] const std::vector<core::SpacecraftData>& SpacecraftsData() const { return spacecraftsData; }

    /* THE RUN */
    void UpdateGameState(GameState gameState);
    void StartGame();
    void TriggerGameOver();
    void RestartGame();
    void PrepareGameAfterIntro();

    /* CATALOGUES */
    // An id no entry has is an std::invalid_argument "Unknown ship id: <id>".
    [[nodiscard]] const core::SpacecraftData& GetSpacecraftData(const std::string& shipId) const;
    [[nodiscard]] const core::ArtifactData* GetArtifactDataWithId(const std::string& id) const;
    [[nodiscard]] const core::ArtifactData& GetArtifactAtIndex(int index) const;
    [[nodiscard]] int GetArtifactsCont() const { return static_cast<int>(artefactData.size()); }

    /* SIDE ROADS */
    void TriggerMegaJump();
    void OnMi();
    void OpenEyeContact();
    void SwitchShip(const std::string& shipId);

    /* LIFECYCLE */
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void registerType(engine::TypeRegistry& types);

protected:
    // Makes the ship of a catalogue entry at a position: its player template from content when there is
    // one, else a bare ship. Overridden by tests to fly a scripted ship.
    virtual Player& createShip(const core::SpacecraftData& ship, glm::vec3 position);
    // The controller vibration of a wall scrape (InputController.TryVibrateController).
    virtual void vibrate(ScreenSide side);

private:
    std::vector<core::ChallengeData> challengeRecords_;
    // Reads the build's ship and artefact catalogues; false (logged) when there are none.
    bool loadCatalogues();
    void InitializeGCoreCallbacks();
    void onCloudDataUpdated();
    void placeShipAtIdlePosition(bool previousFirst);
    Player& makeShip(glm::vec3 position);

    engine::Routine UpdateTimerRoutine();
    engine::Routine StartGameRoutine();
    engine::Routine GameOverRoutine();
    engine::Routine MegaJumpRoutine();
    engine::Routine SparksVibrationRoutine(ScreenSide side);
    engine::Routine SwitchShipRoutine(glm::vec3 position);
    static engine::Routine PrepareForMi();

    void onCollisionSparks(ScreenSide side);
    void onScreenManagerInitialConfig();
    void onMegaJumpChainDashStarted(DashPositionBase* target);

    static inline GameController* instance_ = nullptr;

    GameMode gameMode_ = GameMode::Campaign;
    PlayerState playerState_ = PlayerState::Alive;
    bool isGamePaused_ = false;
    float timerSeconds_ = 0.0f;
    GameState gameState_ = GameState::Initialization;
    bool isMegaJumpRunning_ = false;
    std::string currentShipId_;
    bool notifyTransitionerOnReady_ = false;
    bool sceneStarted_ = false;  // false when the scene start handed over to "InitialScene"
    engine::RoutineHandle timerRoutine_;
};

}  // namespace game
