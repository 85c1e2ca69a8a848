/*
 * Answers zone payout questions from one constant table, and each function treats a zone without a
 * row in its own way: one throws, one throws only at 0 and below, one falls back to a default.
 * Nothing here changes state, so calls may come in any order.
 */
#include "core/ZoneRewardTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace core {

namespace {

struct ZoneRow {
    float bonusMultiplier;
    std::int32_t bonusCap;
    std::int32_t fbLoginReward;
};

// Zones 1 to 5.
constexpr std::array<ZoneRow, ZoneRewardTables::LAST_ZONE> ROWS{{
    {1.0F, 150, 75},
    {1.5F, 500, 250},
    {2.0F, 1500, 750},
    {2.5F, 4000, 2000},
    {4.5F, 10000, 5000},
}};

bool hasRow(std::int32_t zone) {
    return zone >= 1 && zone <= ZoneRewardTables::LAST_ZONE;
}

// Zone 1 sits at index 0. The index is not checked here, so hasRow must have accepted the zone
// first.
const ZoneRow& rowOf(std::int32_t zone) {
    return ROWS[static_cast<std::size_t>(zone - 1)];
}

}  // namespace

std::int32_t ZoneRewardTables::getRewardByZone(std::int32_t zone, std::int32_t orbs) {
    if (!hasRow(zone)) {
        throw std::logic_error("Unknow zone: " + std::to_string(zone));
    }
    // The default rounding mode rounds ties to even.
    const float bonus = static_cast<float>(orbs) * rowOf(zone).bonusMultiplier;
    // Three orbs in zone 2 give 4.5, which becomes 4, while five give 7.5, which becomes 8.
    return static_cast<std::int32_t>(std::nearbyint(bonus));
}

std::int32_t ZoneRewardTables::checkMaxRewardPerZone(std::int32_t zone, std::int32_t reward) {
    if (zone <= 0) {
        throw std::logic_error("Zone 1 does not have reward videos");
    }
    if (!hasRow(zone)) {
        return reward;
    }
    return std::min(reward, rowOf(zone).bonusCap);
}

std::int32_t ZoneRewardTables::getFBLoginReward(std::int32_t zone) {
    return hasRow(zone) ? rowOf(zone).fbLoginReward : DEFAULT_FB_LOGIN_REWARD;
}

}  // namespace core
