#include "services/bridge/iOSNativeComm.h"

namespace services {

void iOSNativeComm::sendiOSCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   const std::optional<std::string>&) {}

}  // namespace services
