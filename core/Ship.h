#pragma once
// Ship: one ship of the catalogue with the way it unlocks and whether it is available. Orbs are never
// spent: an orb ship is available as soon as the orb total reaches its requirement, with nothing saved.
// Ads and friends unlocks are saved by the ShipsDataContainer; the default ship is always available.

#include "services/bridge/NComm.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace core {

class Ship {
public:
    enum class UnlockTypes : std::int32_t { Facebook = 0, Ads = 1, Free = 2, Orbs = 3 };

    using Completion = std::function<void(bool completed)>;
    // The core's reward-ad starter: shows one rewarded ad and calls the completion with its outcome.
    using ShowRewardCB = std::function<void(Completion completion)>;
    // (request kind, end callback taking an error text or none)
    using AskFriendsCB =
        std::function<void(const std::string& kind, std::function<void(const std::optional<std::string>&)>)>;

    std::string shipId;
    std::int32_t requiredOrbs = 0;
    std::int32_t requiredAds = 0;
    std::optional<std::string> fbReqData;
    bool fbBackEndAvailable = false;
    bool fbRequestsAvailable = false;
    bool rewardAdsAvailable = false;
    std::function<bool(const std::string&)> avCB;
    std::string defaultShip;
    ShowRewardCB showRewardCB;
    std::function<void()> cancelRewardCB;
    std::function<std::int32_t(const std::string&)> getAdsSeenCB;
    std::function<void(const std::string&, bool last)> setAdSeenCB;
    AskFriendsCB askFriends;
    std::function<std::int32_t()> getOrbsCB;
    services::NComm::Platform platform = services::NComm::Platform::Other;

    // Saved as unlocked, the default ship, an orb requirement the total has reached, a ship with no
    // requirement this platform can meet, or an ads ship whose every ad was watched.
    [[nodiscard]] bool isAvailable() const;
    [[nodiscard]] UnlockTypes getUnlockType() const;
    [[nodiscard]] bool isShipUnlockedWithAds() const { return rewardAdsAvailable && requiredAds > 0; }
    [[nodiscard]] bool isShipUnlockedInFacebook() const {
        return fbRequestsAvailable && fbReqData.has_value();
    }
    // Ads still to watch (0 or less once enough were); std::logic_error "Ship is NOT unlocked with ads: "
    // + id for a ship of another kind.
    [[nodiscard]] std::int32_t getAdsLeft() const;
    // Watches one rewarded ad toward the ship; cb(completed). std::logic_error for a ship of another kind
    // and "Ship is already available. No need for an ad" when none is left.
    void showReward(Completion cb);
    void cancelReward();
    // std::logic_error "Ship is NOT unlocked with Facebook friends: " + id for a ship of another kind.
    void askFBFriends(std::function<void(const std::optional<std::string>&)> endCB);
};

}  // namespace core
