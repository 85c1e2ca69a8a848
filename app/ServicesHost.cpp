#include "app/ServicesHost.h"

#include "app/ArchiveFolders.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/RuntimeInfo.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/NComm.h"

void ServicesHost::start() {
    facade = std::make_unique<services::BaseCore>(engine::RuntimeInfo::current());
    // The local backend has no receiver object of its own; the desktop program adds one so that HTTP
    // requests (web service, downloads) can run.
    services::NComm::getInstance()->initNativeCoreBehaviourListener();
    // Archives are read from the development layout the build writes for this target.
    facade->setEditorTargetPlatform(app::ArchiveFolders::target());
    // As the game core will: sign in to the game services at start (the local backend's sample user).
    facade->setShouldInitGameServices(services::GameLib::PHOTO_SIZE_SMALL);
    facade->initCore(
        [] { engine::Log::info("Services started (data in {})", engine::files::dataFolder().string()); });
}
