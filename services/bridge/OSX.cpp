/*
 * Links the common bridge to OSXNativeComm. Outgoing data maps become JSON text in send; incoming
 * maps are posted from the native thread to the main thread, decoded there and passed to
 * onNativeMessage.
 */
#include "services/bridge/OSX.h"

#include "engine/Log.h"
#include "services/bridge/NativeMessage.h"
#include "services/bridge/OSXNativeComm.h"
#include "services/bridge/ThreadBehaviour.h"

#include <exception>
#include <utility>

namespace services {

OSX::~OSX() {
    OSXNativeComm::initOSXListener({});
}

void OSX::initListener() {
    std::weak_ptr<int> token = alive;
    OSX* self = this;
    OSXNativeComm::initOSXListener([token, self](engine::Map envelope) {
        // On the native thread: nothing but the hand-over to the main thread.
        ThreadBehaviour::run([token, self, envelope = std::move(envelope)] {
            // self is a plain pointer, so the token must be tested before it is used. The test
            // does not keep the backend alive: it must be destroyed on the thread that runs these
            // tasks.
            if (!token.expired()) {
                self->onListenerMessage(envelope);
            }
        });
    });
}

void OSX::onListenerMessage(const engine::Map& envelope) {
    NativeMessage message;
    try {
        message = NativeMessage::fromMap(envelope);
    } catch (const std::exception& error) {
        engine::Log::warning("Malformed native message dropped: {}", error.what());
        // The request behind a dropped message gets no answer from here.
        return;
    }
    onNativeMessage(message);
}

void OSX::send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
               std::int32_t arg2, const engine::Map* data) {
    OSXNativeComm::sendOSXCommand(component, command, reqId, arg1, arg2, NativeMessage::dataText(data));
}

}  // namespace services
