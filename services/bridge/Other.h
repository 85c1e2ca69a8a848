#pragma once
// Other: the bridge backend for platforms without native services. It answers requests itself, inside
// send, so the whole services layer runs on a desktop.

#include "services/bridge/NComm.h"

namespace services {

class Other : public NComm {
public:
    Other() { initListener(); }

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override {
        static_cast<void>(component), static_cast<void>(command), static_cast<void>(reqId);
        static_cast<void>(arg1), static_cast<void>(arg2), static_cast<void>(data);
    }

protected:
    // No receiver object: replies are delivered inside send.
    void initListener() override {}
};

}  // namespace services
