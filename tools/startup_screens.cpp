// startup_screens: opens the game's window on one start-up screen, held still so that a person (or a
// screenshot under Xvfb) can check what the player sees: the preloader with progress ("progress"), its
// error view ("error"), the intro's first page ("intro") or the game logo over the mask ("logo").
//
//   build-test/tools/startup_screens progress
#include "core/GCore.h"
#include "core/GameLogo.h"
#include "core/Init.h"
#include "core/SceneTransitioner.h"
#include "engine/AppFolders.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "run/GameTypes.h"
#include "ui/UIPreloaderScreen.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace {

template <class T>
T* find(const engine::Engine& engine) {
    for (engine::GameObject* object : engine.objects()) {
        if (T* found = object->getComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what != "progress" && what != "error" && what != "intro" && what != "logo") {
        fmt::print(stderr, "usage: startup_screens progress|error|intro|logo\n");
        return 2;
    }
    try {
        const std::filesystem::path content = QUORVEL_CONTENT_DIR;
        game::registerGameTypes(engine::TypeRegistry::global());
        engine::Art::setContentFolder(content);
        engine::ContentLibrary::global().mountFolder(content / "startup");
        engine::ContentLibrary::global().mountFolder(content / "archives" / "intro");
        engine::Engine engine;
        engine::DesktopDriver driver(engine, engine::WindowSettings{});
        std::string error;
        if (!driver.open(&error)) {
            fmt::print(stderr, "{}\n", error);
            return 1;
        }
        engine::SceneManager scenes(engine, engine::ContentLibrary::global());
        scenes.loadScene("InitialScene");
        // The screens are held by hand: the start-up itself does not run.
        find<core::Init>(engine)->setEnabled(false);
        game::UIPreloaderScreen* preloader = find<game::UIPreloaderScreen>(engine);
        if (what == "progress") {
            preloader->Show();
            preloader->OnNewProgress(62);
        } else if (what == "error") {
            preloader->Show();
            preloader->OnErrorMessage(
                "The game's data could not be loaded. Check the installation and retry.");
        } else if (what == "intro") {
            scenes.loadScene("Intro", engine::LoadSceneMode::Additive);
        } else {
            core::SceneTransitioner::Instance()->UnloadAdditiveScene("none");
        }
        return driver.run();
    } catch (const std::exception& e) {
        fmt::print(stderr, "startup_screens stopped: {}\n", e.what());
        return 1;
    }
}
