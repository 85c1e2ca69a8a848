// The program's start as the player sees it, headless: the entry scene "InitialScene" from content shows
// the preloader, starts the game core and its services on the local backend, loads the first scene's
// archive with progress, and moves into "Gameplay" behind the transitioner's mask.

#include "core/CoreFixture.h"
#include "core/GCore.h"
#include "core/GameLogo.h"
#include "core/Init.h"
#include "core/IntroController.h"
#include "core/SceneFlow.h"
#include "core/SceneTransitioner.h"
#include "engine/AppFolders.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/SpriteRenderer.h"
#include "run/GameTestTypes.h"
#include "ui/UIPreloaderScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using State = game::UIPreloaderScreen::PreloadState;

class EntrySceneTest : public testing_support::CoreFixture {
protected:
    EntrySceneTest() {
        testing_support::useGameTypes();
        engine::AppFolders::setProjectData(std::filesystem::path(QUORVEL_ARCHIVES_DIR) / "Data");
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

TEST_F(EntrySceneTest, TheFirstLaunchLoadsTheArchiveWithProgressAndOpensGameplayWithoutTheLogo) {
    launch();
    EXPECT_EQ(preloader->state(), State::Infinite);
    ASSERT_TRUE(settle([&] { return init->isArchiveLoaded(); }, 600));
    EXPECT_TRUE(init->isStartUpDone());
    EXPECT_EQ(preloader->state(), State::Progress);  // the player saw the archive's progress
    EXPECT_FALSE(core::GCore::get().hasWatchedIntro());

    core::SceneTransitioner* move = core::SceneTransitioner::Instance();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->lastRequestedScene(), "Gameplay");
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 600));
    EXPECT_TRUE(move->isWaitingForConfirmation());
    EXPECT_FLOAT_EQ(move->maskAlpha(), 1.0f);
    settleFrames(30);
    EXPECT_FLOAT_EQ(move->maskAlpha(), 1.0f);  // covered until the scene confirms

    move->ConfirmSceneReady();  // as the intro does when it opens on top
    ASSERT_TRUE(settle([&] { return !move->isTransitioning(); }, 120));
    EXPECT_FLOAT_EQ(move->maskAlpha(), 0.0f);
    EXPECT_FALSE(move->isCameraActive());
    EXPECT_FALSE(core::GameLogo::Instance()->isShown());
}

// The later launch and the intro's end: the intro played on top of the gameplay scene confirms it, the
// player skips its three pages, and the game is told once that it was watched; at the next launch the
// gameplay scene opens behind the logo, without the intro's archive.
TEST_F(EntrySceneTest, TheIntroLeadsIntoTheGameOnceAndALaterLaunchShowsTheLogo) {
    int watched = 0;
    core::SceneFlow& flow = core::SceneFlow::hooks();
    const auto saved = flow.prepareGameAfterIntro;
    flow.prepareGameAfterIntro = [&watched] {  // what the run controller does
        ++watched;
        core::GCore::get().setHasWatchedIntro();
        return true;
    };
    launch();
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 600));
    scenes.loadSceneAsync("Intro", engine::LoadSceneMode::Additive);  // as the run controller at first launch
    core::SceneTransitioner* move = core::SceneTransitioner::Instance();
    ASSERT_TRUE(settle([&] { return !move->isTransitioning(); }, 300));  // the intro confirmed the scene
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
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = SDL_SCANCODE_SPACE;
        engine.input().handle(key);
        settleFrames(2);
    }
    EXPECT_EQ(watched, 1);
    EXPECT_TRUE(core::GCore::get().hasWatchedIntro());
    ASSERT_TRUE(settle([&] { return !scenes.isLoaded("Intro"); }, 60));
    EXPECT_TRUE(core::GameLogo::Instance()->isShown());  // the logo follows the intro
    EXPECT_EQ(watched, 1);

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
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 600));
    move->ConfirmSceneReady();  // as the run controller once its screens are set up
    ASSERT_TRUE(settle([&] { return core::GameLogo::Instance()->isShown(); }, 120));
    flow.prepareGameAfterIntro = saved;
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
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    engine.input().handle(click);
    settleFrames(1);
    EXPECT_NE(preloader->state(), State::Error);
    ASSERT_TRUE(settle([&] { return init->isArchiveLoaded(); }, 600));
    ASSERT_TRUE(settle([&] { return scenes.isLoaded("Gameplay"); }, 600));
}

}  // namespace
