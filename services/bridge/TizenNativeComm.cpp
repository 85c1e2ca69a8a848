#include "services/bridge/TizenNativeComm.h"

namespace services {

void TizenNativeComm::sendTizenCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                       const std::optional<std::string>&) {}

}  // namespace services
