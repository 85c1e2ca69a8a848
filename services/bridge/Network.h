#pragma once
// Network: the end of a LAN service-discovery protocol. Nothing in this system starts a discovery; the
// replies are handled completely all the same.

#include "services/bridge/BaseComp.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace services {

struct DiscoveryServiceInfo {
    bool active = false;
    std::string name;
    std::string address;
    std::int32_t port = 0;

    friend bool operator==(const DiscoveryServiceInfo&, const DiscoveryServiceInfo&) = default;
};

class Network : public BaseComp {
public:
    // Commands, game to native.
    static constexpr std::int32_t NETWORK_STOP_SERVICE = 3;
    static constexpr std::int32_t NETWORK_STOP_DISCOVERY = 5;
    // Replies, native to game.
    static constexpr std::int32_t R_NETWORK_RESULT = 1;
    static constexpr std::int32_t R_NETWORK_SERVICE_STATE = 2;
    static constexpr std::int32_t R_NETWORK_DISCOVERY_STATE = 3;
    static constexpr std::int32_t R_NETWORK_SERVICE_FOUND = 4;
    // arg1 of R_NETWORK_SERVICE_FOUND that ends the list of services.
    static constexpr std::int32_t SERVICE_LIST_END = 10;

    using BoolCB = std::function<void(bool ok)>;
    // nullopt marks the end of the list.
    using ServiceCB = std::function<void(const std::optional<DiscoveryServiceInfo>& service)>;

    Network(std::int32_t id, NComm& bridge) : BaseComp(id, bridge) {}

    void setServiceDiscoveryCB(ServiceCB cb) { onServiceDiscoveryCB = std::move(cb); }
    void stopService();
    void stopDiscovery();

    void handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                       const engine::Map* data) override;

private:
    ServiceCB onServiceDiscoveryCB;
};

}  // namespace services
