// The game's analytics events as the local sink keeps them: each event's name, its parameters with their
// keys in order and the build version, the life-ad counter across pauses, and one analytics object.

#include "core/GCore.h"
#include "core/QuorvelAnalytics.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using core::GCore;
using core::QuorvelAnalytics;
using engine::Value;
using testing_support::CoreFixture;

namespace {

// One line of the sink's file, reduced to the two fields the tests compare.
struct Sent {
    std::string event;
    engine::Map parameters;
};

class AnalyticsTest : public CoreFixture {
protected:
    // Adding the component also makes it the current analytics instance, unless there is one
    // already. Call it after startCore when the events should carry a build version.
    QuorvelAnalytics& makeAnalytics() {
        engine::GameObject& object = engine::GameObject::create("Analytics");
        return object.addComponent<QuorvelAnalytics>();
    }
    // Every event the sink kept so far.
    [[nodiscard]] std::vector<Sent> sent() const {
        // Reads the whole file again on each call, so the result is a snapshot and the latest
        // event is its last element. If the file does not exist yet, the loop ends at once and the
        // result is empty.
        std::vector<Sent> found;
        std::ifstream in(folder / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const engine::Map entry = engine::json::parse(line).asMap();
            found.push_back({entry.at("event").asString(), entry.at("parameters").asMap()});
        }
        return found;
    }
    // The keys come in the order the map keeps them, which is the order of insertion and not the
    // alphabet. Comparing the result with a list therefore checks the order too.
    static std::vector<std::string> keysOf(const engine::Map& map) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : map) {
            keys.push_back(key);
        }
        return keys;
    }
};

}  // namespace

TEST_F(AnalyticsTest, EveryGameEventKeepsItsNameAndParametersInOrder) {
    startCore();
    QuorvelAnalytics& analytics = makeAnalytics();
    // Fatal, because the cases below say nothing useful if the component did not become the
    // instance.
    ASSERT_EQ(QuorvelAnalytics::Instance(), &analytics);
    ASSERT_EQ(GCore::get().getBuildVersion(), std::optional<std::string>("0.0.0-local"));
    struct Case {
        // Wrapped in a function so that the event goes out inside the loop, between the two
        // readings of the file, and not while the table is being built.
        std::function<void()> send;
        std::string event;
        engine::Map parameters;
    };
    // Placed by hand in each expected map, because its position differs: most events end with it,
    // while ship_ad_show puts ads_left after it.
    const Value v("0.0.0-local");
    // The fractions used here, such as 61.5 and 80.25, are exact in binary. A float argument
    // therefore writes the same text as the double in the expected map; a value like 0.1 would
    // not. Both tutorial events share one name and differ in the tutorial parameter alone.
    const Case cases[] = {
        {[&] { analytics.TutorialComplete(); },
         "tutorial_complete",
         {{"tutorial", "tutorial_complete"}, {"version", v}}},
        {[&] { analytics.TutorialDeath(); },
         "tutorial_complete",
         {{"tutorial", "tutorial_death"}, {"version", v}}},
        {[&] { analytics.OnGameOver("3", "ze02", 61.5F, 240, 4, "standard_a", "Sprint", 2, 1, 3); },
         "game_over",
         {{"level", "3"},
          {"ship_id", "ze02"},
          {"duration", 61.5},
          {"orbs", 240},
          {"multiplier", 4},
          {"shield_count", 2},
          {"megajump_count", 1},
          {"interrupts_count", 3},
          {"segment_id", "standard_a"},
          {"version", v}}},
        {[&] { analytics.OnZoneComplete("2", 5, 80.25F); },
         "level_complete",
         {{"level", "2"}, {"numtries", 5}, {"avg_duration", 80.25}, {"zone_id", "2"}, {"version", v}}},
        {[&] { analytics.OnSprintSuccess("1"); }, "sprint_success", {{"zone_id", "1"}, {"version", v}}},
        {[&] { analytics.OnSprintDeath("4"); }, "sprint_death", {{"zone_id", "4"}, {"version", v}}},
        {[&] { analytics.OnChallangeSuccess("2"); },
         "challange_success",
         {{"challange_id", "2"}, {"version", v}}},
        {[&] { analytics.OnChallangeDeath("2"); }, "challange_fail", {{"challange_id", "2"}, {"version", v}}},
        {[&] { analytics.OnArcadeGameOver("ka01", 95.5F, 1800, 1, 25, 6, 4); },
         "on_arcade_game_over",
         {{"ship_id", "ka01"},
          {"duration", 95.5},
          {"score", 1800},
          {"life_bonus", 1},
          {"orb_value", 25},
          {"bonuses_presented", 6},
          {"bonuses_taken", 4},
          {"version", v}}},
        {[&] { analytics.OnAdButtonClicked("3", 120, 42.5F, std::nullopt); },
         "ad_start",
         {{"rewarded", false}, {"zone_id", "3"}, {"orbs", 120}, {"duration", 42.5}, {"version", v}}},
        {[&] { analytics.OnShipUnlocked("facebook"); },
         "ship_unlocked",
         {{"source", "facebook"}, {"version", v}}},
        {[&] { analytics.ShipAdShown(2); }, "ship_ad_show", {{"version", v}, {"ads_left", 2}}},
        {[&] { analytics.ShipFacebookShown(); }, "ship_fb_show", {{"version", v}}},
        {[&] { analytics.OnHangarEnter(); }, "hangar_opened", {{"version", v}}},
        {[&] { analytics.OnShipChange(); }, "ship_changed", {{"version", v}}},
        {[&] { analytics.OnAppLaunch(); }, "app_launch", {{"version", v}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const std::size_t before = sent().size();
        c.send();
        const std::vector<Sent> after = sent();
        // Exactly one event for each call. The check is fatal because back() would otherwise show
        // the previous case's event.
        ASSERT_EQ(after.size(), before + 1);
        EXPECT_EQ(after.back().event, c.event);
        // As written: keys in order, values with their kinds.
        EXPECT_EQ(engine::json::write(after.back().parameters), engine::json::write(c.parameters));
    }
}

TEST_F(AnalyticsTest, LifeAdPressesAreCountedFromTheLastPauseOrResume) {
    startCore();
    QuorvelAnalytics& analytics = makeAnalytics();
    analytics.OnLinvesAdShown("arcade");
    analytics.OnLinvesAdShown("ch02");
    // Pause and resume each set the counter back. The press between them makes this visible: if
    // the resume did not reset, the first press after it would carry 1.
    engine.notifyPause(true);
    analytics.OnLinvesAdShown("arcade");
    engine.notifyPause(false);
    analytics.OnLinvesAdShown("arcade");
    analytics.OnLinvesAdShown("arcade");
    const std::vector<Sent> events = sent();
    // Fatal, since the loop below indexes expected, which has five entries, by the number of
    // events.
    ASSERT_EQ(events.size(), 5u);
    // The number is the count of presses before this one: 0 and 1, then 0 after the pause, then 0
    // and 1 after the resume.
    const std::int32_t expected[] = {0, 1, 0, 0, 1};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].event, "lives_ad_shown");
        EXPECT_EQ(keysOf(events[i].parameters),
                  (std::vector<std::string>{"version", "challange_id", "ads_shown"}));
        EXPECT_EQ(events[i].parameters.at("ads_shown").toLong(), expected[i]) << "event " << i;
    }
    EXPECT_EQ(events[1].parameters.at("challange_id"), Value("ch02"));
}

TEST_F(AnalyticsTest, BeforeThePlatformReportedItsVersionEventsCarryNone) {
    // Sets up by hand the backend for a core that is not started. Calling startCore here would let
    // the version arrive and spoil the case.
    bridge = &useLocalBackend();
    GCore& game = GCore::get();  // not started: the package version was never asked for
    ASSERT_FALSE(game.getBuildVersion());
    QuorvelAnalytics& analytics = makeAnalytics();
    analytics.OnHangarEnter();
    const std::vector<Sent> events = sent();
    ASSERT_EQ(events.size(), 1u);
    // The key stays in the event with a null value, so the set of keys does not depend on when the
    // event was sent.
    EXPECT_TRUE(events[0].parameters.at("version").isNull());
}

TEST_F(AnalyticsTest, OneAnalyticsObjectStaysAcrossSceneLoads) {
    startCore();
    QuorvelAnalytics& first = makeAnalytics();
    EXPECT_TRUE(first.gameObject().survivesLoads());
    engine::GameObject& second = engine::GameObject::create("Analytics (2)");
    // The returned reference is dropped on purpose, as the component asks for the removal of its
    // object while it is being added.
    second.addComponent<QuorvelAnalytics>();
    EXPECT_TRUE(second.destroyRequested()) << "a second one removes itself";
    EXPECT_EQ(QuorvelAnalytics::Instance(), &first);
    engine::GameObject::destroy(first.gameObject());
    // Destruction is a request that a frame carries out. Without this frame the instance could
    // still be the old one.
    settleFrames(1);
    EXPECT_EQ(QuorvelAnalytics::Instance(), nullptr);
}

TEST_F(AnalyticsTest, WithoutTheAnalyticsObjectTheGameEventsSendNothing) {
    startCore();
    // Get() gives a usable object even while Instance() is null, so game code can send without
    // checking first.
    QuorvelAnalytics::Get().OnGameOver("1", "ze01", 12.0f, 40, 2, "segments/z1/fast_a", "Fast", 1, 0, 0);
    QuorvelAnalytics::Get().TutorialDeath();
    EXPECT_TRUE(sent().empty());
    QuorvelAnalytics& analytics = makeAnalytics();
    // From here on Get() and Instance() lead to the same component, so a reference taken from
    // Get() before this point should not be kept.
    EXPECT_EQ(&QuorvelAnalytics::Get(), &analytics);
    QuorvelAnalytics::Get().TutorialDeath();
    // One event and not three: what was sent without the object is dropped, not held back for
    // later.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].event, "tutorial_complete");
}
