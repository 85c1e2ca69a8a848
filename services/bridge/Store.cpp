/*
 * Sends the store details with two flags as one command, with reqId 0 as no reply is awaited.
 */
#include "services/bridge/Store.h"

namespace services {

void Store::openStorePage(const MarketInfo& info, bool openInEmbeddedWindow, bool openAppIfInstalled) {
    engine::Map data;
    info.exportTo(data);
    send(STORE_OPEN_PAGE, 0, openAppIfInstalled ? 1 : 0, openInEmbeddedWindow ? 1 : 0, &data);
}

}  // namespace services
