/*
 * Sends ad requests to the platform and turns its replies into loaded flags and callbacks. Load
 * and show requests carry request id 0 and answer through the long-lived callbacks set beforehand;
 * only the availability query stores a callback under its own id. A show needs an earlier loaded
 * reply, and uses it up.
 */
#include "services/bridge/Ads.h"

namespace services {

void Ads::rewardAdsAvailable(BoolCB cb) {
    const std::int32_t id = addCallbacksOf(std::move(cb));
    send(ADS_REWARD_AVAILABLE, id);
}

void Ads::loadInterstitial() {
    send(ADS_LOAD_INTERSTITIAL, 0);
}

void Ads::loadReward() {
    if (rewardAdLoaded && rewardAdLoadedCB) {
        // Calls a copy, so the callback may replace rewardAdLoadedCB while it runs without
        // destroying itself.
        BoolCB cb = rewardAdLoadedCB;
        cb(true);
        return;
    }
    send(ADS_LOAD_REWARD, 0);
}

bool Ads::showInterstitial() {
    if (!intAdLoaded) {
        return false;
    }
    // Cleared before the send, so a second show is refused until another loaded reply arrives.
    intAdLoaded = false;
    send(ADS_SHOW_INTERSTITIAL, 0);
    return true;
}

bool Ads::showReward() {
    if (!rewardAdLoaded) {
        return false;
    }
    rewardAdLoaded = false;
    send(ADS_SHOW_REWARD, 0);
    return true;
}

void Ads::handleCommand(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                        const engine::Map* data) {
    static_cast<void>(data);
    const bool yes = arg1 == OK;
    switch (command) {
        case R_ADS_INTERSTITIAL_LOADED:
            intAdLoaded = yes;
            break;
        case R_ADS_INTERSTITIAL_SHOWN:
            if (showCB) {
                BoolCB cb = showCB;
                cb(yes);
            }
            break;
        case R_ADS_REWARD_LOADED:
            rewardAdLoaded = yes;
            if (rewardAdLoadedCB) {
                BoolCB cb = rewardAdLoadedCB;
                cb(yes);
            }
            break;
        case R_ADS_REWARD_SHOWN:
            if (showRewardCB) {
                RewardShownCB cb = showRewardCB;
                // The second value is true only when arg2 is 1, independently of whether the ad
                // was shown.
                cb(yes, arg2 == 1);
            }
            break;
        case R_ADS_REWARD_AVAILABLE:
            // Takes the stored callback out of the table, so a second reply with the same id
            // throws engine::KeyNotFound.
            if (BoolCB cb = getCallback<BoolCB>(reqId, 0)) {
                cb(yes);
            }
            break;
        default:
            break;
    }
}

}  // namespace services
