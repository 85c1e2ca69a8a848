/*
 * Turns game events into progress values from 0 to 100 and passes them to the game core under the
 * identifiers of the platform's service and of Facebook. Nothing is reported until
 * onAchievementsLoaded has chosen a table; from then on each event method asks canReport first and
 * calls report after it. Milestones that span several runs go through countUp, which keeps their
 * totals in the storage handed in by the caller. What the player has already earned is looked up
 * in the loaded achievements, which are held by pointer and not copied.
 */
#include "core/AchievementsManager.h"

#include "core/GCore.h"
#include "services/Settings.h"
#include "services/bridge/Misc.h"
#include "services/storage/Storage2.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace core {

namespace {

// Indexed by the value of AchievementSlot, so the order must match the enum. A list that is too
// short would still compile and leave null pointers at its end.
constexpr std::array<const char*, BaseIds::COUNT> SLOT_NAMES{
    "imPlayer",     "likeAPro", "aTrueFan", "welcomeToHell", "maximumDose", "shipUnlocked",
    "youAreSneaky", "eye",      "bulb",     "tree",          "sandclock",   "alien",
    "snijinka",     "zvezda",   "karta",    "saturn",        "headset",     "kasetka",
    "pretsel",      "teleskop", "bgufo",    "satelit"};

struct ArtifactAchievement {
    std::string_view artId;
    AchievementSlot slot;
};

// Artefact ids and slot names are spelled independently, as "bretzel" and pretsel show, so the
// pairs have to be listed. An artefact without an entry here earns no achievement.
constexpr std::array<ArtifactAchievement, 14> ARTIFACT_ACHIEVEMENTS{{
    {"light_bulb", AchievementSlot::bulb},
    {"tree", AchievementSlot::tree},
    {"sand_clock", AchievementSlot::sandclock},
    {"alien", AchievementSlot::alien},
    {"snow_flacke", AchievementSlot::snijinka},
    {"single_star", AchievementSlot::zvezda},
    {"star_map", AchievementSlot::karta},
    {"saturn", AchievementSlot::saturn},
    {"headphones", AchievementSlot::headset},
    {"audio_cassette", AchievementSlot::kasetka},
    {"bretzel", AchievementSlot::pretsel},
    {"telescope", AchievementSlot::teleskop},
    {"buzluja", AchievementSlot::bgufo},
    {"satellite", AchievementSlot::satelit},
}};

}  // namespace

// ===== Identifier tables
// ====================================================================================

const char* BaseIds::slotName(AchievementSlot slot) {
    return SLOT_NAMES[static_cast<std::size_t>(slot)];
}

// Builds one settings key per slot: table "android" and slot 0 give
// "achievements.android.imPlayer".
BaseIds BaseIds::fromSettings(const services::Settings& settings, std::string_view table) {
    BaseIds made;
    made.name = std::string(table);
    const std::string prefix = "achievements." + made.name + ".";
    for (std::size_t slot = 0; slot < COUNT; ++slot) {
        made.ids[slot] = settings.text(prefix + SLOT_NAMES[slot]);
    }
    return made;
}

// ===== Manager
// ==============================================================================================

AchievementsManager::AchievementsManager(GCore& gameCore) : core(gameCore) {}

// The tables are chosen while ids is empty, so later calls just replace the pointer to the
// achievements. On WSA ids stays empty, as it does for a ThirdParty variant other than Facebook,
// and the manager remains inactive there.
void AchievementsManager::onAchievementsLoaded(const Achievements& loaded) {
    if (!ids) {
        const services::Settings& settings = services::Settings::build();
        using services::NComm;
        switch (core.getPlatform()) {
            case NComm::Platform::iOS:
            case NComm::Platform::OSX:
                ids = BaseIds::fromSettings(settings, BaseIds::IOS);
                break;
            case NComm::Platform::Android:
            case NComm::Platform::Tizen:
            case NComm::Platform::Other:
                ids = BaseIds::fromSettings(settings, BaseIds::ANDROID);
                break;
            case NComm::Platform::WSA:
                break;
            case NComm::Platform::ThirdParty:
                if (core.getGamesVariant() == services::Misc::PLATFORM_VARIANT_FACEBOOK) {
                    fbIds = BaseIds::fromSettings(settings, BaseIds::FACEBOOK);
                    ids = fbIds;
                }
                break;
        }
        // report() dereferences fbIds without a check, so the Facebook table has to be filled on
        // the other platforms as well.
        if (!fbIds) {
            fbIds = BaseIds::fromSettings(settings, BaseIds::FACEBOOK);
        }
    }
    // Keeps the address alone: the object must outlive its use here, and changes made to it show
    // up at the next check.
    achievements = &loaded;
}

// An achievement that is not in the map counts as unearned, and so does any id while no
// achievements are present.
bool AchievementsManager::hasAchievement(const std::string& aId) const {
    if (!achievements || !achievements->has_value()) {
        return false;
    }
    const auto found = (*achievements)->find(aId);
    return found != (*achievements)->end() && found->second.getProgress() >= DONE;
}

// The early return also keeps a total of 0 away from the division when current is not negative. 4
// of 666 is 0.60 and gives 1, while 3 of 666 is 0.45 and gives 0.
std::int32_t AchievementsManager::getProgress(std::int32_t current, std::int32_t total) {
    if (current >= total) {
        return DONE;
    }
    // The default rounding mode rounds ties to even.
    const float share = static_cast<float>(current) / static_cast<float>(total) * 100.0F;
    return static_cast<std::int32_t>(std::nearbyint(share));
}

bool AchievementsManager::canReport(AchievementSlot slot) const {
    return ids && !hasAchievement(ids->get(slot));
}

// Requires both tables to be set; callers make sure by asking canReport first.
void AchievementsManager::report(AchievementSlot slot, std::int32_t progress) {
    const std::string& id = ids->get(slot);
    const std::string& fbId = fbIds->get(slot);
    // An empty identifier names nothing at its service: Facebook knows only the milestones.
    if (id.empty() && fbId.empty()) {
        return;
    }
    core.reportAchievement(id, fbId.empty() ? std::nullopt : std::optional<std::string>(fbId), progress);
}

bool AchievementsManager::countUp(services::Storage2& st, AchievementSlot slot, const char* key,
                                  std::int32_t by, std::int32_t total) {
    if (!canReport(slot)) {
        return false;
    }
    // Added in 64 bits and then clamped, so a counter at the int32 maximum stays there instead of
    // overflowing, and a negative sum becomes 0.
    const std::int64_t sum = std::int64_t{st.get(key, std::int32_t{0})} + by;
    const auto count =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));
    // Stored even when the progress still rounds to 0, otherwise small steps would never add up to
    // a first report.
    st.set(key, count);
    if (const std::int32_t progress = getProgress(count, total); progress > 0) {
        report(slot, progress);
    }
    return true;
}

bool AchievementsManager::onGameEnded(services::Storage2& st, std::int32_t orbsCollected,
                                      std::int32_t playTime, std::int32_t multiplier,
                                      std::int32_t segmentsPassed) {
    if (canReport(AchievementSlot::imPlayer)) {
        if (orbsCollected != 0) {
            // The three runs must follow each other: one orb starts the count again. The count
            // lives in memory and not in the storage, so it also begins at 0 with a new manager.
            gamesWithoutOrbs = 0;
        } else if (++gamesWithoutOrbs >= RUNS_WITHOUT_ORBS) {
            report(AchievementSlot::imPlayer, DONE);
        }
    }
    checkShipUnlocked();
    if (canReport(AchievementSlot::maximumDose) && multiplier > 0) {
        // Multiplier 1 gives 25, 2 gives 50, and 4 or more gives 100.
        if (const std::int32_t progress = getProgress(multiplier, MAX_MULTIPLIER); progress > 0) {
            report(AchievementSlot::maximumDose, progress);
        }
    }
    bool changed = countUp(st, AchievementSlot::welcomeToHell, GCore::KEY_RUNS_ENDED, 1, RUNS_ENDED);
    // countUp stands to the left of || so that it runs even when changed is already true. With the
    // operands swapped, short-circuiting would skip this counter whenever the one before it was
    // stored.
    changed = countUp(st, AchievementSlot::aTrueFan, GCore::KEY_SECONDS_PLAYED, playTime, SECONDS_PLAYED) ||
              changed;
    if (segmentsPassed != 0) {
        changed = countUp(st, AchievementSlot::youAreSneaky, GCore::KEY_SEGMENTS_PASSED, segmentsPassed,
                          SEGMENTS_PASSED) ||
                  changed;
    }
    return changed;
}

void AchievementsManager::checkShipUnlocked() {
    if (!canReport(AchievementSlot::shipUnlocked)) {
        return;
    }
    // The catalogue is checked first, so the core is not asked for a ship without one. A null
    // ship, as when there is no catalogue, ends in no report.
    const Ship* ship = core.hasShipCatalogue() ? core.getFirstUnlockableShip() : nullptr;
    const std::int32_t orbs = core.getOrbs();
    if (ship && orbs > 0) {
        report(AchievementSlot::shipUnlocked, getProgress(orbs, ship->requiredOrbs));
    }
}

void AchievementsManager::report15SegmentsNoScratch() {
    if (canReport(AchievementSlot::likeAPro) && core.getCurrentZone() > 0) {
        report(AchievementSlot::likeAPro, DONE);
    }
}

void AchievementsManager::reportEye() {
    if (canReport(AchievementSlot::eye)) {
        report(AchievementSlot::eye, DONE);
    }
}

std::optional<AchievementSlot> AchievementsManager::achievementOfArtifact(std::string_view artId) {
    for (const ArtifactAchievement& entry : ARTIFACT_ACHIEVEMENTS) {
        if (entry.artId == artId) {
            return entry.slot;
        }
    }
    return std::nullopt;
}

// Called through ArtifactFoundListener when ArtifactsManager records a find; ids without an
// achievement are ignored.
void AchievementsManager::artifactFound(const std::string& artId) {
    const std::optional<AchievementSlot> slot = achievementOfArtifact(artId);
    if (slot && canReport(*slot)) {
        report(*slot, DONE);
    }
}

}  // namespace core
