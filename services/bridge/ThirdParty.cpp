#include "services/bridge/ThirdParty.h"

namespace services {

void ThirdParty::initListener() {
    initNativeCoreBehaviourListener();
    comm = std::make_unique<ThirdPartyComm>(*this);
}

void ThirdParty::send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                      std::int32_t arg2, const engine::Map* data) {
    comm->onHandleCommand(component, command, reqId, arg1, arg2, data);
}

void ThirdParty::onUpdate() {
    comm->onUpdate();
}

void ThirdParty::setActiveState(bool state) {
    NComm::setActiveState(state);
    comm->setActiveState(state);
}

bool ThirdParty::handleExternalComponentCommand(std::int32_t component, std::int32_t command,
                                                std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                                                const engine::Map* data) {
    return comm->handleExternalComponentCommand(component, command, reqId, arg1, arg2, data);
}

}  // namespace services
