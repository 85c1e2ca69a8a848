#include "app/GameStart.h"

#include "app/ArchiveFolders.h"
#include "core/GCore.h"
#include "engine/ContentLibrary.h"
#include "engine/SceneManager.h"
#include "services/bridge/NComm.h"

#include <filesystem>

namespace app {

void prepareGameCore() {
    core::GCore& core = core::GCore::get();
    // The local backend has no receiver object of its own; the desktop program adds one so that HTTP
    // requests (web service, downloads) can run.
    services::NComm::getInstance()->initNativeCoreBehaviourListener();
    // Archives are read from the development layout the build writes for this target.
    core.setEditorTargetPlatform(ArchiveFolders::target());
}

void openEntryScene(engine::SceneManager& scenes) {
    engine::ContentLibrary::global().mountFolder(std::filesystem::path(QUORVEL_STARTUP_CONTENT));
    scenes.loadScene("InitialScene");
}

void endGameCore() {
    core::GCore::destroyInstance();
}

}  // namespace app
