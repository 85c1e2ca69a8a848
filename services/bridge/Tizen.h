#pragma once
// Tizen: the bridge backend for Tizen. Requests go to TizenNativeComm; replies come back as texts to the
// receiver object.

#include "services/bridge/NComm.h"

namespace services {

class Tizen : public NComm {
public:
    Tizen() { initListener(); }

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override;

protected:
    void initListener() override;
};

}  // namespace services
