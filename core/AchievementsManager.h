#pragma once
// AchievementsManager: the game's 22 achievements (seven play milestones, the hidden mini-game's "eye" and
// fourteen artefacts): when each is earned or how far it has come, reported through the game core to the
// platform's game service and to Facebook. The services know the achievements by identifiers of their
// own, one table per service (build settings "achievements.android", "achievements.ios",
// "achievements.facebook", each naming the 22 slots below). The manager is inactive, checking and storing
// nothing, until the game service has delivered the player's achievements and a table was chosen.
//
// The run counters behind three milestones are stored in the progress: "dth" (campaign runs ended), "pti"
// (seconds played), "sky" (segments passed); they only grow while their achievement is unearned.
// Main thread only.

#include "core/ArtifactsManager.h"
#include "services/bridge/GameLibTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace services {
class Settings;
class Storage2;
}  // namespace services

namespace core {

class GCore;

// The achievements in their table order.
enum class AchievementSlot : std::int32_t {
    imPlayer,
    likeAPro,
    aTrueFan,
    welcomeToHell,
    maximumDose,
    shipUnlocked,
    youAreSneaky,
    eye,
    bulb,
    tree,
    sandclock,
    alien,
    snijinka,
    zvezda,
    karta,
    saturn,
    headset,
    kasetka,
    pretsel,
    teleskop,
    bgufo,
    satelit
};

// One service's identifiers of the 22 achievements.
class BaseIds {
public:
    static constexpr std::size_t COUNT = 22;
    // The tables of the build settings.
    static constexpr const char* ANDROID = "android";
    static constexpr const char* IOS = "ios";
    static constexpr const char* FACEBOOK = "facebook";

    // The slot's name in the settings ("imPlayer", ...).
    static const char* slotName(AchievementSlot slot);
    // The table "achievements.<table>" of settings; a services::SettingsError names a missing slot.
    static BaseIds fromSettings(const services::Settings& settings, std::string_view table);

    [[nodiscard]] const std::string& get(AchievementSlot slot) const {
        return ids[static_cast<std::size_t>(slot)];
    }
    [[nodiscard]] const std::string& table() const { return name; }

private:
    std::string name;
    std::array<std::string, COUNT> ids;
};

class AchievementsManager : public ArtifactFoundListener {
public:
    // Thresholds.
    static constexpr std::int32_t RUNS_WITHOUT_ORBS = 3;
    static constexpr std::int32_t MAX_MULTIPLIER = 4;
    static constexpr std::int32_t RUNS_ENDED = 666;
    static constexpr std::int32_t SECONDS_PLAYED = 12780;
    static constexpr std::int32_t SEGMENTS_PASSED = 1000;
    static constexpr std::int32_t DONE = 100;

    using Achievements = std::optional<std::map<std::string, services::Achievement>>;

    explicit AchievementsManager(GCore& core);

    // Chooses this platform's tables (once) and reads the player's achievements from then on in
    // `achievements`, which the services facade keeps up to date after each successful report.
    void onAchievementsLoaded(const Achievements& achievements);
    // The run-end checks; true when a stored counter changed (the caller commits).
    bool onGameEnded(services::Storage2& st, std::int32_t orbsCollected, std::int32_t playTime,
                     std::int32_t multiplier, std::int32_t segmentsPassed);
    // The orb total toward the first ship still to unlock.
    void checkShipUnlocked();
    // The level's report: 15 segments in a row without a scratch (only above zone 0).
    void report15SegmentsNoScratch();
    void reportEye();
    void artifactFound(const std::string& artId) override;

    // Present, holding aId, at 100 or more.
    [[nodiscard]] bool hasAchievement(const std::string& aId) const;
    // 100 from total on; else current / total x 100 in single precision, rounded with ties to even.
    static std::int32_t getProgress(std::int32_t current, std::int32_t total);

    [[nodiscard]] bool isActive() const { return ids.has_value(); }
    [[nodiscard]] const std::optional<BaseIds>& getIds() const { return ids; }
    // The achievement of an artefact id, or none.
    static std::optional<AchievementSlot> achievementOfArtifact(std::string_view artId);

private:
    // None: no table, or the slot is already earned.
    [[nodiscard]] bool canReport(AchievementSlot slot) const;
    void report(AchievementSlot slot, std::int32_t progress);
    // Adds to a stored counter and reports its progress; false when nothing was stored.
    bool countUp(services::Storage2& st, AchievementSlot slot, const char* key, std::int32_t by,
                 std::int32_t total);

    GCore& core;
    const Achievements* achievements = nullptr;
    std::optional<BaseIds> ids;
    std::optional<BaseIds> fbIds;
    std::int32_t gamesWithoutOrbs = 0;
};

}  // namespace core
