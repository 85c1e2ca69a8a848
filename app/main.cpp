// The desktop program: one window, the engine's frame loop, until the window is closed.
#include "app/ArchiveFolders.h"
#include "app/CreateServices.h"
#include "app/SoundAndInput.h"
#include "engine/AppFolders.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"
#include "run/GameTypes.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <string>

int main() {
    try {
        game::registerGameTypes(engine::TypeRegistry::global());
        app::ArchiveFolders::use();
        // The term tables the build put beside the built-in resources; the language is the system's.
        engine::Terms::global().loadFolder(engine::AppFolders::resources() / "text");
        engine::Terms::global().useSystemLanguage();
        engine::Engine engine;
        engine::DesktopDriver driver(engine, engine::WindowSettings{});
        std::string error;
        if (!driver.open(&error)) {
            fmt::print(stderr, "{}\n", error);
            return 1;
        }
        app::useSoundAndInput(engine);
        createServices(engine);
        return driver.run();
    } catch (const std::exception& e) {
        fmt::print(stderr, "Quorvel stopped: {}\n", e.what());
        return 1;
    }
}
