#pragma once
// ShipsManager: the ship catalogue, built once from the ship metadata the run controller hands to the game
// core: one Ship per entry, in metadata order (the catalogue order wherever "the first" ship is taken).

#include "core/Ship.h"
#include "core/ShipsDataContainer.h"
#include "engine/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {

class ShipsManager {
public:
    // meta: ship id -> {"orbs_req", "ads_req", "fb_req"} texts. A requirement that is not a decimal number
    // is a std::invalid_argument, a missing key an engine::KeyNotFound.
    ShipsManager(ShipsDataContainer& dataContainer, const engine::Map& meta,
                 std::function<std::int32_t()> getOrbs, bool fbBackEndAvailable, bool fbRequestsAvailable,
                 bool rewardAdsAvailable, std::string defaultShip, Ship::ShowRewardCB showReward,
                 Ship::AskFriendsCB askFriends, services::NComm::Platform platform,
                 std::function<void()> cancelReward);

    // nullptr for an unknown id.
    [[nodiscard]] Ship* getShipById(const std::string& id) const;
    // [the dearest available orb ship, then every locked orb ship from cheapest to dearest]; empty when no
    // orb ship is locked.
    [[nodiscard]] std::vector<Ship*> getNextShips() const;
    // An available ship not yet seen (the dearest of several), or nullptr.
    [[nodiscard]] Ship* getUnseenShip() const;
    // The cheapest ship with an orb requirement, available or not (the first of equals), or nullptr.
    [[nodiscard]] Ship* getFirstUnlockableShip() const;
    // shipId when it names an available ship; else the first available ship; else none.
    [[nodiscard]] std::optional<std::string> checkShipAvailability(const std::string& shipId) const;
    [[nodiscard]] Ship* getShipByFBReqData(const std::string& kind) const;
    // Every available ship not yet seen is marked seen; one commit when any was.
    void markShipsSeen();
    [[nodiscard]] const std::vector<std::unique_ptr<Ship>>& getShips() const { return ships; }

private:
    // Neither a Facebook nor an ads ship, and with an orb requirement or the default ship.
    [[nodiscard]] bool isOrbShip(const Ship& ship) const;

    ShipsDataContainer& dataContainer;
    std::vector<std::unique_ptr<Ship>> ships;
    std::string defaultShip;
};

}  // namespace core
