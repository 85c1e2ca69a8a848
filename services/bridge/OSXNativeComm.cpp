/*
 * Holds the one listener of the process behind a mutex; commands sent are discarded.
 */
#include "services/bridge/OSXNativeComm.h"

namespace services {

std::mutex OSXNativeComm::listenerMutex;
OSXNativeComm::MessageCB OSXNativeComm::registered;

void OSXNativeComm::initOSXListener(MessageCB messageCB) {
    std::lock_guard lock(listenerMutex);
    registered = std::move(messageCB);
}

void OSXNativeComm::sendOSXCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   const std::optional<std::string>&) {}

OSXNativeComm::MessageCB OSXNativeComm::listener() {
    std::lock_guard lock(listenerMutex);
    // Returns a copy made under the lock, so the caller runs it unlocked and the listener may call
    // initOSXListener itself.
    return registered;
}

}  // namespace services
