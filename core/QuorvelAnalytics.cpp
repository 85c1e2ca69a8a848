#include "core/QuorvelAnalytics.h"

#include "engine/Analytics.h"
#include "engine/Value.h"

#include <cstdint>

namespace core::QuorvelAnalytics {

void OnSprintDeath(std::string_view zone) {
    engine::Analytics::send("sprint_death", {{"zone", zone}});
}

void OnGameOver(std::string_view zone, std::string_view shipId, float seconds, int orbs, int multiplierLevel,
                std::string_view segmentName, std::string_view segmentGroup, int shields, int megaJumps,
                int interrupts) {
    engine::Analytics::send("game_over", {{"zone", zone},
                                          {"ship", shipId},
                                          {"seconds", static_cast<double>(seconds)},
                                          {"orbs", orbs},
                                          {"multiplier", multiplierLevel},
                                          {"segment", segmentName},
                                          {"group", segmentGroup},
                                          {"shields", shields},
                                          {"mega_jumps", megaJumps},
                                          {"interrupts", interrupts}});
}

void OnArcadeGameOver(std::string_view shipId, float seconds, int score, bool hasCollectedLife,
                      int scoreCollectableValue, int powerUps, int collectedPowerUps) {
    engine::Analytics::send("arcade_game_over", {{"ship", shipId},
                                                 {"seconds", static_cast<double>(seconds)},
                                                 {"score", score},
                                                 {"life_collected", hasCollectedLife},
                                                 {"score_value", scoreCollectableValue},
                                                 {"power_ups", powerUps},
                                                 {"power_ups_collected", collectedPowerUps}});
}

void OnChallangeSuccess(std::string_view index) {
    engine::Analytics::send("challenge_success", {{"challenge", index}});
}

void OnChallangeDeath(std::string_view index) {
    engine::Analytics::send("challenge_death", {{"challenge", index}});
}

void TutorialDeath() {
    engine::Analytics::send("tutorial_death");
}

void OnShipUnlocked(std::string_view how) {
    engine::Analytics::send("ship_unlocked", {{"how", how}});
}

}  // namespace core::QuorvelAnalytics
