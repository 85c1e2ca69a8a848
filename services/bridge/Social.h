#pragma once
// Social: the platform component for the system share sheet. It sends and never hears back.

#include "services/MarketInfo.h"
#include "services/bridge/BaseComp.h"

#include <cstdint>
#include <string>

namespace services {

class Social : public BaseComp {
public:
    static constexpr std::int32_t SOCIAL_SHARE = 1;

    Social(std::int32_t id, NComm& bridge) : BaseComp(id, bridge) {}

    // Shares a text with the app's store link. The six integers are the on-screen anchor of the sheet: x
    // and y in portrait, x and y in landscape, width and height (all 0 where the platform needs none).
    void share(const std::string& title, const MarketInfo& info, std::int32_t ox, std::int32_t oy,
               std::int32_t xLandscape, std::int32_t yLandscape, std::int32_t ow, std::int32_t oh);

    // Every reply is ignored.
    void handleCommand(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const engine::Map*) override {}
};

}  // namespace services
