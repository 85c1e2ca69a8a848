/*
 * Turns game happenings into named events with a map of entries and passes them to
 * engine::Analytics. It has two layers: the service's operations combine an event's own entries
 * with the caller's, and the game's events add the build version and go out through those
 * operations. One component registers itself in awake and survives scene loads. When none is
 * registered, Get supplies an instance marked silent, on which the game's events return before
 * building anything or asking GCore for the version.
 */
#include "core/QuorvelAnalytics.h"

#include "core/GCore.h"
#include "engine/Analytics.h"
#include "engine/GameObject.h"
#include "engine/SilentService.h"

namespace core {

using engine::Analytics;
using engine::AnalyticsEvent;
using engine::Map;

// Set by the first component to awake and cleared when that same component is destroyed.
QuorvelAnalytics* QuorvelAnalytics::instance = nullptr;

namespace {

// The event's own entries first, then eventData's.
Map joined(Map head, const Map& eventData) {
    // head is taken by value, so the entries are added to a copy and the caller's map stays as it
    // was.
    for (const auto& [key, value] : eventData) {
        head.set(key, value);
    }
    return head;
}

// Without a network the "network" key is left out altogether, whereas addVersion writes its key
// even when there is no version.
Map adEntries(bool rewarded, const QuorvelAnalytics::Text& network) {
    Map entries{{"rewarded", rewarded}};
    if (network) {
        entries.set("network", *network);
    }
    return entries;
}

}  // namespace

// Returns a reference in either case, so callers need no null check. The callback sets silent_ on
// the fallback instance.
QuorvelAnalytics& QuorvelAnalytics::Get() {
    return engine::instanceOrSilent(instance, [](QuorvelAnalytics& silent) { silent.silent_ = true; });
}

void QuorvelAnalytics::awake() {
    // A second copy removes its own object and returns early, leaving the registered instance and
    // its ad counter untouched.
    if (instance != nullptr && instance != this) {
        engine::GameObject::destroy(gameObject());
        return;
    }
    lifeAdsShown = 0;
    instance = this;
    engine::GameObject::dontDestroyOnLoad(gameObject());
}

// Only the registered instance clears the pointer; otherwise destroying a duplicate would
// unregister the one still in use.
void QuorvelAnalytics::onDestroy() {
    // The local sink writes each event as it comes: nothing is queued to send.
    if (instance == this) {
        instance = nullptr;
    }
}

// The argument is ignored, so the count restarts both on pausing and on resuming.
void QuorvelAnalytics::onApplicationPause(bool) {
    lifeAdsShown = 0;
}

// ===== The service's operations
// =============================================================================

void QuorvelAnalytics::LogEvent(const std::string& eventName, const Map& eventData) {
    Analytics::send(eventName, eventData);
}

void QuorvelAnalytics::OnAppLaunch(const Map& eventData) {
    Analytics::send("app_launch", eventData);
}

void QuorvelAnalytics::OnAppExit(const Map& eventData) {
    Analytics::send("app_exit", eventData);
}

void QuorvelAnalytics::GameStart(const Map& eventData) {
    Analytics::send(AnalyticsEvent::GameStart, eventData);
}

// The level comes from levelID and the rest from eventData: "z1" with {"orbs": 5} is sent as level
// "z1" and orbs 5.
void QuorvelAnalytics::GameOver(const std::string& levelID, const Map& eventData) {
    Analytics::send(AnalyticsEvent::GameOver, joined(Map{{"level", levelID}}, eventData));
}

void QuorvelAnalytics::LevelComplete(const std::string& levelID, const Map& eventData) {
    Analytics::send(AnalyticsEvent::LevelComplete, joined(Map{{"level", levelID}}, eventData));
}

void QuorvelAnalytics::AchievementEarned(const std::string& achievementID, const Map& eventData) {
    Analytics::send(AnalyticsEvent::AchievementUnlocked,
                    joined(Map{{"achievement", achievementID}}, eventData));
}

void QuorvelAnalytics::SocialShare(const std::string& shareType, const std::string& socialNetwork,
                                   const Map& eventData) {
    Analytics::send(AnalyticsEvent::Share,
                    joined(Map{{"share_type", shareType}, {"channel", socialNetwork}}, eventData));
}

void QuorvelAnalytics::SocialShareAccept(const std::string& shareType, const std::string& socialNetwork,
                                         const Map& eventData) {
    Analytics::send(AnalyticsEvent::ShareAccepted,
                    joined(Map{{"share_type", shareType}, {"channel", socialNetwork}}, eventData));
}

void QuorvelAnalytics::TutorialStart(const std::string& tutorialName) {
    Analytics::send(AnalyticsEvent::TutorialStart, Map{{"tutorial", tutorialName}});
}

void QuorvelAnalytics::TutorialCompleted(const std::string& tutorialName, const Map& eventData) {
    Analytics::send(AnalyticsEvent::TutorialComplete, joined(Map{{"tutorial", tutorialName}}, eventData));
}

// A click is sent as the start of an ad, with rewarded false: only OnAdCompleted is told whether a
// reward was earned.
void QuorvelAnalytics::OnAdButtonClicked(const Text& adProvider, const Map& eventData) {
    Analytics::send(AnalyticsEvent::AdStart, joined(adEntries(false, adProvider), eventData));
}

void QuorvelAnalytics::OnAdCompleted(bool rewarded, const Text& adProvider) {
    Analytics::send(AnalyticsEvent::AdComplete, adEntries(rewarded, adProvider));
}

// A cancelled ad is reported with rewarded false whatever kind of ad it was.
void QuorvelAnalytics::OnAdCanceled(const Text& adProvider) {
    Analytics::send(AnalyticsEvent::AdSkip, adEntries(false, adProvider));
}

void QuorvelAnalytics::OnAdOffered() {
    Analytics::send(AnalyticsEvent::AdOffer, adEntries(false, std::nullopt));
}

// The result is optional; addVersion handles the case where the build has no version.
QuorvelAnalytics::Text QuorvelAnalytics::GetVersion() {
    return GCore::get().getBuildVersion();
}

// ===== The game's events
// ====================================================================================

void QuorvelAnalytics::addVersion(Map& map) {
    const Text version = GetVersion();
    // The key is written even without a version, with an empty value, so the events built through
    // here all carry it.
    map.set("version", version ? engine::Value(*version) : engine::Value());
}

// Takes the map by value so that an event can be written as one expression; the version is set
// after the entries given.
Map QuorvelAnalytics::withVersion(Map map) {
    addVersion(map);
    return map;
}

// Shares its event with TutorialDeath: both go out as AnalyticsEvent::TutorialComplete, and only
// the "tutorial" entry tells them apart.
void QuorvelAnalytics::TutorialComplete() {
    if (silent_) {
        return;
    }
    TutorialCompleted("tutorial_complete", withVersion({}));
}

// Despite the outcome this is sent as a tutorial completion, with "tutorial_death" as the
// tutorial's name. Anyone counting completions has to filter on that entry.
void QuorvelAnalytics::TutorialDeath() {
    if (silent_) {
        return;
    }
    TutorialCompleted("tutorial_death", withVersion({}));
}

// The unnamed text parameter is accepted but not sent. zoneID is not in the map below because
// GameOver adds it as "level".
void QuorvelAnalytics::OnGameOver(const std::string& zoneID, const std::string& shipID, float sessionDuration,
                                  std::int32_t orbs, std::int32_t multiplier, const std::string& segment_id,
                                  const std::string&, std::int32_t shieldCount, std::int32_t megajumpCount,
                                  std::int32_t interruptSegments) {
    if (silent_) {
        return;
    }
    // The braces in double{sessionDuration} permit only a widening conversion, so the float's
    // value is kept exactly.
    GameOver(zoneID, withVersion({{"ship_id", shipID},
                                  {"duration", double{sessionDuration}},
                                  {"orbs", orbs},
                                  {"multiplier", multiplier},
                                  {"shield_count", shieldCount},
                                  {"megajump_count", megajumpCount},
                                  {"interrupts_count", interruptSegments},
                                  {"segment_id", segment_id}}));
}

// The zone goes out twice, as "level" through LevelComplete and as "zone_id" in the map.
void QuorvelAnalytics::OnZoneComplete(const std::string& zoneID, std::int32_t numtries,
                                      float averageSessionDuration) {
    if (silent_) {
        return;
    }
    LevelComplete(zoneID, withVersion({{"numtries", numtries},
                                       {"avg_duration", double{averageSessionDuration}},
                                       {"zone_id", zoneID}}));
}

void QuorvelAnalytics::OnSprintSuccess(const std::string& zoneID) {
    if (silent_) {
        return;
    }
    LogEvent("sprint_success", withVersion({{"zone_id", zoneID}}));
}

void QuorvelAnalytics::OnSprintDeath(const std::string& zoneID) {
    if (silent_) {
        return;
    }
    LogEvent("sprint_death", withVersion({{"zone_id", zoneID}}));
}

// The spelling "challange" is part of the event name and its key, so correcting it would split the
// data from events already collected.
void QuorvelAnalytics::OnChallangeSuccess(const std::string& challangeID) {
    if (silent_) {
        return;
    }
    LogEvent("challange_success", withVersion({{"challange_id", challangeID}}));
}

// The event is named "challange_fail", not after the method, unlike OnSprintDeath, which sends
// "sprint_death".
void QuorvelAnalytics::OnChallangeDeath(const std::string& challangeID) {
    if (silent_) {
        return;
    }
    LogEvent("challange_fail", withVersion({{"challange_id", challangeID}}));
}

// Goes through LogEvent rather than GameOver, so it has its own event name and no "level" entry.
void QuorvelAnalytics::OnArcadeGameOver(const std::string& shipID, float sessionDuration, std::int32_t score,
                                        std::int32_t lifeBonus, std::int32_t orbValue,
                                        std::int32_t bonusesPresented, std::int32_t bonusesTaken) {
    if (silent_) {
        return;
    }
    LogEvent("on_arcade_game_over", withVersion({{"ship_id", shipID},
                                                 {"duration", double{sessionDuration}},
                                                 {"score", score},
                                                 {"life_bonus", lifeBonus},
                                                 {"orb_value", orbValue},
                                                 {"bonuses_presented", bonusesPresented},
                                                 {"bonuses_taken", bonusesTaken}}));
}

void QuorvelAnalytics::OnAdButtonClicked(const std::string& zoneID, std::int32_t orbs, float sessionDuration,
                                         const Text& provider) {
    if (silent_) {
        return;
    }
    // The argument types select the service's two-argument overload, so this is no recursion. That
    // overload adds "rewarded" and, if there is a provider, "network".
    OnAdButtonClicked(
        provider, withVersion({{"zone_id", zoneID}, {"orbs", orbs}, {"duration", double{sessionDuration}}}));
}

void QuorvelAnalytics::OnLinvesAdShown(const std::string& challangeID) {
    if (silent_) {
        return;
    }
    Map map;
    addVersion(map);
    map.set("challange_id", challangeID);
    // The count is sent before it is raised, so it tells how many ads came earlier: the first
    // event carries 0, the second 1, and after a pause it is 0 again.
    map.set("ads_shown", lifeAdsShown);
    LogEvent("lives_ad_shown", map);
    ++lifeAdsShown;
}

void QuorvelAnalytics::OnShipUnlocked(const std::string& source) {
    if (silent_) {
        return;
    }
    LogEvent("ship_unlocked", withVersion({{"source", source}}));
}

// adsLeft is sent as given; unlike the lives ads, no count is kept here.
void QuorvelAnalytics::ShipAdShown(std::int32_t adsLeft) {
    if (silent_) {
        return;
    }
    Map map;
    addVersion(map);
    map.set("ads_left", adsLeft);
    LogEvent("ship_ad_show", map);
}

// The version is the only entry, as in the other events that pass an empty map to withVersion.
void QuorvelAnalytics::ShipFacebookShown() {
    if (silent_) {
        return;
    }
    LogEvent("ship_fb_show", withVersion({}));
}

void QuorvelAnalytics::OnHangarEnter() {
    if (silent_) {
        return;
    }
    LogEvent("hangar_opened", withVersion({}));
}

void QuorvelAnalytics::OnShipChange() {
    if (silent_) {
        return;
    }
    LogEvent("ship_changed", withVersion({}));
}

void QuorvelAnalytics::OnAppLaunch() {
    if (silent_) {
        return;
    }
    // withVersion returns a Map, which selects the overload that sends "app_launch" and not this
    // one again.
    OnAppLaunch(withVersion({}));
}

}  // namespace core
