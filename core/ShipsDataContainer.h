#pragma once
// ShipsDataContainer: the per-ship saved state under "shps" in the progress storage: for each ship id a map
// with "a" (true once unlocked by ads or friends; orb-unlocked ships are never written), "s" (true once the
// player saw it available) and "d" (rewarded ads watched toward it, a 32-bit integer). Only ever gained:
// nothing here clears a flag or lowers a count.

#include "engine/Value.h"

#include <cstdint>
#include <string>

namespace services {
class Storage2;
}

namespace core {

class Ship;

class ShipsDataContainer {
public:
    static constexpr const char* KEY = "shps";
    static constexpr const char* AVAILABLE = "a";
    static constexpr const char* SEEN = "s";
    static constexpr const char* ADS_SEEN = "d";

    explicit ShipsDataContainer(services::Storage2& storage) : st(storage) {}

    // The "shps" map; a missing key, or one that holds no map, gets a new empty map (not committed).
    engine::Map getShipsData();
    // The ship's entry; a missing one, or one that is no map, gets a new empty map (not committed).
    engine::Map getShipData(const std::string& shipId);
    // "a" of the entry, false when absent; a stored "a" that is not a bool is an engine::TypeError.
    bool isShipAvailable(const std::string& shipId);
    // True for the default ship; else "s" of the entry, false when absent.
    bool isShipSeen(const std::string& shipId, const std::string& defaultShip);
    // "d" with the storage's int conversion; 0 when absent.
    std::int32_t getAdsSeen(const std::string& shipId);
    void setAdSeen(const std::string& shipId, std::int32_t value);
    void setAdSeen(const std::string& shipId);
    void setShipSeen(const std::string& shipId);
    void setShipAvailable(const std::string& shipId, bool commit);
    // "s" = true when markAsSeen, then "a" = true; the caller commits.
    void setShipAvailable(const Ship& ship, bool markAsSeen);
    void commit();

    // Merges another version's "shps" map: "a" and "s" true are taken, "d" is taken when larger; other keys
    // and false flags change nothing. Entries that are no map and values of the wrong kind are outside
    // data: each is skipped with a log line and the rest merged. No commit.
    void mergeData(const engine::Map& newShipsData);

private:
    // Reads the ship's entry, lets change edit it and stores the map back.
    template <typename Change>
    void updateShip(const std::string& shipId, Change change);

    services::Storage2& st;
};

}  // namespace core
