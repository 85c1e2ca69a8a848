#pragma once
// Ads: the platform component for interstitial and rewarded video ads. It keeps whether an ad of each kind
// is loaded: set by the platform's loaded replies, cleared the moment a show is sent.

#include "services/bridge/BaseComp.h"

#include <cstdint>
#include <functional>

namespace services {

class Ads : public BaseComp {
public:
    // Commands, game to native.
    static constexpr std::int32_t ADS_LOAD_INTERSTITIAL = 3;
    static constexpr std::int32_t ADS_SHOW_INTERSTITIAL = 4;
    static constexpr std::int32_t ADS_LOAD_REWARD = 5;
    static constexpr std::int32_t ADS_SHOW_REWARD = 6;
    static constexpr std::int32_t ADS_REWARD_AVAILABLE = 7;
    // Replies, native to game.
    static constexpr std::int32_t R_ADS_INTERSTITIAL_LOADED = 1;
    static constexpr std::int32_t R_ADS_INTERSTITIAL_SHOWN = 2;
    static constexpr std::int32_t R_ADS_REWARD_LOADED = 3;
    static constexpr std::int32_t R_ADS_REWARD_SHOWN = 4;
    static constexpr std::int32_t R_ADS_REWARD_AVAILABLE = 5;

    using BoolCB = std::function<void(bool value)>;
    using RewardShownCB = std::function<void(bool shown, bool completed)>;

    Ads(std::int32_t id, NComm& bridge) : BaseComp(id, bridge) {}

    void setRewardAdLoadedCB(BoolCB cb) { rewardAdLoadedCB = std::move(cb); }
    void setIntAdShowCB(BoolCB cb) { showCB = std::move(cb); }
    void setRewardAdShowCB(RewardShownCB cb) { showRewardCB = std::move(cb); }

    [[nodiscard]] bool hasIntAd() const { return intAdLoaded; }
    [[nodiscard]] bool hasRewardAd() const { return rewardAdLoaded; }

    // Whether rewarded ads can be offered at all.
    void rewardAdsAvailable(BoolCB cb);
    void loadInterstitial();
    // With a rewarded ad already loaded and a loaded callback set, answers that callback at once.
    void loadReward();
    // false, and nothing sent, when no ad of the kind is loaded.
    bool showInterstitial();
    bool showReward();

    void handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                       const engine::Map* data) override;

private:
    bool intAdLoaded = false;
    bool rewardAdLoaded = false;
    BoolCB rewardAdLoadedCB;
    BoolCB showCB;
    RewardShownCB showRewardCB;
};

}  // namespace services
