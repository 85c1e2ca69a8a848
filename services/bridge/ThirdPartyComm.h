#pragma once
// ThirdPartyComm: the companion of the backend for other players (desktop, browser, TV). Their native side
// is not part of this program, so the companion is empty: requests go nowhere and it takes no replies.

#include "engine/Value.h"

#include <cstdint>

namespace services {

class NComm;

class ThirdPartyComm {
public:
    explicit ThirdPartyComm(NComm& bridge) : commInt(bridge) {}

    void onUpdate();
    void setActiveState(bool state);
    void onHandleCommand(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
                         std::int32_t arg2, const engine::Map* data);
    // True when it handled a reply itself, so that the bridge does not dispatch it; never here.
    bool handleExternalComponentCommand(std::int32_t component, std::int32_t command, std::int32_t reqId,
                                        std::int32_t arg1, std::int32_t arg2, const engine::Map* data);

    // The bridge its replies would go to.
    [[nodiscard]] NComm& bridge() const { return commInt; }

private:
    NComm& commInt;
};

}  // namespace services
