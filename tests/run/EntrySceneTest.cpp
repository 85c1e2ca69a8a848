// The program's start as the player sees it, headless: the entry scene "InitialScene" from content shows
// the preloader, starts the game core and its services on the local backend, loads the first scene's
// archive with progress, and moves into "Gameplay" behind the transitioner's mask.

#include "core/CoreFixture.h"
#include "core/GCore.h"
#include "core/GameLogo.h"
#include "core/Init.h"
#include "core/SceneTransitioner.h"
#include "engine/AppFolders.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "run/GameTestTypes.h"
#include "ui/UIPreloaderScreen.h"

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

}  // namespace
