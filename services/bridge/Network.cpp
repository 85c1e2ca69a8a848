/*
 * Sends the two stop commands and routes the four replies. Result and state replies go to the
 * callback looked up by reqId, while found services go to the one stored discovery callback, which
 * serves many replies until it is replaced, or cleared by stopDiscovery or a failed discovery
 * state.
 */
#include "services/bridge/Network.h"

#include "engine/Log.h"
#include "services/bridge/ReplyData.h"

namespace services {

void Network::stopService() {
    send(NETWORK_STOP_SERVICE, 0);
}

void Network::stopDiscovery() {
    // Cleared before the send because a backend may deliver replies inside send; a service found
    // from here on is ignored.
    onServiceDiscoveryCB = nullptr;
    send(NETWORK_STOP_DISCOVERY, 0);
}

void Network::handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                            const engine::Map* data) {
    const bool ok = arg1 == OK;
    switch (command) {
        case R_NETWORK_RESULT:
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(ok);
            }
            break;
        case R_NETWORK_SERVICE_STATE:
            // The stop goes out before the request is looked up, so even without a pending request.
            if (!ok) {
                send(NETWORK_STOP_SERVICE, 0);
            }
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(ok);
            }
            break;
        case R_NETWORK_DISCOVERY_STATE:
            if (!ok) {
                onServiceDiscoveryCB = nullptr;
                send(NETWORK_STOP_DISCOVERY, 0);
            }
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(ok);
            }
            break;
        case R_NETWORK_SERVICE_FOUND: {
            if (!onServiceDiscoveryCB) {
                break;
            }
            std::optional<DiscoveryServiceInfo> service;
            // arg1 has three meanings here: SERVICE_LIST_END leaves service empty, OK marks the
            // service active, and any other value marks it inactive. arg2 is the port.
            if (arg1 != SERVICE_LIST_END) {
                try {
                    service = DiscoveryServiceInfo{ok, ReplyData::text(data, "n"), ReplyData::text(data, "a"),
                                                   arg2};
                } catch (const std::exception& error) {
                    engine::Log::warning("Network: malformed R_NETWORK_SERVICE_FOUND reply: {}",
                                         error.what());
                    // Leaves the switch without calling the callback, since an empty service would
                    // be read as the end of the list.
                    break;
                }
            }
            // Called through a copy because the callback may itself call stopDiscovery or set
            // another callback, which would destroy the function while it runs.
            ServiceCB cb = onServiceDiscoveryCB;
            cb(service);
            break;
        }
        default:
            break;
    }
}

}  // namespace services
