#pragma once
// ZoneRewardTables: what the end-of-run offers pay by zone. The bonus video pays the run's orbs times the
// zone's multiplier up to the zone's cap (the first zone, 0, has no bonus video); the Facebook login pays
// a fixed reward per zone. The level data holds the zones 0 to 5.

#include <cstdint>

namespace core {

class ZoneRewardTables {
public:
    static constexpr std::int32_t LAST_ZONE = 5;
    // The login reward outside the zones 1 to 5.
    static constexpr std::int32_t DEFAULT_FB_LOGIN_REWARD = 50;

    // orbs x the zone's multiplier in single precision, rounded to the nearest int with ties to even.
    // std::logic_error "Unknow zone: " + zone outside 1 to 5.
    static std::int32_t getRewardByZone(std::int32_t zone, std::int32_t orbs);
    // The smaller of reward and the zone's cap; no cap above zone 5. std::logic_error "Zone 1 does not have
    // reward videos" for zone 0 (and below).
    static std::int32_t checkMaxRewardPerZone(std::int32_t zone, std::int32_t reward);
    static std::int32_t getFBLoginReward(std::int32_t zone);
};

}  // namespace core
