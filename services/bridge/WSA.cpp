#include "services/bridge/WSA.h"

namespace services {

bool WSA::isPhone = false;
bool WSA::isTouch = false;
bool WSA::isPlatformConsole = false;

void WSA::initListener() {
    initNativeCoreBehaviourListener();
    wsaComm = std::make_unique<WSAStub>(*this);
    isPhone = WSAStub::isRunningOnPhone();
    isTouch = WSAStub::isTouchCapable();
    isPlatformConsole = WSAStub::isConsole();
}

void WSA::send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
               std::int32_t arg2, const engine::Map* data) {
    wsaComm->onHandleCommand(component, command, reqId, arg1, arg2, data);
}

void WSA::onUpdate() {
    wsaComm->onUpdate();
}

}  // namespace services
