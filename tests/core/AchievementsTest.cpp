// Achievements: the identifier tables of the build settings, inactive until the service delivered the
// player's achievements, the run-end milestones and their stored counters, the one-off reports, and an
// achievement earned once that is never reported again, also after a restart.

#include "core/AchievementsManager.h"
#include "core/GCore.h"
#include "services/Settings.h"
#include "services/bridge/Misc.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/GameServiceBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

using core::AchievementSlot;
using core::AchievementsManager;
using core::BaseIds;
using core::GCore;
using testing_support::CoreFixture;
using testing_support::GameServiceBackend;
using Reports = std::vector<std::pair<std::string, std::int32_t>>;

namespace {

// Runs the core against a game service backend whose received reports can be read back. The earned
// progress lives in the fixture and not in the backend, so it outlasts a restart of the core.
class AchievementsTest : public CoreFixture {
protected:
    AchievementsTest() {
        // Must be set before startCore, hence in the constructor. The caller owns the backend and
        // service_ merely watches the newest one. Each backend made here works on the same service
        // map, while its list of reports starts out empty.
        makeBackend = [this] {
            auto made = std::make_unique<GameServiceBackend>(service);
            service_ = made.get();
            return made;
        };
    }
    // Started, signed in to the game service (the local service refuses the first interactive sign-in),
    // the achievements delivered.
    GCore& startSignedIn() {
        // The order matters: the core has to run before the records are handed over, and the
        // sign-in comes last so that the delivered achievements meet a complete game.
        GCore& game = startCore();
        handOverRecords(game);
        signIn(game);
        return game;
    }
    // Repeats the login because the first one is refused, and gives up after three. Then it waits
    // until the manager is active, since being logged in does not yet mean that the achievements
    // arrived. A failed ASSERT leaves just this helper, so the calling test goes on.
    void signIn(GCore& game) {
        for (int attempt = 0; attempt < 3 && !game.isLoggedInGameServices(); ++attempt) {
            game.gamesServicesLogin();
            settle([&] { return game.isLoggedInGameServices(); }, 5);
        }
        ASSERT_TRUE(game.isLoggedInGameServices());
        ASSERT_TRUE(settle([&] { return game.getAchievementsManager().isActive(); }));
    }
    // One campaign run with its figures.
    static void run(GCore& game, std::int32_t orbs, float seconds = 30.0F, std::int32_t multiplier = 0,
                    std::int32_t segments = 0) {
        // Start and end belong together: the figures are counted when the run ends. The default
        // arguments give a run with no multiplier and no segments, so a test names just the figure
        // it is about.
        game.onGameStarted();
        game.onGameEnded(orbs, seconds, multiplier, segments);
    }
    // Looks the identifier up in the Android table, which is also the one the game picks on the
    // desktop. With another table the reports would carry other identifiers and reportsOf would
    // find nothing.
    static std::string id(AchievementSlot slot) {
        return BaseIds::fromSettings(services::Settings::build(), BaseIds::ANDROID).get(slot);
    }
    [[nodiscard]] Reports reports() const { return service_->reports(); }
    // Keeps the order of arrival, so back() is the latest report of that achievement. After a
    // restart the list holds just what the new backend received.
    [[nodiscard]] Reports reportsOf(AchievementSlot slot) const {
        Reports found;
        for (const auto& r : reports()) {
            if (r.first == id(slot)) {
                found.push_back(r);
            }
        }
        return found;
    }

    // Progress by achievement identifier as the service remembers it. It is declared here so that
    // a later backend can deliver what an earlier one was told.
    std::map<std::string, std::int32_t> service;
    GameServiceBackend* service_ = nullptr;
};

}  // namespace

TEST_F(AchievementsTest, EveryTableNamesAllTwentyTwoForItsService) {
    const services::Settings& settings = services::Settings::build();
    const BaseIds android = BaseIds::fromSettings(settings, BaseIds::ANDROID);
    const BaseIds apple = BaseIds::fromSettings(settings, BaseIds::IOS);
    const BaseIds facebook = BaseIds::fromSettings(settings, BaseIds::FACEBOOK);
    for (std::size_t slot = 0; slot < BaseIds::COUNT; ++slot) {
        const auto s = static_cast<AchievementSlot>(slot);
        SCOPED_TRACE(BaseIds::slotName(s));
        EXPECT_EQ(android.get(s).size(), 18u);
        EXPECT_TRUE(apple.get(s).starts_with("grp."));
        const std::string& fb = facebook.get(s);
        // Relies on the order of the enumeration: the milestones come first and end with
        // youAreSneaky. A milestone added after it would be expected to have an empty Facebook
        // identifier.
        if (s <= AchievementSlot::youAreSneaky) {
            EXPECT_TRUE(fb.size() == 15 || fb.size() == 16) << fb;
            // The parameter is unsigned char because std::isdigit is undefined for negative
            // values, which a plain char may hold.
            EXPECT_TRUE(std::all_of(fb.begin(), fb.end(), [](unsigned char c) { return std::isdigit(c); }));
        } else {
            EXPECT_EQ(fb, "") << "Facebook knows only the milestones";
        }
    }
    // A table that lacks its identifiers must fail when it is read, not later as a report under an
    // empty identifier.
    EXPECT_THROW(BaseIds::fromSettings(services::Settings(R"({"achievements": {"android": {}}})"), "android"),
                 services::SettingsError);
}

TEST_F(AchievementsTest, ProgressIsAPercentRoundedToEvenAndFullFromTheTotalOn) {
    struct Case {
        std::int32_t current;
        std::int32_t total;
        std::int32_t progress;
    };
    // Ties go to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, 5 of
    // 1000 is 0.5 and gives 0. Rounding can also show 100 before the total is reached, as 999 of
    // 1000 does, and 9 of 4 is held at 100.
    const Case cases[] = {{1, 4, 25},   {2, 4, 50},       {3, 4, 75},        {4, 4, 100},
                          {9, 4, 100},  {332, 666, 50},   {6390, 12780, 50}, {1, 666, 0},
                          {5, 1000, 0}, {999, 1000, 100}, {1, 8, 12},        {3, 8, 38}};
    for (const Case& c : cases) {
        EXPECT_EQ(AchievementsManager::getProgress(c.current, c.total), c.progress)
            << c.current << "/" << c.total;
    }
}

TEST_F(AchievementsTest, NothingIsCheckedOrStoredBeforeATableIsChosen) {
    GCore& game = startCore();
    handOverRecords(game);
    // A second manager on the same game. The game's own manager gets its table during the start,
    // so it can't show the state before that.
    AchievementsManager fresh(game);
    EXPECT_FALSE(fresh.isActive());
    // These figures would move the counters of an active manager: a run without orbs, 100 seconds,
    // multiplier 4 and 20 segments. The null checks below show that the keys were not even written
    // as zero.
    EXPECT_FALSE(fresh.onGameEnded(progress(), 0, 100, 4, 20));
    fresh.reportEye();
    fresh.artifactFound("bretzel");
    for (const char* key : {"dth", "pti", "sky"}) {
        EXPECT_TRUE(progress().get(key, engine::Value()).isNull()) << key;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(AchievementsTest, SignedOutTheCountersGrowAndNothingReachesTheService) {
    GCore& game = startCore();
    handOverRecords(game);
    ASSERT_FALSE(game.isLoggedInGameServices());
    EXPECT_TRUE(game.getAchievementsManager().isActive()) << "the sign-in answer chose the table";
    game.onGameStarted();
    game.onGameEnded(0, 100.0F, 4, 20);
    EXPECT_EQ(progress().get("dth", 0), 1);
    EXPECT_EQ(progress().get("pti", 0), 100);
    EXPECT_EQ(progress().get("sky", 0), 20);
    EXPECT_TRUE(reports().empty());
    signIn(game);
    game.onGameStarted();
    game.onGameEnded(0, 100.0F, 4, 20);
    // The second run has the same figures as the first, so the sign-in is the one thing that makes
    // the difference.
    EXPECT_FALSE(reports().empty()) << "signed in, the reports go out";
}

TEST_F(AchievementsTest, TheRunEndMilestonesReportTheirProgress) {
    GCore& game = startSignedIn();
    ASSERT_EQ(game.getAchievementsManager().getIds()->table(), "android") << "the desktop's table";
    struct Case {
        std::int32_t multiplier;
        std::optional<std::int32_t> reported;
    };
    // The milestone is full at multiplier 4, so each step is worth 25 percent. A multiplier of 0
    // makes no progress and sends no report at all, not a report of 0.
    const Case doses[] = {{0, std::nullopt}, {1, 25}, {2, 50}, {3, 75}};
    for (const Case& c : doses) {
        SCOPED_TRACE(testing::Message() << "multiplier " << c.multiplier);
        const std::size_t before = reportsOf(AchievementSlot::maximumDose).size();
        run(game, 5, 30.0F, c.multiplier);
        const Reports dose = reportsOf(AchievementSlot::maximumDose);
        if (c.reported) {
            ASSERT_EQ(dose.size(), before + 1);
            EXPECT_EQ(dose.back().second, *c.reported);
        } else {
            EXPECT_EQ(dose.size(), before);
        }
    }
    // Multiplier 6 is past the full 4 and reports 100. The run with 4 after it must add nothing,
    // which leaves four reports: 25, 50, 75 and 100.
    run(game, 5, 30.0F, 6);
    run(game, 5, 30.0F, 4);
    EXPECT_EQ(reportsOf(AchievementSlot::maximumDose).back().second, 100);
    EXPECT_EQ(reportsOf(AchievementSlot::maximumDose).size(), 4u) << "once earned, never again";

    // "dth" counts runs, "pti" whole seconds (ties to even), "sky" segments.
    progress().set("dth", 331);
    progress().set("pti", 6000);
    // The seeded counters make the sums exact. Run 332 of 666 rounds to 50 percent. 389.5 seconds
    // round to the even 390, and 6000 + 390 = 6390 is half of 12780.
    run(game, 5, 389.5F, 0, 7);
    EXPECT_EQ(progress().get("dth", 0), 332);
    EXPECT_EQ(progress().get("pti", 0), 6390);
    EXPECT_EQ(progress().get("sky", 0), 7);
    EXPECT_EQ(reportsOf(AchievementSlot::welcomeToHell).back().second, 50);
    EXPECT_EQ(reportsOf(AchievementSlot::aTrueFan).back().second, 50);
    EXPECT_EQ(reportsOf(AchievementSlot::youAreSneaky).back().second, 1) << "7 of 1000";
    // 6390 + 6390 = 12780 reaches the total exactly, which is enough to earn the achievement. The
    // run of 100 seconds after it must then leave the counter alone.
    run(game, 5, 6390.0F);
    EXPECT_EQ(reportsOf(AchievementSlot::aTrueFan).back().second, 100);
    run(game, 5, 100.0F);
    EXPECT_EQ(progress().get("pti", 0), 12780) << "the counter stops once its achievement is earned";
    restartCore();
    // 331 and the three runs since make 334. This counter still grows because its own total of 666
    // is far off.
    EXPECT_EQ(progress().get("dth", 0), 334) << "the counters were committed with the run";
}

TEST_F(AchievementsTest, ThreeRunsInARowWithoutOrbsMakeAPlayer) {
    GCore& game = startSignedIn();
    // The zeros before and after the 10 make four runs without orbs but no three in a row. The run
    // after the loop completes the second row of three.
    for (const std::int32_t orbs : {0, 0, 10, 0, 0}) {
        run(game, orbs);
    }
    EXPECT_TRUE(reportsOf(AchievementSlot::imPlayer).empty()) << "the run with orbs started the count again";
    run(game, 0);
    EXPECT_EQ(reportsOf(AchievementSlot::imPlayer), (Reports{{id(AchievementSlot::imPlayer), 100}}));
}

TEST_F(AchievementsTest, TheShipMilestoneFollowsTheOrbTotalTowardTheFirstShip) {
    GCore& game = startSignedIn();
    run(game, 125);
    EXPECT_EQ(reportsOf(AchievementSlot::shipUnlocked).back().second, 25) << "125 of ze02's 500";
    // 125 + 400 = 525 passes 500, so the report is held at 100. The 400 alone would be 80 percent,
    // which shows that the total counts and not the single run.
    run(game, 400);
    EXPECT_EQ(reportsOf(AchievementSlot::shipUnlocked).back().second, 100);
}

TEST_F(AchievementsTest, OneOffReportsNeedTheirOccasion) {
    GCore& game = startSignedIn();
    game.report15SegmentsNoScratch();
    EXPECT_TRUE(reportsOf(AchievementSlot::likeAPro).empty()) << "not in the first zone";
    progress().set("z", 1);
    game.report15SegmentsNoScratch();
    EXPECT_EQ(reportsOf(AchievementSlot::likeAPro).size(), 1u);

    game.enteredSpecial();
    EXPECT_EQ(reportsOf(AchievementSlot::eye), (Reports{{id(AchievementSlot::eye), 100}}));

    // Counts the achievement reports among the messages sent over the bridge so far. The list
    // keeps growing, so the test compares the count before and after the artefacts instead of
    // expecting zero.
    const auto facebookReports = [this] {
        int n = 0;
        for (const services::NativeMessage& m : bridge->sent) {
            n += m.component == services::NComm::COMP_MISC && m.command == services::Misc::MISC_FB_COMMAND &&
                         m.arg1 == services::Misc::FB_REPORT_ACHIEVEMENT
                     ? 1
                     : 0;
        }
        return n;
    };
    const int facebookBefore = facebookReports();
    struct Case {
        const char* artefact;
        std::optional<AchievementSlot> slot;
    };
    // The eye has no report on this path, since entering the special part reports it above. An
    // unknown name is ignored without an error.
    const Case cases[] = {{"bretzel", AchievementSlot::pretsel},
                          {"snow_flacke", AchievementSlot::snijinka},
                          {"buzluja", AchievementSlot::bgufo},
                          {"eye", std::nullopt},
                          {"unknown", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artefact);
        const std::size_t before = reports().size();
        game.getAchievementsManager().artifactFound(c.artefact);
        if (c.slot) {
            // Has to be fatal, because back() below needs a report to look at.
            ASSERT_EQ(reports().size(), before + 1);
            EXPECT_EQ(reports().back(), std::make_pair(id(*c.slot), 100));
        } else {
            EXPECT_EQ(reports().size(), before);
        }
    }
    // The artefacts' Facebook identifiers are empty: nothing goes to Facebook for them.
    EXPECT_EQ(facebookReports(), facebookBefore);
}

TEST_F(AchievementsTest, AnEarnedAchievementIsNeverReportedAgainAfterARestart) {
    GCore& game = startSignedIn();
    game.getAchievementsManager().artifactFound("telescope");
    game.getAchievementsManager().artifactFound("telescope");
    EXPECT_EQ(reportsOf(AchievementSlot::teleskop).size(), 1u);
    // The shared map now holds the achievement, which is what the next backend will deliver as
    // earned.
    EXPECT_EQ(service[id(AchievementSlot::teleskop)], 100);

    GCore& again = restartCore();
    handOverRecords(again);
    // Without this sign-in the manager would know nothing of the earned achievement, and the
    // silence checked below would prove nothing.
    signIn(again);
    again.getAchievementsManager().artifactFound("telescope");
    EXPECT_TRUE(reportsOf(AchievementSlot::teleskop).empty()) << "the service delivered it as earned";
    again.getAchievementsManager().artifactFound("satellite");
    // The counter-check: a new achievement still gets through, so the missing telescope report is
    // not caused by a dead connection.
    EXPECT_EQ(reportsOf(AchievementSlot::satelit).size(), 1u);
}
