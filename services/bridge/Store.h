#pragma once
// Store: the platform component for the app's page in the platform store. It sends and never hears back.

#include "services/MarketInfo.h"
#include "services/bridge/BaseComp.h"

#include <cstdint>

namespace services {

class Store : public BaseComp {
public:
    static constexpr std::int32_t STORE_OPEN_PAGE = 1;

    Store(std::int32_t id, NComm& bridge) : BaseComp(id, bridge) {}

    // arg1 carries openAppIfInstalled and arg2 openInEmbeddedWindow, the reverse of the parameter order.
    void openStorePage(const MarketInfo& info, bool openInEmbeddedWindow, bool openAppIfInstalled);

    void handleCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const engine::Map*) override {}
};

}  // namespace services
