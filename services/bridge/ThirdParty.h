#pragma once
// ThirdParty: the bridge backend for other players (desktop, browser, TV). Requests go to ThirdPartyComm
// with their data map as it is; replies come back as texts to the receiver object.

#include "services/bridge/NComm.h"
#include "services/bridge/ThirdPartyComm.h"

#include <memory>

namespace services {

class ThirdParty : public NComm {
public:
    ThirdParty() { initListener(); }

    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override;
    void onUpdate() override;
    void setActiveState(bool state) override;
    bool handleExternalComponentCommand(std::int32_t component, std::int32_t command, std::int32_t reqId,
                                        std::int32_t arg1, std::int32_t arg2,
                                        const engine::Map* data) override;

protected:
    void initListener() override;

private:
    std::unique_ptr<ThirdPartyComm> comm;
};

}  // namespace services
