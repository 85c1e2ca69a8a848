#pragma once
// QuorvelAnalytics: what players do, reported to the analytics service: tutorial outcomes, campaign,
// arcade and challenge game overs, sprint outcomes, rewarded-ad use, ship unlocks and hangar use. One
// component of the entry scene, kept across scene loads (a second one removes itself). Each game event
// builds its parameter map, always with "version" (the app's package version as the platform reported it;
// null until it has), and goes out as one of the service's standard events or as a named custom event.
// Events are fire-and-forget. Main thread only.
//
// The service of this machine is the engine's local sink (engine::Analytics): every event is kept on this
// device and nothing is sent over the network, so on the desktop no event leaves the device. The custom
// names below are the ones the collected data carries ("challange_..." included) and never change.

#include "engine/Component.h"
#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace core {

class QuorvelAnalytics : public engine::Component {
public:
    using Text = std::optional<std::string>;

    // The analytics component, or nullptr while there is none.
    static QuorvelAnalytics* Instance() { return instance; }
    // The analytics component, or a silent one while there is none (its game events send nothing), so
    // that the game reports its events without asking.
    static QuorvelAnalytics& Get();

    void awake() override;
    void onDestroy() override;
    // The life-ad counter starts again at every pause and resume.
    void onApplicationPause(bool paused) override;

    // --- The service's operations
    // ----------------------------------------------------------------------------
    static void LogEvent(const std::string& eventName, const engine::Map& eventData);
    static void OnAppLaunch(const engine::Map& eventData);
    static void OnAppExit(const engine::Map& eventData);
    static void GameStart(const engine::Map& eventData);
    static void GameOver(const std::string& levelID, const engine::Map& eventData);
    static void LevelComplete(const std::string& levelID, const engine::Map& eventData);
    static void AchievementEarned(const std::string& achievementID, const engine::Map& eventData);
    static void SocialShare(const std::string& shareType, const std::string& socialNetwork,
                            const engine::Map& eventData);
    static void SocialShareAccept(const std::string& shareType, const std::string& socialNetwork,
                                  const engine::Map& eventData);
    static void TutorialStart(const std::string& tutorialName);
    static void TutorialCompleted(const std::string& tutorialName, const engine::Map& eventData);
    static void OnAdButtonClicked(const Text& adProvider, const engine::Map& eventData);
    static void OnAdCompleted(bool rewarded, const Text& adProvider);
    static void OnAdCanceled(const Text& adProvider);
    static void OnAdOffered();
    static Text GetVersion();

    // --- The game's events
    // ------------------------------------------------------------------------------------
    void TutorialComplete();
    void TutorialDeath();
    // segment_type is not part of the event.
    void OnGameOver(const std::string& zoneID, const std::string& shipID, float sessionDuration,
                    std::int32_t orbs, std::int32_t multiplier, const std::string& segment_id,
                    const std::string& segment_type, std::int32_t shieldCount, std::int32_t megajumpCount,
                    std::int32_t interruptSegments);
    void OnZoneComplete(const std::string& zoneID, std::int32_t numtries, float averageSessionDuration);
    void OnSprintSuccess(const std::string& zoneID);
    void OnSprintDeath(const std::string& zoneID);
    void OnChallangeSuccess(const std::string& challangeID);
    void OnChallangeDeath(const std::string& challangeID);
    void OnArcadeGameOver(const std::string& shipID, float sessionDuration, std::int32_t score,
                          std::int32_t lifeBonus, std::int32_t orbValue, std::int32_t bonusesPresented,
                          std::int32_t bonusesTaken);
    void OnAdButtonClicked(const std::string& zoneID, std::int32_t orbs, float sessionDuration,
                           const Text& provider);
    // "ads_shown" is the count of these events since the last pause or resume, before this one.
    void OnLinvesAdShown(const std::string& challangeID);
    void OnShipUnlocked(const std::string& source);
    void ShipAdShown(std::int32_t adsLeft);
    void ShipFacebookShown();
    void OnHangarEnter();
    void OnShipChange();
    void OnAppLaunch();

    [[nodiscard]] std::int32_t getLifeAdsShown() const { return lifeAdsShown; }

private:
    static void addVersion(engine::Map& map);
    static engine::Map withVersion(engine::Map map);

    static QuorvelAnalytics* instance;
    std::int32_t lifeAdsShown = 0;
    bool silent_ = false;
};

}  // namespace core
