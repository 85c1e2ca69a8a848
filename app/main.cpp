// The desktop program: one window (portrait, resizable, F11 for full screen), the engine's frame loop on
// the entry scene "InitialScene" (or, with --level-tester, on the designers' scene "LevelTester"), until the
// window is closed.
#include "app/ArchiveFolders.h"
#include "app/GameStart.h"
#include "app/ProgramOptions.h"
#include "app/SoundAndInput.h"
#include "engine/AppFolders.h"
#include "engine/Art.h"
#include "engine/ContentLibrary.h"
#include "engine/DesktopDriver.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    try {
        const app::ProgramOptions options =
            app::ProgramOptions::parse(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
        if (options.help) {
            fmt::print("{}", app::ProgramOptions::USAGE);
            return 0;
        }
        app::registerContentTypes(engine::TypeRegistry::global());
        app::ArchiveFolders::use();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        // The term tables the build put beside the built-in resources; the language is the system's.
        engine::Terms::global().loadFolder(engine::AppFolders::resources() / "text");
        engine::Terms::global().useSystemLanguage();
        engine::Engine engine;
        // A wrong template name stops the program before its window opens.
        std::vector<game::SegmentTemplate> testerSegments;
        if (options.levelTester) {
            testerSegments = app::levelTesterSegments(options.segments);
        }
        engine::DesktopDriver driver(engine, engine::WindowSettings{});
        std::string error;
        if (!driver.open(&error)) {
            fmt::print(stderr, "{}\n", error);
            return 1;
        }
        app::useSoundAndInput(engine);
        engine::SceneManager scenes(engine, engine::ContentLibrary::global());
        app::prepareGameCore();
        if (options.levelTester) {
            app::openLevelTesterScene(scenes, std::move(testerSegments));
        } else {
            app::openEntryScene(scenes);
        }
        const int result = driver.run();
        app::endGameCore();
        return result;
    } catch (const std::invalid_argument& e) {
        fmt::print(stderr, "quorvel: {}\n{}", e.what(), app::ProgramOptions::USAGE);
        return 2;
    } catch (const std::exception& e) {
        fmt::print(stderr, "Quorvel stopped: {}\n", e.what());
        return 1;
    }
}
