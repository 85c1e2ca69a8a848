/*
 * Opens the Java class once during construction and forwards each request to its static method.
 * When opening fails, the object stays usable: it keeps the reason and drops requests.
 */
#include "services/bridge/Android.h"

#include "engine/Log.h"
#include "services/bridge/NativeMessage.h"

#include <exception>

namespace services {

void Android::initListener() {
    initNativeCoreBehaviourListener();
    try {
        // A failure is caught here so that it does not leave the constructor, which calls this
        // method.
        aNative = AndroidNativeComm::openClass(JAVA_CLASS);
    } catch (const std::exception& error) {
        aNative.reset();
        unavailable = error.what();
    }
    // openClass can also return null without throwing, which would leave the log line without a
    // reason.
    if (!aNative && unavailable.empty()) {
        unavailable = "the Java runtime gave no class";
    }
}

void Android::send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                   std::int32_t arg2, const engine::Map* data) {
    if (!aNative) {
        if (!dropLogged) {
            dropLogged = true;
            engine::Log::error(
                "Android bridge has no Java class ({}); requests to the platform are dropped, first: "
                "component {}, command {}, request {}",
                unavailable, component, command, reqId);
        }
        return;
    }
    aNative->callStatic(JAVA_METHOD, component, command, reqId, arg1, arg2, NativeMessage::dataText(data));
}

}  // namespace services
