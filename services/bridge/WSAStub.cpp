#include "services/bridge/WSAStub.h"

namespace services {

void WSAStub::onHandleCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              const engine::Map*) {}

void WSAStub::onUpdate() {}

}  // namespace services
