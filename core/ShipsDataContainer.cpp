/*
 * Reads and edits the saved state of ships by copy: a setter takes the whole map out of storage,
 * changes one entry and puts the map back. Nothing is cached here, so a read sees what the last
 * setter stored. Storing and committing are separate steps, which lets a caller group several
 * changes under one commit. Merging follows the same pattern, with one store for the whole batch.
 */
#include "core/ShipsDataContainer.h"

#include "core/Ship.h"
#include "core/StoredMap.h"
#include "engine/Log.h"
#include "services/storage/Storage2.h"

namespace core {

engine::Map ShipsDataContainer::getShipsData() {
    return storedMap(st, KEY);
}

engine::Map ShipsDataContainer::getShipData(const std::string& shipId) {
    engine::Map ships = getShipsData();
    const engine::Value* entry = ships.find(shipId);
    // A read can therefore write: asking about an unknown ship leaves an empty entry for it in
    // storage. The moved-from map is not touched again, since this branch returns a fresh empty
    // one.
    if (!entry || !entry->isMap()) {
        ships.set(shipId, engine::Map());
        st.set(KEY, std::move(ships));
        return {};
    }
    return entry->asMap();
}

template <typename Change>
void ShipsDataContainer::updateShip(const std::string& shipId, Change change) {
    engine::Map ships = getShipsData();
    // The entry is a reference into the local copy, so the edit reaches storage only through the
    // set below, and change must not keep the reference.
    change(entryOf(ships, shipId));
    st.set(KEY, std::move(ships));
}

namespace {

// A stored flag of another kind (a damaged save) reads as absent: not set.
bool flagOf(const engine::Map& entry, std::string_view key) {
    const engine::Value* flag = entry.find(key);
    return flag && flag->isBool() && flag->asBool();
}

}  // namespace

bool ShipsDataContainer::isShipAvailable(const std::string& shipId) {
    return flagOf(getShipData(shipId), AVAILABLE);
}

bool ShipsDataContainer::isShipSeen(const std::string& shipId, const std::string& defaultShip) {
    if (shipId == defaultShip) {
        return true;
    }
    return flagOf(getShipData(shipId), SEEN);
}

std::int32_t ShipsDataContainer::getAdsSeen(const std::string& shipId) {
    const engine::Map entry = getShipData(shipId);
    const engine::Value* d = entry.find(ADS_SEEN);
    if (!d) {
        return 0;
    }
    try {
        // The conversion throws for a value it cannot turn into an integer; the handler below
        // keeps that from reaching the callers that ask whether a ship is available.
        return services::Storage2::toInt(*d);
    } catch (const std::exception& e) {
        // A damaged count reads as none seen; the next ad seen writes a sound one.
        engine::Log::error("Ship '{}': the count of ads seen is unusable ({}); it is read as 0", shipId,
                           e.what());
        return 0;
    }
}

void ShipsDataContainer::setAdSeen(const std::string& shipId, std::int32_t value) {
    updateShip(shipId, [&](engine::Map& entry) { entry.set(ADS_SEEN, value); });
}

void ShipsDataContainer::setAdSeen(const std::string& shipId) {
    // An absent or unusable count reads as 0, so the first ad seen after that stores 1.
    setAdSeen(shipId, getAdsSeen(shipId) + 1);
}

void ShipsDataContainer::setShipSeen(const std::string& shipId) {
    updateShip(shipId, [](engine::Map& entry) { entry.set(SEEN, true); });
}

void ShipsDataContainer::setShipAvailable(const std::string& shipId, bool doCommit) {
    updateShip(shipId, [](engine::Map& entry) { entry.set(AVAILABLE, true); });
    if (doCommit) {
        commit();
    }
}

void ShipsDataContainer::setShipAvailable(const Ship& ship, bool markAsSeen) {
    // Both steps only store; a commit between them could save the ship as seen but not yet
    // available.
    if (markAsSeen) {
        setShipSeen(ship.shipId);
    }
    setShipAvailable(ship.shipId, false);
}

void ShipsDataContainer::commit() {
    st.commit();
}

void ShipsDataContainer::mergeData(const engine::Map& newShipsData) {
    engine::Map ships = getShipsData();
    for (const auto& [shipId, incoming] : newShipsData) {
        if (!incoming.isMap()) {
            engine::Log::warning("Progress merge skips ship '{}': expected a map, found a {}", shipId,
                                 incoming.kindName());
            continue;
        }
        // Looked up anew for each ship, because the reference points into the map that the next
        // lookup may extend.
        engine::Map& entry = entryOf(ships, shipId);
        for (const auto& [key, value] : incoming.asMap()) {
            if (key == AVAILABLE || key == SEEN) {
                if (!value.isBool()) {
                    engine::Log::warning(
                        "Progress merge skips '{}' of ship '{}': expected a bool, found a {}", key, shipId,
                        value.kindName());
                } else if (value.asBool()) {
                    entry.set(key, true);
                }
            } else if (key == ADS_SEEN) {
                try {
                    const std::int32_t other = services::Storage2::toInt(value);
                    const engine::Value* mine = entry.find(ADS_SEEN);
                    // The larger count wins instead of the sum: 2 here and 5 incoming give 5,
                    // while 1 incoming leaves 2. Merging the same data twice therefore changes
                    // nothing the second time.
                    if (!mine || services::Storage2::toInt(*mine) < other) {
                        entry.set(ADS_SEEN, other);
                    }
                } catch (const std::exception& e) {
                    engine::Log::warning("Progress merge skips '{}' of ship '{}': {}", key, shipId, e.what());
                }
            }
        }
    }
    st.set(KEY, std::move(ships));
}

}  // namespace core
