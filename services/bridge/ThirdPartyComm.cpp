#include "services/bridge/ThirdPartyComm.h"

namespace services {

void ThirdPartyComm::onUpdate() {}

void ThirdPartyComm::setActiveState(bool) {}

void ThirdPartyComm::onHandleCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     const engine::Map*) {}

bool ThirdPartyComm::handleExternalComponentCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                    std::int32_t, const engine::Map*) {
    return false;
}

}  // namespace services
