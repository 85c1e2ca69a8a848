#pragma once
// QuorvelAnalytics: the game's named analytics events. Completed by the analytics issue (the standard
// events, the device and session parameters). What stands: each event sent with its parameters to the
// engine's local analytics sink.

#include <string>
#include <string_view>

namespace core {

namespace QuorvelAnalytics {

void OnSprintDeath(std::string_view zone);
void OnGameOver(std::string_view zone, std::string_view shipId, float seconds, int orbs, int multiplierLevel,
                std::string_view segmentName, std::string_view segmentGroup, int shields, int megaJumps,
                int interrupts);
void OnArcadeGameOver(std::string_view shipId, float seconds, int score, bool hasCollectedLife,
                      int scoreCollectableValue, int powerUps, int collectedPowerUps);
void OnChallangeSuccess(std::string_view index);
void OnChallangeDeath(std::string_view index);
void TutorialDeath();
void OnShipUnlocked(std::string_view how);

}  // namespace QuorvelAnalytics
}  // namespace core
