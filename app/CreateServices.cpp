#include "app/CreateServices.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/BaseCore.h"
#include "services/bridge/CoreNativeBehaviour.h"
#include "services/bridge/NComm.h"
#include "services/bridge/ThreadBehaviour.h"

#include <memory>

namespace {

// The facade lives for the whole process, like the hidden objects that report to it.
std::unique_ptr<services::BaseCore>& facade() {
    static std::unique_ptr<services::BaseCore> core;
    return core;
}

}  // namespace

void createServices(engine::Engine& engine) {
    static_cast<void>(engine);
    facade() = std::make_unique<services::BaseCore>();
    // The desktop build runs on the local backend, which answers device requests itself. It has no receiver
    // object of its own; the desktop app adds one so that HTTP requests (web service, downloads) can run.
    services::NComm::initInstance(services::NComm::Platform::Other);
    services::NComm::getInstance()->initNativeCoreBehaviourListener();
    services::ThreadBehaviour::init(facade().get());
    facade()->setActiveState(true);
    engine::Log::info("Services started on the local backend");
}
