#pragma once
// iOSNativeComm: the entry into the iOS side of the native bridge. That side is not part of this
// program, so the entry is empty here.

#include <cstdint>
#include <optional>
#include <string>

namespace services {

class iOSNativeComm {
public:
    // One request: the five integers as they are and the data map as JSON text (none without a map).
    static void sendiOSCommand(std::int32_t component, std::int32_t command, std::int32_t reqId,
                               std::int32_t arg1, std::int32_t arg2, const std::optional<std::string>& data);
};

}  // namespace services
