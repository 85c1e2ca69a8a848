// The program's start as the player sees it, headless: the entry scene "InitialScene" from content shows
// the preloader, starts the game core and its services on the local backend, loads the first scene's
// archive with progress, and moves into "Gameplay" behind the transitioner's mask.

#include "core/CoreFixture.h"
#include "core/GCore.h"
#include "core/GameLogo.h"
#include "core/Init.h"
#include "core/IntroController.h"
#include "core/QuorvelAnalytics.h"
#include "core/SceneFlow.h"
#include "core/SceneTransitioner.h"
#include "engine/ActionMap.h"
#include "engine/Analytics.h"
#include "engine/AppFolders.h"
#include "engine/Archive.h"
#include "engine/Art.h"
#include "engine/CanvasImage.h"
#include "engine/ContentLibrary.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "level/LevelController.h"
#include "level/LevelTester.h"
#include "run/GameController.h"
#include "run/GameTestTypes.h"
#include "run/Player.h"
#include "support/LogCapture.h"
#include "ui/UIGameOverScreen.h"
#include "ui/UIGameplayScreen.h"
#include "ui/UIPreloaderScreen.h"
#include "ui/UIScreenManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using State = game::UIPreloaderScreen::PreloadState;

class EntrySceneTest : public testing_support::CoreFixture {
protected:
    EntrySceneTest() {
        testing_support::useGameTypes();
        engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
        engine::AppFolders::setResources(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Resources");
        engine.input().setActionMap(
            engine::ActionMap::load(std::string(QUORVEL_CONTENT_DIR) + "/input/ActionMap.json"));
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        static const bool mounted = [] {
            engine::ContentLibrary::global().mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) /
                                                         "startup");
            return true;
        }();
        (void)mounted;
    }
    ~EntrySceneTest() override {
        for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
            engine::GameObject::destroy(*object);
        }
        driver.step();
    }

    // The program's start: the core made ready as the desktop program does, then the entry scene.
    void launch() {
        bridge = &useLocalBackend();
        core::GCore::get().setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
        scenes.loadScene("InitialScene");
        driver.step();
        init = findComponent<core::Init>();
        preloader = findComponent<game::UIPreloaderScreen>();
        ASSERT_NE(init, nullptr);
        ASSERT_NE(preloader, nullptr);
    }

    void press(SDL_Scancode key) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.scancode = key;
        engine.input().handle(down);
        settleFrames(1);
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        engine.input().handle(up);
    }

    template <class T>
    T* findComponent() const {
        for (engine::GameObject* object : engine.objects()) {
            if (T* found = object->getComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    engine::SceneManager scenes{engine, engine::ContentLibrary::global()};
    core::Init* init = nullptr;
    game::UIPreloaderScreen* preloader = nullptr;
};

// The first launch: the player sees the archive's progress, the gameplay scene stays covered until the
// run controller's intro, opened on top, confirms it, and the mask goes without the logo.
TEST_F(EntrySceneTest, TheFirstLaunchShowsProgressAndTheRunOpensTheIntroOnTop) {
    launch();
    EXPECT_EQ(preloader->state(), State::Infinite);
    ASSERT_TRUE(settle([&] { return init->isArchiveLoaded(); }, 600));
    EXPECT_TRUE(init->isStartUpDone());
    EXPECT_EQ(preloader->state(), State::Progress);  // the player saw the archive's progress
    const engine::CanvasImage* fill = nullptr;
    for (engine::GameObject* object : engine.objects()) {
        if (object->name() == "Fill") {
            fill = object->getComponent<engine::CanvasImage>();
        }
    }
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->type(), engine::CanvasImage::Type::Filled);  // the bar's image fills from the left
    EXPECT_FLOAT_EQ(fill->fillAmount(), preloader->fillAmount());
    EXPECT_FALSE(core::GCore::get().hasWatchedIntro());

    core::SceneTransitioner* move = core::SceneTransitioner::Instance();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->lastRequestedScene(), "Gameplay");
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 600));
    EXPECT_FLOAT_EQ(move->maskAlpha(), 1.0f);  // covered until the scene confirms
    const engine::CanvasImage* mask = nullptr;
    for (engine::GameObject* object : engine.objects()) {
        if (object->name() == "Mask") {
            mask = object->getComponent<engine::CanvasImage>();
        }
    }
    ASSERT_NE(mask, nullptr);
    EXPECT_FLOAT_EQ(mask->colour().a, 1.0f);  // on the canvas over the screens, so it covers them too
    ASSERT_NE(game::GameController::Instance(), nullptr);
    ASSERT_NE(game::Player::Instance(), nullptr);  // the run made the ship of the player's catalogue

    ASSERT_TRUE(settle([&] { return !move->isTransitioning(); }, 300));
    EXPECT_TRUE(scenes.isLoaded("Intro"));  // opened by the run controller; its start confirmed the scene
    EXPECT_EQ(move->readyConfirmations, 1);
    EXPECT_FLOAT_EQ(move->maskAlpha(), 0.0f);
    EXPECT_FALSE(core::GameLogo::Instance()->isShown());
}

// The intro's end and a later launch: the player skips the three pages, the run is told once that the
// intro was watched, the logo follows and the landing screen opens, where a key press starts a run. At
// the next launch the gameplay scene opens without the intro's archive, the run controller confirms it
// once its screens are set up, and it opens behind the logo.
TEST_F(EntrySceneTest, TheIntroLeadsIntoARunOnceAndALaterLaunchShowsTheLogo) {
    int watched = 0;
    core::SceneFlow& flow = core::SceneFlow::hooks();
    const auto saved = flow.prepareGameAfterIntro;
    flow.prepareGameAfterIntro = [&watched, saved] {
        ++watched;
        return saved();
    };
    launch();
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Intro"); }, 900));
    core::SceneTransitioner* move = core::SceneTransitioner::Instance();
    ASSERT_TRUE(settle([&] { return !move->isTransitioning(); }, 300));
    auto* intro = findComponent<core::IntroController>();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->pageCount(), 3);
    EXPECT_EQ(intro->currentPage(), 0);
    settleFrames(150);  // the first page's pictures are in, its caption typed halfway
    const engine::GameObject* ship = nullptr;
    for (engine::GameObject* object : engine.objects()) {
        if (object->name() == "Ship" && object->activeInHierarchy() &&
            object->getComponent<engine::SpriteRenderer>() != nullptr) {
            ship = object;
        }
    }
    ASSERT_NE(ship, nullptr);
    EXPECT_FLOAT_EQ(ship->getComponent<engine::SpriteRenderer>()->color().a, 1.0f);
    EXPECT_EQ(intro->currentPage(), 0);

    for (int page = 0; page < 3; ++page) {
        press(SDL_SCANCODE_SPACE);
        settleFrames(2);
    }
    EXPECT_EQ(watched, 1);
    EXPECT_TRUE(core::GCore::get().hasWatchedIntro());
    ASSERT_TRUE(settle([&] { return !scenes.isLoaded("Intro"); }, 60));
    EXPECT_TRUE(core::GameLogo::Instance()->isShown());  // the logo follows the intro
    game::UIScreenManager* screens = game::UIScreenManager::Instance();
    ASSERT_NE(screens, nullptr);
    ASSERT_TRUE(settle([&] { return screens->IsScreenOnTop(screens->Screens.LandingScreen); }, 300));
    EXPECT_EQ(watched, 1);

    settleFrames(30);
    press(SDL_SCANCODE_SPACE);  // the landing screen's "tap to start"
    ASSERT_TRUE(settle([&] { return screens->IsScreenOnTop(screens->Screens.GameplayScreen); }, 120));
    EXPECT_TRUE(settle([&] { return !move->isCameraActive(); }, 120));  // leaving it hid the logo
    ASSERT_TRUE(settle(
        [&] { return game::GameController::Instance()->gameState() == game::GameState::Gameplay; }, 300));

    // Past the tutorial the ship dies: the hub opens over the HUD; a press at once is the run's late dash, a
    // later one plays again, and the hub closes over the next run.
    game::LevelController::Instance()->setHasCompletedTutorial(true);
    game::Player::Instance()->Die();
    ASSERT_TRUE(settle([&] { return screens->IsScreenOnTop(screens->Screens.GameOverScreen); }, 600));
    // The run's events went to the local sink, from the one analytics object of the entry scene.
    ASSERT_NE(core::QuorvelAnalytics::Instance(), nullptr);
    const std::string events = engine::files::readWhole(engine::Analytics::file()).value_or("");
    EXPECT_NE(events.find("\"game_over\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"version\""), std::string::npos) << events;
    press(SDL_SCANCODE_SPACE);
    settleFrames(2);
    EXPECT_TRUE(screens->IsScreenOnTop(screens->Screens.GameOverScreen));
    settleFrames(60);
    press(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(settle([&] { return screens->IsScreenOnTop(screens->Screens.GameplayScreen); }, 300));
    EXPECT_TRUE(settle(
        [&] { return game::GameController::Instance()->gameState() == game::GameState::Gameplay; }, 600));

    // The next launch: a new process on the same saves.
    for (engine::GameObject* object : std::vector<engine::GameObject*>(engine.objects())) {
        engine::GameObject::destroy(*object);
    }
    driver.step();
    flush();
    core::GCore::destroyInstance();
    engine::workers::waitIdle();
    services::NComm::destroyInstance();
    launch();
    ASSERT_TRUE(settle([&] { return init->isStartUpDone(); }, 600));
    EXPECT_EQ(init->sceneLoader().ignoreDependencyBundles, std::vector<std::string>{"intro"});
    move = core::SceneTransitioner::Instance();
    const int confirmed = move->readyConfirmations;
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 600));
    ASSERT_TRUE(settle([&] { return core::GameLogo::Instance()->isShown(); }, 120));
    EXPECT_EQ(move->readyConfirmations, confirmed + 1);  // by the run, once its screens were set up
    EXPECT_FALSE(scenes.isLoaded("Intro"));
    screens = game::UIScreenManager::Instance();
    ASSERT_TRUE(settle([&] { return screens->IsScreenOnTop(screens->Screens.LandingScreen); }, 300));
    flow.prepareGameAfterIntro = saved;
}

// A level tester in the scene takes the way into the game: it boots the entry scene itself, and once
// start-up is done it loads "Gameplay" without the transitioner and opens the heads-up display, which
// starts a run on its segments.
TEST_F(EntrySceneTest, ALevelTesterOpensGameplayWithoutTheTransitioner) {
    bridge = &useLocalBackend();
    core::GCore::get().setEditorTargetPlatform(std::string(QUORVEL_ARCHIVE_TARGET));
    engine::GameObject& object = engine::GameObject::create("LevelTester");
    object.setActive(false);
    auto& tester = object.addComponent<game::LevelTester>();
    engine::ContentLibrary prefabs;
    prefabs.mountFolder(std::filesystem::path(QUORVEL_CONTENT_DIR) / "archives" / "prefabs");
    tester.segments.push_back(prefabs.loadTemplate("segments/z1/slow_a"));
    object.setActive(true);
    driver.step(2);  // the tester's start loads the entry scene
    init = findComponent<core::Init>();
    ASSERT_NE(init, nullptr);
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 900));
    core::SceneTransitioner* move = core::SceneTransitioner::Instance();
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->lastRequestedScene().empty());  // never asked to move
    EXPECT_FLOAT_EQ(move->maskAlpha(), 0.0f);
    game::UIScreenManager* screens = game::UIScreenManager::Instance();
    ASSERT_NE(screens, nullptr);
    ASSERT_TRUE(settle([&] { return screens->IsScreenOpen(screens->Screens.GameplayScreen); }, 120));
    EXPECT_EQ(game::LevelTester::Instance(), &tester);  // it lives on across the loads
}

// The archive cannot be read: the preloader shows the error and its retry button; the retry loads it again.
TEST_F(EntrySceneTest, AnArchiveErrorShowsTheErrorViewAndRetryLoadsAgain) {
    const std::filesystem::path empty = folder / "no-archives";
    std::filesystem::create_directories(empty);
    engine::AppFolders::setProjectData(empty);
    launch();
    ASSERT_TRUE(settle([&] { return preloader->state() == State::Error; }, 600));
    EXPECT_FALSE(preloader->errorText().empty());
    EXPECT_FALSE(init->isArchiveLoaded());
    settleFrames(70);  // the error view is readable

    engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
    press(SDL_SCANCODE_RETURN);  // submits the selected retry button
    settleFrames(1);
    EXPECT_NE(preloader->state(), State::Error);
    ASSERT_TRUE(settle([&] { return init->isArchiveLoaded(); }, 600));
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 600));
}

// The device's quality data from the archive manifest's tag: "<fps>_<samples>" sets both; no tag (the
// desktop's archives have no manifest meta) or any other shape of tag gives 60 frames per second without
// anti-aliasing.
TEST_F(EntrySceneTest, StartUpAppliesTheDevicesQualityData) {
    engine::Time::setTargetFrameRate(-1);
    engine::Screen::setAntiAliasing(4);
    launch();
    ASSERT_TRUE(settle([&] { return init->isStartUpDone(); }, 600));
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_EQ(engine::Screen::antiAliasing(), 0);

    struct Case {
        std::optional<std::string> tag;
        int fps;
        int samples;
    };
    const Case cases[] = {{"30_2", 30, 2}, {"30_2_1", 60, 0}, {"30", 60, 0}, {"x_2", 60, 0}, {{}, 60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.value_or("no tag"));
        engine::Time::setTargetFrameRate(-1);
        engine::Screen::setAntiAliasing(4);
        core::Init::ApplyQualityTag(c.tag);
        EXPECT_EQ(engine::Time::targetFrameRate(), c.fps);
        EXPECT_EQ(engine::Screen::antiAliasing(), c.samples);
    }
}

// A damaged entry in the first scene's archive: the reason reaches the log, and instead of a black screen
// the player sees the preloader's error view; a retry asks for the scene again.
TEST_F(EntrySceneTest, AFirstSceneThatCannotBeReadShowsTheErrorViewWithRetry) {
    const std::filesystem::path copy = folder / "damaged";
    std::filesystem::copy(QUORVEL_ARCHIVES_DIR, copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path metaFile = copy / "Resources" / "ab_manifest_meta";
    engine::Value meta = engine::json::parse(engine::files::readWhole(metaFile).value_or(""));
    int damaged = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(copy / "AssetBundles" / QUORVEL_ARCHIVE_TARGET)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("mainbundle_")) {
            continue;
        }
        std::string bytes = engine::files::readWhole(entry.path()).value_or("");
        // The scene's deflated bytes follow its local header (30 bytes, the name, the extra field).
        const std::size_t at = bytes.find("scenes/Gameplay.json");
        ASSERT_NE(at, std::string::npos);
        const auto u16 = [&bytes](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])) |
                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        };
        const std::size_t header = at - 30;
        const std::size_t data = at + u16(header + 26) + u16(header + 28);
        for (std::size_t i = data + 40; i < data + 80; ++i) {
            bytes[i] = static_cast<char>(~bytes[i]);
        }
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << bytes;
        // The archive as a whole still matches its manifest: only the entry inside is damaged.
        meta.asMap().find(name)->asMap().set("crc", static_cast<std::int64_t>(engine::Archive::crc32(bytes)));
        ++damaged;
    }
    ASSERT_GT(damaged, 0);
    std::ofstream(metaFile, std::ios::trunc) << engine::json::write(meta);
    engine::AppFolders::setProjectData(copy / "Data");
    engine::AppFolders::setResources(copy / "Resources");

    testing_support::LogCapture log;
    launch();
    ASSERT_TRUE(settle([&] { return preloader->state() == State::Error; }, 900))
        << testing::PrintToString(log.lines());
    EXPECT_EQ(preloader->errorText(), core::Init::SCENE_ERROR_MESSAGE);
    EXPECT_FALSE(log.mentions("no such content file"));
    EXPECT_TRUE(log.mentions("scenes/Gameplay.json")) << testing::PrintToString(log.lines());
    ASSERT_TRUE(settle([&] { return core::SceneTransitioner::Instance()->maskAlpha() == 0.0f; }, 120));
    settleFrames(70);  // the error view is readable

    // The retry asks for the scene again; the archive is still damaged, so the error view comes back.
    press(SDL_SCANCODE_RETURN);
    settleFrames(1);
    EXPECT_NE(preloader->state(), State::Error);
    ASSERT_TRUE(settle([&] { return preloader->state() == State::Error; }, 900));
    EXPECT_FALSE(scenes.isLoaded("Gameplay"));
}

}  // namespace
