/*
 * Builds the ship objects from metadata and answers questions about the whole catalogue. Each ship
 * gets callbacks that lead back to the data container, so availability is worked out afresh on
 * every query from saved flags, ads seen and the current orb total. The queries walk the ships in
 * catalogue order and return pointers that this manager owns. Saved state changes in two places:
 * the callback for a watched ad and the marking of ships as seen, and each commits its own
 * changes.
 */
#include "core/ShipsManager.h"

#include "core/SpacecraftData.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace core {

namespace {

// Empty text means no requirement. The whole text has to be consumed, so "12x" is rejected after
// the 12, as are a leading space, a plus sign and a number beyond 32 bits. A minus sign is
// accepted, and a negative result acts as no requirement because the ships test for more than 0.
std::int32_t parseRequirement(const std::string& id, const char* key, const std::string& text) {
    if (text.empty()) {
        return 0;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("Ship " + id + ": " + key + " is not a decimal number: '" + text + "'");
    }
    return value;
}

}  // namespace

ShipsManager::ShipsManager(ShipsDataContainer& container, const engine::Map& meta,
                           std::function<std::int32_t()> getOrbs, bool fbBackEndAvailable,
                           bool fbRequestsAvailable, bool rewardAdsAvailable, std::string defaultShipId,
                           Ship::ShowRewardCB showReward, Ship::AskFriendsCB askFriends,
                           services::NComm::Platform platform, std::function<void()> cancelReward)
    : dataContainer(container), defaultShip(std::move(defaultShipId)) {
    ships.reserve(meta.size());
    for (const auto& [id, value] : meta) {
        const engine::Map& texts = value.asMap();
        auto ship = std::make_unique<Ship>();
        ship->shipId = id;
        ship->requiredOrbs = parseRequirement(id, SpacecraftData::KEY_ORBS_REQUIRED,
                                              texts.at(SpacecraftData::KEY_ORBS_REQUIRED).asString());
        ship->requiredAds = parseRequirement(id, SpacecraftData::KEY_ADS_REQUIRED,
                                             texts.at(SpacecraftData::KEY_ADS_REQUIRED).asString());
        const std::string& fb = texts.at(SpacecraftData::KEY_FACEBOOK_REQUEST_DATA).asString();
        // An empty text leaves the optional unset, which is what keeps the ship from counting as a
        // Facebook one.
        if (!fb.empty()) {
            ship->fbReqData = fb;
        }
        ship->fbBackEndAvailable = fbBackEndAvailable;
        ship->fbRequestsAvailable = fbRequestsAvailable;
        ship->rewardAdsAvailable = rewardAdsAvailable;
        // The callbacks capture this, so the manager has to stay at its address, and the container
        // has to outlive it, for as long as a ship is used.
        ship->avCB = [this](const std::string& shipId) { return dataContainer.isShipAvailable(shipId); };
        ship->getAdsSeenCB = [this](const std::string& shipId) { return dataContainer.getAdsSeen(shipId); };
        // With 3 ads required and 2 seen, one ad is left, so the ship passes last as true: the
        // count becomes 3 and both flags are set. Marking it seen keeps getUnseenShip from
        // offering a ship the player has just earned. The single commit at the end saves count and
        // flags together.
        ship->setAdSeenCB = [this](const std::string& shipId, bool last) {
            dataContainer.setAdSeen(shipId);
            if (last) {
                dataContainer.setShipSeen(shipId);
                dataContainer.setShipAvailable(shipId, false);
            }
            dataContainer.commit();
        };
        ship->defaultShip = defaultShip;
        ship->showRewardCB = showReward;
        ship->cancelRewardCB = cancelReward;
        ship->askFriends = askFriends;
        ship->getOrbsCB = getOrbs;
        ship->platform = platform;
        ships.push_back(std::move(ship));
    }
}

Ship* ShipsManager::getShipById(const std::string& id) const {
    for (const auto& ship : ships) {
        if (ship->shipId == id) {
            return ship.get();
        }
    }
    return nullptr;
}

bool ShipsManager::isOrbShip(const Ship& ship) const {
    const Ship::UnlockTypes type = ship.getUnlockType();
    // The unlock type decides before the orb requirement does: a ship asking for 500 orbs and 3
    // ads is an ads ship while reward ads are available, and is left out here even though enough
    // orbs would also make it available.
    if (type == Ship::UnlockTypes::Facebook || type == Ship::UnlockTypes::Ads) {
        return false;
    }
    return ship.requiredOrbs > 0 || ship.shipId == defaultShip;
}

std::vector<Ship*> ShipsManager::getNextShips() const {
    std::vector<Ship*> locked;
    Ship* firstUnlocked = nullptr;
    for (const auto& ship : ships) {
        if (!isOrbShip(*ship)) {
            continue;
        }
        if (!ship->isAvailable()) {
            // Strictly greater, so among equal requirements the earlier ship in the catalogue is
            // kept.
            locked.push_back(ship.get());
        } else if (!firstUnlocked || ship->requiredOrbs > firstUnlocked->requiredOrbs) {
            firstUnlocked = ship.get();
        }
    }
    if (locked.empty()) {
        return {};
    }
    // With requirements 0, 100, 300 and 500 and a total of 150 orbs, the result is 100, 300, 500:
    // the available ship put in front, then the locked ones. The stable sort keeps catalogue order
    // among equals.
    std::stable_sort(locked.begin(), locked.end(),
                     [](const Ship* a, const Ship* b) { return a->requiredOrbs < b->requiredOrbs; });
    if (!firstUnlocked) {
        throw std::logic_error("Ooops firstUnlocked is null. This must never happen!");
    }
    locked.insert(locked.begin(), firstUnlocked);
    return locked;
}

Ship* ShipsManager::getUnseenShip() const {
    Ship* found = nullptr;
    for (const auto& ship : ships) {
        // The comparison includes equality, so of two unseen ships with the same requirement the
        // later one wins, unlike in the other searches here. The default ship counts as seen and
        // is never returned.
        if (ship->isAvailable() && !dataContainer.isShipSeen(ship->shipId, defaultShip) &&
            (!found || ship->requiredOrbs >= found->requiredOrbs)) {
            found = ship.get();
        }
    }
    return found;
}

Ship* ShipsManager::getFirstUnlockableShip() const {
    Ship* found = nullptr;
    for (const auto& ship : ships) {
        if (ship->requiredOrbs > 0 && (!found || ship->requiredOrbs < found->requiredOrbs)) {
            found = ship.get();
        }
    }
    return found;
}

std::optional<std::string> ShipsManager::checkShipAvailability(const std::string& shipId) const {
    if (const Ship* ship = getShipById(shipId); ship && ship->isAvailable()) {
        return shipId;
    }
    for (const auto& ship : ships) {
        if (ship->isAvailable()) {
            return ship->shipId;
        }
    }
    return std::nullopt;
}

Ship* ShipsManager::getShipByFBReqData(const std::string& kind) const {
    for (const auto& ship : ships) {
        // An unset optional equals no string, so a ship without request data never matches, not
        // even for an empty kind.
        if (ship->fbReqData == kind) {
            return ship.get();
        }
    }
    return nullptr;
}

void ShipsManager::markShipsSeen() {
    bool changed = false;
    for (const auto& ship : ships) {
        if (ship->isAvailable() && !dataContainer.isShipSeen(ship->shipId, defaultShip)) {
            // This only stores the flag; the commit waits until the loop is over, and is skipped
            // when nothing was new.
            dataContainer.setShipSeen(ship->shipId);
            changed = true;
        }
    }
    if (changed) {
        dataContainer.commit();
    }
}

}  // namespace core
