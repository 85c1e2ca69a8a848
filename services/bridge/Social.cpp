/*
 * Packs the title, the sheet's anchor and the store link details into one map and sends it as a
 * single share command.
 */
#include "services/bridge/Social.h"

namespace services {

void Social::share(const std::string& title, const MarketInfo& info, std::int32_t ox, std::int32_t oy,
                   std::int32_t xLandscape, std::int32_t yLandscape, std::int32_t ow, std::int32_t oh) {
    engine::Map data{{"ti", title},       {"ox", ox}, {"oy", oy}, {"oxl", xLandscape},
                     {"oyl", yLandscape}, {"ow", ow}, {"oh", oh}};
    // Adds its entries to the same map, so its keys must not clash with those above.
    info.exportTo(data);
    send(SOCIAL_SHARE, 0, &data);
}

}  // namespace services
