#include "services/BaseCore.h"

#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/NComm.h"

#include <stdexcept>

namespace services {

std::unique_ptr<BaseComp> BaseCore::getCustomComponent(std::int32_t, NComm&) {
    return nullptr;
}

GameLib& BaseCore::getGameLib() {
    NComm* bridge = NComm::getInstance();
    if (bridge == nullptr) {
        throw std::logic_error("NComm not initialized");
    }
    return bridge->getComponent<GameLib>(NComm::COMP_GAME_LIB, this);
}

void BaseCore::setActiveState(bool active) {
    if (active == isLv) {
        return;
    }
    isLv = active;
    if (active) {
        onResume();
    } else {
        onPause();
    }
    if (NComm* bridge = NComm::getInstance()) {
        bridge->setActiveState(active);
    }
}

Misc& BaseCore::getMisc() {
    NComm* bridge = NComm::getInstance();
    if (bridge == nullptr) {
        throw std::logic_error("NComm not initialized");
    }
    return bridge->getComponent<Misc>(NComm::COMP_MISC, this);
}

}  // namespace services
