#include "app/ServicesHost.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/RuntimeInfo.h"
#include "services/bridge/GameLib.h"

void ServicesHost::start() {
    facade = std::make_unique<services::BaseCore>(engine::RuntimeInfo::current());
    // As the game core will: sign in to the game services at start (the local backend's sample user).
    facade->setShouldInitGameServices(services::GameLib::PHOTO_SIZE_SMALL);
    facade->initCore(
        [] { engine::Log::info("Services started (data in {})", engine::files::dataFolder().string()); });
}
