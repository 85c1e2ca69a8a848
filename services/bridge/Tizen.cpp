#include "services/bridge/Tizen.h"

#include "services/bridge/TizenNativeComm.h"

namespace services {

void Tizen::initListener() {
    initNativeCoreBehaviourListener();
}

void Tizen::send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                 std::int32_t arg2, const engine::Map* data) {
    TizenNativeComm::sendTizenCommand(component, command, reqId, arg1, arg2, NativeMessage::dataText(data));
}

}  // namespace services
