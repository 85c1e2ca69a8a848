#include "app/Program.h"

#include "app/ArchiveFolders.h"
#include "app/GameStart.h"
#include "app/SoundAndInput.h"
#include "engine/AppFolders.h"
#include "engine/Art.h"
#include "engine/Audio.h"
#include "engine/ContentLibrary.h"
#include "engine/Terms.h"
#include "engine/TypeRegistry.h"

#include <mutex>
#include <utility>

namespace app {

namespace {

// The process's registries are filled once, however many programs a test process makes.
void prepareProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerContentTypes(engine::TypeRegistry::global());
        ArchiveFolders::use();
        engine::Art::setContentFolder(QUORVEL_CONTENT_DIR);
        // The term tables the build put beside the built-in resources.
        engine::Terms::global().loadFolder(engine::AppFolders::resources() / "text");
    });
}

}  // namespace

Program::Program(ProgramOptions options, engine::WindowSettings window, std::string language)
    : options_(std::move(options)), driver_(engine_, std::move(window)) {
    prepareProcess();
    if (language.empty() || !engine::Terms::global().setLanguage(language)) {
        engine::Terms::global().useSystemLanguage();
    }
    if (options_.levelTester) {
        testerSegments_ = levelTesterSegments(options_.segments);
    }
}

Program::~Program() {
    if (coreReady_) {
        endGameCore();
    }
    // The sound device closes (or, still being opened, is waited for) before the window's subsystems end.
    engine_.audio().setBackend(nullptr);
}

bool Program::open(std::string* error) {
    if (scenes_ != nullptr) {
        return true;
    }
    if (!driver_.open(error)) {
        return false;
    }
    useSoundAndInput(engine_);
    scenes_ = std::make_unique<engine::SceneManager>(engine_, engine::ContentLibrary::global());
    prepareGameCore();
    coreReady_ = true;
    if (options_.levelTester) {
        openLevelTesterScene(*scenes_, std::move(testerSegments_));
    } else {
        openEntryScene(*scenes_);
    }
    return true;
}

int Program::run() {
    return driver_.run();
}

}  // namespace app
