#include "services/bridge/iOS.h"

#include "services/bridge/iOSNativeComm.h"

namespace services {

void iOS::initListener() {
    initNativeCoreBehaviourListener();
}

void iOS::send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
               std::int32_t arg2, const engine::Map* data) {
    iOSNativeComm::sendiOSCommand(component, command, reqId, arg1, arg2, NativeMessage::dataText(data));
}

}  // namespace services
