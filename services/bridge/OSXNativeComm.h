#pragma once
// OSXNativeComm: the entry into the macOS side of the native bridge. That side is not part of this
// program: sends go nowhere, and the macOS side reaches the registered listener through listener().

#include "engine/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace services {

class OSXNativeComm {
public:
    // Called by the macOS side, on a thread of its own, with each reply as an already parsed envelope map.
    using MessageCB = std::function<void(engine::Map message)>;

    // Registers the listener; an empty function removes it.
    static void initOSXListener(MessageCB messageCB);
    // One request: the five integers as they are and the data map as JSON text (none without a map).
    static void sendOSXCommand(std::int32_t component, std::int32_t command, std::int32_t reqId,
                               std::int32_t arg1, std::int32_t arg2, const std::optional<std::string>& data);

    // The registered listener (empty when none); any thread.
    static MessageCB listener();

private:
    static std::mutex listenerMutex;
    static MessageCB registered;
};

}  // namespace services
