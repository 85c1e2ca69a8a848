#pragma once
// The world of a run test: the game core started on its local backend (CoreFixture), the game's content
// types and term tables, and a gameplay scene made of the real run layer (run controller, router with the
// content's rule records, goal timeline, time scale) beside small neighbours that say what they were told:
// a level whose segment stream the test scripts, a director that records its hooks, and the screens.

#include "core/CoreFixture.h"
#include "core/SceneTransitioner.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Terms.h"
#include "level/LevelController.h"
#include "level/SegmentBase.h"
#include "level/SegmentSpawner.h"
#include "run/AudioManager.h"
#include "run/CameraController.h"
#include "run/CollectablesController.h"
#include "run/EventsController.h"
#include "run/GameController.h"
#include "run/GameTestTypes.h"
#include "run/GoalTimelineController.h"
#include "run/Player.h"
#include "run/PlayerInput.h"
#include "run/TimeScaleController.h"
#include "ui/ToastController.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIMessageController.h"
#include "ui/UINumberAnimator.h"
#include "ui/UIScreenManager.h"
#include "ui/UISettingsScreen.h"
#include "ui/UIToastGeneric.h"
#include "world/Background.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A level whose tutorial state the test sets and which counts what the run asks of it.
class ScriptedLevel : public game::LevelController {
public:
    void InitializeSegments() override {
        ++initializeSegmentsCalls;
        LevelController::InitializeSegments();
    }
    void InitializeDifficulty(bool enqueueGoalMessageSegment) override {
        ++initializeDifficultyCalls;
        LevelController::InitializeDifficulty(enqueueGoalMessageSegment);
    }
    void EnqueueGoalMessageSegment() override {
        ++goalMessages;
        LevelController::EnqueueGoalMessageSegment();
    }
    [[nodiscard]] bool HasCompletedTutorial() const override { return tutorialDone; }

    bool tutorialDone = true;
    int initializeSegmentsCalls = 0;
    int initializeDifficultyCalls = 0;
    int goalMessages = 0;
};

// A spawner that places the segment kinds the test queues: each with two dash positions, 3 apart, the
// second the segment's last.
class ScriptedSpawner : public game::SegmentSpawner {
public:
    void SpawnSegment() override {
        const game::SegmentGroupType type =
            upcoming.empty() ? game::SegmentGroupType::Slow : upcoming.front();
        if (!upcoming.empty()) {
            upcoming.pop_front();
        }
        groups.push_back(std::make_unique<game::SegmentGroup>(game::SegmentGroup{type}));
        engine::GameObject& object =
            engine::GameObject::create(std::string("Segment") + game::segmentGroupTypeName(type));
        auto& segment = object.addComponent<game::SegmentBase>();
        segment.SegmentGroup = groups.back().get();
        const float y = nextY;
        nextY += 6.0f;
        addSegment(segment, y + 6.0f);
        EnqueuePlayerDashPosition(
            std::make_shared<game::IdleDashPosition>(glm::vec3(0, y + 3.0f, 0), false, false, &segment));
        EnqueuePlayerDashPosition(
            std::make_shared<game::IdleDashPosition>(glm::vec3(0, y + 6.0f, 0), true, false, &segment));
        ++spawned;
    }

    std::deque<game::SegmentGroupType> upcoming;
    std::vector<std::unique_ptr<game::SegmentGroup>> groups;
    float nextY = game::GameController::INITIAL_PLAYER_POSITION;
    int spawned = 0;
};

// The audio director's hooks as the run called them. The run's start and end also do what the director
// does (its music follows the run).
class RecordingAudio : public game::AudioManager {
public:
    void OnInitialGameStart(bool scheduleRandomClip) override {
        calls.push_back(scheduleRandomClip ? "initial start (clip)" : "initial start");
        AudioManager::OnInitialGameStart(scheduleRandomClip);
    }
    void OnEnterGameplay() override {
        calls.push_back("enter gameplay");
        AudioManager::OnEnterGameplay();
    }
    void OnGameOver() override {
        calls.push_back("game over");
        AudioManager::OnGameOver();
    }
    void OnPlayerMegaJump() override { calls.push_back("mega jump"); }
    void OnPlayerShieldOn() override { calls.push_back("shield on"); }
    void OnPlayerMultiplier() override { calls.push_back("multiplier"); }
    void OnOrbCollected() override { calls.push_back("orb collected"); }
    void OnOrbAbsorbed() override { calls.push_back("orb absorbed"); }
    std::vector<std::string> calls;
};

// The run controller, with the controller vibrations it asked for.
class RecordingRun : public game::GameController {
public:
    std::vector<game::ScreenSide> vibrations;

protected:
    void vibrate(game::ScreenSide side) override { vibrations.push_back(side); }
};

// The settings screen, counting what the run's callbacks told it.
class RecordingSettings : public game::UISettingsScreen {
public:
    void OnSoundToggled() override {
        ++soundToggles;
        UISettingsScreen::OnSoundToggled();
    }
    void OnGameServicesLoggedEvent(bool isLogged) override {
        lastLoggedIn = isLogged;
        UISettingsScreen::OnGameServicesLoggedEvent(isLogged);
    }
    int soundToggles = 0;
    bool lastLoggedIn = false;
};

// A screen that keeps the data it was last entered with.
class RecordingScreen : public game::UIScreenBase {
public:
    void OnEnter(const std::any& data) override {
        entered = data;
        UIScreenBase::OnEnter(data);
    }
    std::any entered;
};

class RunFixture : public CoreFixture {
protected:
    RunFixture() {
        useGameTypes();
        engine::Terms::global().loadFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "text");
        engine::Terms::global().setLanguage("en");
        library.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
        // The screens' templates draw art from the content folder, as the game does.
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        game::PlayerInput::IsDashInputEnabled = true;
        game::PlayerInput::IsDashInputForcedEnabled = false;
    }
    ~RunFixture() override {
        // The scene goes first: its objects unsubscribe from the bus, which outlives it.
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
        engine::Art::setContentFolder(".");
    }

    // A component added to a new object made inactive while setup fills its fields, so awake sees them.
    template <class T>
    T& make(const std::string& name, const std::function<void(T&)>& setup = {}) {
        engine::GameObject& object = engine::GameObject::create(name);
        object.setActive(false);
        T& component = object.addComponent<T>();
        if (setup) {
            setup(component);
        }
        object.setActive(true);
        return component;
    }

    // The game core (with its catalogue) and the gameplay scene, through its first frame.
    void openGameplay(game::GameMode mode = game::GameMode::Campaign,
                      const std::function<void(core::GCore&)>& beforeScene = {}) {
        gcore = &startCore();
        if (beforeScene) {
            beforeScene(*gcore);
        }
        const core::ProgressRecords& r = records();
        timeScale = &make<game::TimeScaleController>("TimeScale");
        if (withAudio) {
            audio = &make<RecordingAudio>("Audio");
        }
        camera = &make<game::CameraController>("Camera");
        background = &make<game::Background>("Background");
        transitioner = &make<core::SceneTransitioner>("Transitioner");
        messages =
            library.loadTemplate("ui/messages")->instantiate().getComponent<game::UIMessageController>();
        toasts = library.loadTemplate("ui/toasts")->instantiate().getComponent<game::ToastController>();
        screens = &make<game::UIScreenManager>("Screens");
        engine::GameObject& display = library.loadTemplate("ui/hud")->instantiate();
        display.setActive(false);  // a closed screen
        hud = display.getComponent<game::UIGameplayScreen>();
        gameOver = &make<game::UIGameOverScreen>("GameOver");
        goalPanel = &gameOver->gameObject().addComponent<game::UIGoalProgressPanel>();
        settings = &make<RecordingSettings>("Settings");
        popup = &make<RecordingScreen>("Popup");
        leaderboard = &make<RecordingScreen>("Leaderboard");
        artefacts = &make<game::UIScreenBase>("Artefacts");
        screens->Screens.GameplayScreen = hud;
        screens->Screens.GameOverScreen = gameOver;
        screens->Screens.SettingsScreen = settings;
        screens->Screens.GenericPopup = popup;
        screens->Screens.LeaderboardScreen = leaderboard;
        screens->Screens.ArtifactScreen = artefacts;
        goals = &make<game::GoalTimelineController>("Goals", [this](game::GoalTimelineController& g) {
            g.goalTexts = library.loadRecord<game::GoalTexts>("text/goal_texts");
        });
        router = &make<game::CollectablesController>("Collectables", [this](game::CollectablesController& c) {
            c.campaignModeBehaviour = library.loadRecord<game::CampaignModeBehaviour>("rules/campaign");
            c.arcadeModeBehaviour = library.loadRecord<game::ArcadeModeBehaviour>("rules/arcade");
            c.challengeModeBehaviour = library.loadRecord<game::ChallengeModeBehaviour>("rules/challenge");
        });
        level = &make<ScriptedLevel>("Level", [&r](ScriptedLevel& l) {
            // Three zones and the game's challenges, without segments: this spawner places its own.
            auto info = std::make_shared<game::SegmentGroupsInformation>();
            info->difficulties.assign(3, game::Difficulty{});
            for (const core::ChallengeData& challenge : r.challenges) {
                info->challenges.push_back({"", challenge.Id(), challenge});
            }
            l.segmentGroupsInfo = info;
        });
        spawner = &make<ScriptedSpawner>("Spawner");
        controller = &make<RecordingRun>("Run", [&r, mode](RecordingRun& g) {
            g.spacecraftsData = r.ships;
            g.artefactData = r.artifacts;
            g.setGameMode(mode);
        });
        driver.step(3);  // the first frames: the screen manager is set up in the third
    }

    // Enters the heads-up display to play and waits out the opening dash.
    void startRun() {
        screens->OpenScreen(hud, true, true);
        ASSERT_TRUE(settle([this] { return controller->gameState() == game::GameState::Gameplay; }, 120));
    }

    [[nodiscard]] game::Player& ship() const { return *game::Player::Instance(); }

    // What the heads-up display counts to, the messages and the text toast show.
    [[nodiscard]] int hudOrbs() const { return hud->totalScoreTextAnimator.get()->GetAmount(); }
    [[nodiscard]] int hudMultiplier() const { return hud->multiplierTextAnimator.get()->GetAmount(); }
    [[nodiscard]] int hudArcadeScore() const { return hud->arcadeScoreTextAnimator.get()->GetAmount(); }
    [[nodiscard]] std::string challengeTitle() const {
        return messages->challengeMessageTitleText.get()->text();
    }
    [[nodiscard]] std::string challengeReward() const {
        return messages->challengeMessageRewardDescriptionText.get()->text();
    }
    [[nodiscard]] std::string toastText() const {
        return toasts->toastGeneric.get()->messageText.get()->text();
    }

    // Whether openGameplay makes the audio director (a scene may have none: the run plays on silently).
    bool withAudio = true;
    engine::ContentLibrary library{engine::TypeRegistry::global()};
    core::GCore* gcore = nullptr;
    game::TimeScaleController* timeScale = nullptr;
    RecordingAudio* audio = nullptr;
    game::CameraController* camera = nullptr;
    game::Background* background = nullptr;
    core::SceneTransitioner* transitioner = nullptr;
    game::UIMessageController* messages = nullptr;
    game::ToastController* toasts = nullptr;
    game::UIScreenManager* screens = nullptr;
    game::UIGameplayScreen* hud = nullptr;
    game::UIGameOverScreen* gameOver = nullptr;
    game::UIGoalProgressPanel* goalPanel = nullptr;
    RecordingSettings* settings = nullptr;
    RecordingScreen* popup = nullptr;
    RecordingScreen* leaderboard = nullptr;
    game::UIScreenBase* artefacts = nullptr;
    game::GoalTimelineController* goals = nullptr;
    game::CollectablesController* router = nullptr;
    ScriptedLevel* level = nullptr;
    ScriptedSpawner* spawner = nullptr;
    RecordingRun* controller = nullptr;
};

}  // namespace testing_support
