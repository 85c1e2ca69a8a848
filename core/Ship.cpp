#include "core/Ship.h"

#include <stdexcept>

namespace core {

bool Ship::isAvailable() const {
    if (avCB(shipId) || shipId == defaultShip) {
        return true;
    }
    if (requiredOrbs > 0 && getOrbsCB() >= requiredOrbs) {
        return true;
    }
    if (getUnlockType() == UnlockTypes::Free) {
        return true;
    }
    // Every ad watched, yet not saved as unlocked (a release that lowered the count, a damaged save): the
    // player could neither watch another ad nor fly it.
    return isShipUnlockedWithAds() && getAdsSeenCB(shipId) >= requiredAds;
}

Ship::UnlockTypes Ship::getUnlockType() const {
    if (isShipUnlockedInFacebook()) {
        return UnlockTypes::Facebook;
    }
    if (isShipUnlockedWithAds()) {
        return UnlockTypes::Ads;
    }
    if (requiredOrbs > 0) {
        return UnlockTypes::Orbs;
    }
    return UnlockTypes::Free;
}

std::int32_t Ship::getAdsLeft() const {
    if (!isShipUnlockedWithAds()) {
        throw std::logic_error("Ship is NOT unlocked with ads: " + shipId);
    }
    return requiredAds - getAdsSeenCB(shipId);
}

void Ship::showReward(Completion cb) {
    if (!isShipUnlockedWithAds()) {
        throw std::logic_error("Ship is NOT unlocked with ads: " + shipId);
    }
    if (getAdsLeft() <= 0) {
        throw std::logic_error("Ship is already available. No need for an ad");
    }
    showRewardCB([this, cb = std::move(cb)](bool completed) {
        if (completed) {
            const std::int32_t adsLeft = getAdsLeft();
            // The last ad unlocks (a merge may have counted ads meanwhile).
            setAdSeenCB(shipId, adsLeft <= 1);
        }
        if (cb) {
            cb(completed);
        }
    });
}

void Ship::cancelReward() {
    if (cancelRewardCB) {
        cancelRewardCB();
    }
}

void Ship::askFBFriends(std::function<void(const std::optional<std::string>&)> endCB) {
    if (!isShipUnlockedInFacebook()) {
        throw std::logic_error("Ship is NOT unlocked with Facebook friends: " + shipId);
    }
    askFriends(*fbReqData, std::move(endCB));
}

}  // namespace core
