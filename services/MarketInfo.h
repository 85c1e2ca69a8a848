#pragma once
// MarketInfo: the address of the app's page in a store, sent with the native rate, store-page and share
// requests.

#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace services {

struct MarketInfo {
    std::int32_t marketType = 0;
    // By store: the app's URL scheme, package name or Facebook app id.
    std::string packageName;
    // The store's product id or Facebook namespace.
    std::optional<std::string> marketId;
    std::optional<std::string> marketWebId;
    std::optional<std::string> marketOtherId;

    MarketInfo() = default;
    MarketInfo(std::int32_t type, std::string package, std::optional<std::string> id = std::nullopt)
        : marketType(type), packageName(std::move(package)), marketId(std::move(id)) {}

    // "mt" always, then "mp", "mi", "mw", "mo", each only when present.
    void exportTo(engine::Map& data) const {
        data.set("mt", marketType);
        data.set("mp", packageName);
        if (marketId) {
            data.set("mi", *marketId);
        }
        if (marketWebId) {
            data.set("mw", *marketWebId);
        }
        if (marketOtherId) {
            data.set("mo", *marketOtherId);
        }
    }
};

}  // namespace services
