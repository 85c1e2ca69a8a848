// Runs through the game core: starts and ends with their misuse errors, orb banking, the special-section
// count, the arcade and challenge results, and the end-of-run offer chain with its counters and the
// rewarded-ad routing of the bonus video.

#include "core/GCore.h"
#include "core/GameEndedResult.h"
#include "core/ZoneRewardTables.h"
#include "services/bridge/Ads.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/NComm.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using core::GameEndedResult;
using core::GameEndType;
using core::GCore;
using core::ZoneRewardTables;
using services::Ads;
using services::NComm;
using testing_support::CoreFixture;

namespace {

// The local backend with rewarded ads: available, and a load is answered loaded while `adsToLoad` allows;
// the test closes a shown ad itself.
class AdsBackend : public testing_support::RecordingLocalBackend {
public:
    // Ads messages do not reach the base class, so this branch adds its own entry to `sent`; other
    // components take the base route. Answers go out before send() returns, so a reply can arrive
    // inside the caller's own call.
    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override {
        if (component != NComm::COMP_ADS) {
            RecordingLocalBackend::send(component, command, reqId, arg1, arg2, data);
            return;
        }
        sent.push_back({component, command, reqId, arg1, arg2, std::nullopt});
        if (command == Ads::ADS_REWARD_AVAILABLE) {
            onNativeMessage(NComm::COMP_ADS, Ads::R_ADS_REWARD_AVAILABLE, reqId, services::BaseComp::OK, 0,
                            nullptr);
        } else if (command == Ads::ADS_LOAD_REWARD && adsToLoad > 0) {
            // Lowered before the answer, because handling the answer may ask for another ad and
            // come back into send() while this call is still running. At zero a load gets no
            // answer at all.
            --adsToLoad;
            onNativeMessage(NComm::COMP_ADS, Ads::R_ADS_REWARD_LOADED, 0, services::BaseComp::OK, 0, nullptr);
        }
    }
    // The shown ad becomes visible, then closes (watched to the end or not).
    void closeAd(bool completed) {
        // One message code serves both events: status OK reports the ad as visible, status ERROR
        // as closed, and with the latter the next argument is 1 for watched to the end and 0 for
        // broken off.
        onNativeMessage(NComm::COMP_ADS, Ads::R_ADS_REWARD_SHOWN, 0, services::BaseComp::OK, 0, nullptr);
        onNativeMessage(NComm::COMP_ADS, Ads::R_ADS_REWARD_SHOWN, 0, services::BaseComp::ERROR,
                        completed ? 1 : 0, nullptr);
    }
    int adsToLoad = 0;
};

class RunBracketingTest : public CoreFixture {
protected:
    // Starts a core over the ads backend, which has to be installed before initCore() so that
    // start-up already talks to it. NComm takes over ownership; `ads` and `bridge` are plain
    // pointers to the same object and are valid only as long as it lives.
    GCore& startCoreWithAds(int adsToLoad) {
        auto made = std::make_unique<AdsBackend>();
        ads = made.get();
        ads->adsToLoad = adsToLoad;
        NComm::setInstance(std::move(made));
        bridge = ads;
        GCore& game = GCore::get();
        bool done = false;
        game.initCore([&] { done = true; });
        EXPECT_TRUE(settle([&] { return done; })) << "start-up did not finish";
        return game;
    }

    // One whole campaign run; the offer it ended with (none when it is still waiting).
    std::optional<GameEndedResult> campaignRun(GCore& game, std::int32_t orbs, bool arcadeUnlocked = false,
                                               std::optional<std::string> newChallenge = std::nullopt) {
        game.onGameStarted();
        std::optional<GameEndedResult> offer;
        game.onGameEnded(
            orbs, [&](const GameEndedResult& r) { offer = r; }, 60.0F, 1, 10, arcadeUnlocked, newChallenge);
        // The offer can come after onGameEnded() has returned, hence the bounded wait. Its result
        // is ignored, since a missing offer shows as the empty optional.
        settle([&] { return offer.has_value(); }, 10);
        return offer;
    }

    static std::int32_t storedInt(const char* key) { return progress().get(key, std::int32_t{0}); }

    AdsBackend* ads = nullptr;
};

// Catches std::logic_error and its subclasses; another exception type passes through and fails the
// test. The fallback text equals none of the expected messages, so a call that wrongly succeeds
// fails the comparison too.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

TEST_F(RunBracketingTest, StartingTwiceOrEndingUnstartedFailsAndChangesNothing) {
    GCore& game = startCore();
    handOverRecords(game);
    const auto noOffer = [](const GameEndedResult&) {};
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case ends[] = {
        {"campaign end", [&] { game.onGameEnded(10, noOffer, 1.0F, 1, 1, false, std::nullopt); }},
        {"mini-game end", [&] { game.onGameEnded(10, 1.0F, 1, 1); }},
        {"arcade end", [&] { game.onGameEndedArcade(10, nullptr); }},
        {"challenge end", [&] { game.onGameEndedChallenge(true, 2, nullptr); }},
    };
    for (const Case& c : ends) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(messageOf(c.call), "Game has not been started! WTF?");
        EXPECT_EQ(game.getLives(), 5);
        EXPECT_EQ(game.getOrbs(), 0);
    }
    const Case starts[] = {
        {"campaign", [&] { game.onGameStarted(); }},
        {"arcade", [&] { game.onGameStartedArcade(); }},
        {"challenge", [&] { game.onGameStartedChallenge("ch01"); }},
    };
    // Tries nine pairs, including a second start of the same kind.
    for (const Case& running : starts) {
        running.call();
        // Read after the run has begun, so that a life the run itself costs is not mistaken for
        // one taken by the refused start.
        const std::int32_t lives = game.getLives();
        for (const Case& again : starts) {
            SCOPED_TRACE(std::string(running.what) + " run, then a " + again.what + " start");
            EXPECT_EQ(messageOf(again.call), "Game has already started! WTF?");
            EXPECT_EQ(game.getLives(), lives) << "no life taken";
        }
        // The mini-game end closes a run of any of the three kinds. Without it the next
        // running.call(), which stands outside messageOf(), would throw and end the test.
        game.onGameEnded(0, 1.0F, 0, 0);
    }
}

TEST_F(RunBracketingTest, CampaignOrbsAreBankedAtPausesAndTheEndOnlyOnce) {
    GCore& game = startCore();
    handOverRecords(game);
    game.onGameStarted();
    // What gets banked is the rise over the count last reported: 30 adds 30, the second 30 adds 0,
    // 25 adds 0, 45 adds 20 to make 50, and the 70 at the zone change adds 25 to make 75.
    game.onGamePaused(30);
    EXPECT_EQ(game.getOrbs(), 30);
    game.onGamePaused(30);
    game.onGamePaused(25);  // a lower count banks nothing and becomes the new mark
    EXPECT_EQ(game.getOrbs(), 30);
    game.onGamePaused(45);
    EXPECT_EQ(game.getOrbs(), 50);
    game.setCurrentZone(1, 70);
    EXPECT_EQ(game.getOrbs(), 75) << "the zone change banks too";
    game.onGameEnded(
        60, [](const GameEndedResult&) {}, 30.0F, 1, 5, false, std::nullopt);
    EXPECT_EQ(game.getOrbs(), 75) << "fewer than banked adds nothing";
    restartCore();
    EXPECT_EQ(GCore::get().getOrbs(), 75) << "committed";

    // The core is fetched anew after the restart, and `game` is not touched again, since it refers
    // to the one from before.
    GCore& again = GCore::get();
    handOverRecords(again);
    again.onGameStartedArcade();
    again.onGamePaused(500);
    again.onGameEndedArcade(500, nullptr);
    again.onGameStartedChallenge("ch01");
    again.onGamePaused(500);
    again.onGameEndedChallenge(false, 0, nullptr);
    EXPECT_EQ(again.getOrbs(), 75) << "arcade and challenge runs bank no orbs";
    again.onGameStarted();
    // A new run begins with its mark at zero, so the whole 100 is added to the 75. A mark left
    // over from the 500 reported above would bank nothing.
    again.onGameEnded(100, 10.0F, 1, 2);
    EXPECT_EQ(again.getOrbs(), 175) << "the mini-game end banks the rest";
}

TEST_F(RunBracketingTest, TheSpecialCountRisesInTheLastZoneAndWaitsAtTwoForTheMiniGame) {
    GCore& game = startCore();
    handOverRecords(game);
    struct Step {
        std::int32_t zone;
        bool enterMiniGame;
        std::int64_t count;
        bool mustEnter;
        bool entered;
    };
    // A run ended in zone 4 leaves the count at 0. In zone 5 each run adds one up to 2, where the
    // count holds while mustEnterSpecial() is true. Entering lifts it to 3 and ends that demand,
    // and the next run makes it 4, so the hold applies only until the first entry.
    const Step steps[] = {
        {4, false, 0, false, false}, {5, false, 1, false, false}, {5, false, 2, true, false},
        {5, false, 2, true, false},  {5, true, 3, false, true},   {5, false, 4, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "zone " << s.zone << ", count " << s.count);
        // Writing the stored zone directly puts the run in the wanted zone without playing up to
        // it.
        progress().set("z", s.zone);
        if (s.enterMiniGame) {
            game.enteredSpecial();
        } else {
            campaignRun(game, 10);
        }
        EXPECT_EQ(game.getSpecialCount(), s.count);
        EXPECT_EQ(game.mustEnterSpecial(), s.mustEnter);
        EXPECT_EQ(game.hasEnteredSpecial(), s.entered);
    }
    restartCore();
    EXPECT_EQ(GCore::get().getSpecialCount(), 4) << "every change committed";
}

TEST_F(RunBracketingTest, ArcadeAndChallengeRunsCostALifeAndBookTheirResults) {
    GCore& game = startCore();
    handOverRecords(game);
    int arcadeResults = 0;
    game.onGameStartedArcade();
    EXPECT_EQ(game.getLives(), 4);
    EXPECT_TRUE(game.isArcadeRun());
    // The callback is counted in both arcade runs, because the result has to arrive whether or not
    // the score is a new best.
    game.onGameEndedArcade(1200, [&](const core::ArcadeEndedResult&) { ++arcadeResults; });
    EXPECT_EQ(game.getArcadeScore(), 1200);
    EXPECT_FALSE(game.isGameStarted());
    game.onGameStartedArcade();
    game.onGameEndedArcade(900, [&](const core::ArcadeEndedResult&) { ++arcadeResults; });
    EXPECT_EQ(game.getArcadeScore(), 1200) << "a lower score is no new best";
    EXPECT_EQ(arcadeResults, 2);
    EXPECT_EQ(game.getLives(), 3);

    struct Case {
        const char* challenge;
        bool completed;
        std::int32_t livesReward;
        std::int32_t livesAfter;  // from 3: the run takes one, a completion gives it back with the reward
        std::int64_t stored;      // "cgs" entry: -1 no timer, 0 a timer not started yet, absent: none
    };
    // The run leaves 2 of the 3 lives. "ch01" gets one back plus 2, which makes 5; "ch02" gets one
    // back plus 0, which makes 3; the failed "ch03" stays at 2 in spite of its reward of 2.
    const Case cases[] = {
        {"ch01", true, 2, 5, -1},
        {"ch02", true, 0, 3, 0},
        {"ch03", false, 2, 3, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.challenge);
        // Each row needs the same start, and the row before may have ended elsewhere, on 5 after
        // "ch01" for example.
        game.setLives(3, true);
        int results = 0;
        game.onGameStartedChallenge(c.challenge);
        EXPECT_TRUE(game.isChallengeRun());
        EXPECT_EQ(game.getLives(), 2);
        game.onGameEndedChallenge(c.completed, c.livesReward,
                                  [&](const core::ChallengeEndedResult&) { ++results; });
        EXPECT_EQ(results, 1);
        EXPECT_EQ(game.getLives(), c.completed ? c.livesAfter : 2);
        // The empty map as default keeps asMap() usable when nothing has been stored under "cgs"
        // yet.
        const engine::Value cgs = progress().get("cgs", engine::Value(engine::Map()));
        const engine::Value* entry = cgs.asMap().find(c.challenge);
        // The 99 is this table's own marker for an absent entry: a challenge that was not
        // completed must leave nothing in "cgs".
        if (c.stored == 99) {
            EXPECT_EQ(entry, nullptr);
        } else {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->toLong(), c.stored);
        }
    }
    restartCore();
    EXPECT_EQ(GCore::get().getArcadeScore(), 1200);
    // The last row failed and ended on 2 lives, so 2 is what the new core has to read back.
    EXPECT_EQ(GCore::get().getLives(), 2);
}

TEST_F(RunBracketingTest, TheBonusIsTheZonesShareRoundedToEvenWithinItsCap) {
    struct Case {
        std::int32_t zone;
        std::int32_t orbs;
        std::int32_t bonus;
    };
    // The rows fit shares of 0.75, 1.5, 2, 2.5 and 4.5 for zones 1 to 5. Halves go to the even
    // neighbour: in zone 2, 25 orbs make 37.5 and give 38, while 27 make 40.5 and give 40. In zone
    // 1, 20 orbs would make 15 but are raised to 20. The cap cuts 3000 orbs in zone 5 from 13500
    // to 10000.
    const Case cases[] = {
        {3, 120, 240}, {1, 200, 150}, {2, 25, 38},      {2, 27, 40},     {1, 20, 20},
        {4, 33, 82},   {5, 50, 225},  {5, 3000, 10000}, {4, 9999, 4000}, {2, 333, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << ", " << c.orbs << " orbs");
        EXPECT_EQ(ZoneRewardTables::checkMaxRewardPerZone(c.zone,
                                                          ZoneRewardTables::getRewardByZone(c.zone, c.orbs)),
                  c.bonus);
    }
    // Indexed by zone. Zone 6 lies past the last zone and gets the same 50 as zone 0, so this
    // lookup has a default where getRewardByZone() throws.
    const std::int32_t logins[] = {50, 75, 250, 750, 2000, 5000, 50};
    for (std::int32_t zone = 0; zone <= 6; ++zone) {
        EXPECT_EQ(ZoneRewardTables::getFBLoginReward(zone), logins[zone]) << "zone " << zone;
    }
    EXPECT_EQ(messageOf([] { ZoneRewardTables::getRewardByZone(0, 10); }), "Unknow zone: 0");
    EXPECT_EQ(messageOf([] { ZoneRewardTables::getRewardByZone(6, 10); }), "Unknow zone: 6");
    EXPECT_EQ(messageOf([] { ZoneRewardTables::checkMaxRewardPerZone(0, 10); }),
              "Zone 1 does not have reward videos");
    EXPECT_EQ(ZoneRewardTables::checkMaxRewardPerZone(6, 123456), 123456) << "no cap above the last zone";
}

TEST_F(RunBracketingTest, ResultsStartOnlyThroughTheirOwnOperation) {
    int started = 0;
    const GameEndedResult none;
    const GameEndedResult arcade(GameEndType::ARCADE, [&](const GameEndedResult::Completion& done) {
        ++started;
        done(true);
    });
    const GameEndedResult video(30, [&](const GameEndedResult::RewardCompletion& done) {
        ++started;
        done(false, nullptr);
    });
    const GameEndedResult emptyVideo(30, nullptr);
    // A result without an action throws instead of silently dropping the completion it was given.
    EXPECT_EQ(messageOf([&] { none.start([](bool) {}); }), "Start action not implemented for type: NONE");
    EXPECT_EQ(messageOf([&] { emptyVideo.startReward([](bool, const core::Ship*) {}); }),
              "Start action not implemented for type: REWARD_VIDEO");
    // A reward video completes with a flag and a ship, the other offers with a flag alone, hence
    // the two start methods. The wrong one throws before the action runs, which `started` still at
    // 0 confirms.
    EXPECT_EQ(messageOf([&] { video.start([](bool) {}); }), "For reward videos use startReward() method");
    EXPECT_EQ(messageOf([&] { arcade.startReward([](bool, const core::Ship*) {}); }),
              "For non-reward videos use start() method");
    EXPECT_EQ(started, 0);
    // The flag begins as the opposite of the first answer, and the second answer flips it back, so
    // a completion that was not called would show in either check.
    bool outcome = false;
    arcade.start([&](bool ok) { outcome = ok; });
    EXPECT_TRUE(outcome);
    video.startReward([&](bool ok, const core::Ship*) { outcome = ok; });
    EXPECT_FALSE(outcome);
    EXPECT_EQ(started, 2);
    const GameEndedResult ship("ze02", nullptr);
    EXPECT_EQ(ship.endType, GameEndType::NEW_SHIP);
    EXPECT_EQ(ship.shipId, "ze02");
    EXPECT_EQ(GameEndedResult(GameEndType::FB_LOGIN, nullptr, 75).additionalOrbs, 75);
    EXPECT_EQ(GameEndedResult(GameEndType::CHALLENGE, "ch02", nullptr).challengeId, "ch02");
}

TEST_F(RunBracketingTest, TheOfferChainTakesTheFirstMatchOnTheDesktop) {
    GCore& game = startCore();
    handOverRecords(game);
    // In zone 0 the rating offer expected at the tenth run would not come, as the next test shows.
    progress().set("z", 1);
    struct Step {
        std::function<void()> before;
        bool arcadeUnlocked;
        std::optional<std::string> newChallenge;
        GameEndType offer;
        std::string shipId;
    };
    const auto nothing = [] {};
    // The rows build on one another and cannot be reordered. Run 1 records the challenge as
    // unlocked, so run 3 offers nothing for the same id. The 500 orbs before run 4 reach "ze02",
    // which comes back until it is marked as seen. Before run 7 the ships are marked again, or
    // those reached with the 3000 orbs would be offered in the runs that follow.
    const Step steps[] = {
        {nothing, false, "ch01", GameEndType::CHALLENGE, ""},
        {nothing, true, std::nullopt, GameEndType::NONE, ""},  // below 3000 orbs the arcade counts as seen
        {nothing, false, "ch01", GameEndType::NONE, ""},       // unlocked before
        {[&] { game.addOrbs(500, true); }, false, std::nullopt, GameEndType::NEW_SHIP, "ze02"},
        {nothing, false, std::nullopt, GameEndType::NEW_SHIP, "ze02"},  // until the hangar shows it
        {[&] { game.getShipsManager().markShipsSeen(); }, false, std::nullopt, GameEndType::NONE, ""},
        {[&] {
             game.addOrbs(3000, true);
             game.getShipsManager().markShipsSeen();
         },
         true, std::nullopt, GameEndType::ARCADE, ""},
        {nothing, false, std::nullopt, GameEndType::NONE, ""},
        {nothing, false, std::nullopt, GameEndType::NONE, ""},
        {nothing, false, std::nullopt, GameEndType::RATE_GAME, ""},  // the tenth run of the process
        {nothing, false, std::nullopt, GameEndType::NONE, ""},
    };
    int run = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "run " << ++run);
        s.before();
        const std::optional<GameEndedResult> offer = campaignRun(game, 10, s.arcadeUnlocked, s.newChallenge);
        ASSERT_TRUE(offer) << "an offer arrives";
        EXPECT_EQ(offer->endType, s.offer) << core::toString(offer->endType);
        EXPECT_EQ(offer->shipId, s.shipId);
        EXPECT_EQ(offer->additionalOrbs, 0);
        if (s.offer == GameEndType::CHALLENGE) {
            EXPECT_EQ(offer->challengeId, "ch01");
            EXPECT_TRUE(game.hasNewChallenge()) << "recorded as unlocked, not yet seen";
        }
        if (s.offer != GameEndType::NONE && s.offer != GameEndType::RATE_GAME) {
            bool outcome = false;
            offer->start([&](bool ok) { outcome = ok; });
            EXPECT_TRUE(outcome) << "completes at once";
        }
        if (s.offer == GameEndType::RATE_GAME) {
            bool outcome = false;
            offer->start([&](bool ok) { outcome = ok; });
            EXPECT_FALSE(outcome) << "the rating completes after a wait";
            // The wait also keeps `outcome` in scope until the delayed completion has written to
            // it.
            EXPECT_TRUE(settle([&] { return outcome; }));
        }
    }
    // Of the eleven runs, the challenge in run 1 and the arcade in run 7 are taken before the
    // chain reaches the bonus video and do not count. The ship and rating offers come after it and
    // do, so 11 - 2 = 9.
    EXPECT_EQ(game.getGamesWithoutRewardAds(), 9) << "every run past the bonus video in a zone above 0";
}

TEST_F(RunBracketingTest, InTheFirstZoneNoRunIsCountedTowardTheBonusOrTheRating) {
    GCore& game = startCore();
    handOverRecords(game);
    // Twelve runs go past the tenth, where the rating offer comes in a higher zone, so runs
    // counted by mistake would show.
    for (int run = 1; run <= 12; ++run) {
        const std::optional<GameEndedResult> offer = campaignRun(game, 40);
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->endType, GameEndType::NONE) << "run " << run;
    }
    EXPECT_EQ(game.getGamesWithoutRewardAds(), 0);
}

TEST_F(RunBracketingTest, TheBonusVideoNeedsEnoughOrbsALoadedAdAndAStartAboveTheFirstZone) {
    // With 100 ads to load, a run without a video below is not down to a missing ad.
    GCore& game = startCoreWithAds(100);
    handOverRecords(game);
    ASSERT_TRUE(game.areRewardAdsAvailable());
    progress().set("z", 2);
    struct Case {
        std::int32_t orbs;
        bool video;
        std::int32_t bonus;
        std::int32_t runsWithoutVideoAfter;
    };
    // The first four runs raise the count to 4, and the fifth gets the video: 25 orbs at 1.5 make
    // 37.5, rounded to 38, and the count returns to 0. The larger 50 and 400 get a video without
    // that wait, while 27 does not. For 400 the bonus would be 600 and is cut to 500.
    const Case cases[] = {
        {19, false, 0, 1}, {25, false, 0, 2}, {25, false, 0, 3}, {25, false, 0, 4},
        {25, true, 38, 0}, {50, true, 75, 0}, {27, false, 0, 1}, {400, true, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orbs << " orbs");
        const std::optional<GameEndedResult> offer = campaignRun(game, c.orbs);
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->endType, c.video ? GameEndType::REWARD_VIDEO : GameEndType::NONE);
        EXPECT_EQ(offer->additionalOrbs, c.bonus);
        EXPECT_EQ(game.getGamesWithoutRewardAds(), c.runsWithoutVideoAfter);
    }
    progress().set("z", 0);
    // The runs above banked 596 orbs, enough to reach a ship. Marking it as seen keeps a ship
    // offer from taking the place of the NONE expected here.
    game.getShipsManager().markShipsSeen();
    game.onGameStarted();
    std::optional<GameEndedResult> offer;
    game.onGameEnded(
        200, [&](const GameEndedResult& r) { offer = r; }, 60.0F, 1, 10, false, std::nullopt);
    // There is no settle() before this check, so the offer has to arrive before onGameEnded()
    // returns.
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->endType, GameEndType::NONE) << "a run started in the first zone has no bonus video";
}

TEST_F(RunBracketingTest, AWatchedBonusVideoPaysOnceAndAnUnwatchedOneNothing) {
    // A single ad is enough for one showing and leaves none for the second start further down.
    GCore& game = startCoreWithAds(1);
    handOverRecords(game);
    progress().set("z", 3);
    std::optional<GameEndedResult> offer = campaignRun(game, 120);
    ASSERT_TRUE(offer);
    ASSERT_EQ(offer->endType, GameEndType::REWARD_VIDEO);
    EXPECT_EQ(offer->additionalOrbs, 240);
    EXPECT_EQ(game.getOrbs(), 120);

    // A list and not a flag, so that a completion called twice would show as an extra entry.
    std::vector<bool> outcomes;
    const core::Ship* unseen = nullptr;
    offer->startReward([&](bool completed, const core::Ship* ship) {
        outcomes.push_back(completed);
        unseen = ship;
    });
    EXPECT_EQ(ads->sent.back().command, Ads::ADS_SHOW_REWARD);
    EXPECT_TRUE(outcomes.empty()) << "waits for the ad";
    ads->closeAd(true);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    // The 120 banked by the run plus the bonus of 240, paid when the ad closes and not when it is
    // shown.
    EXPECT_EQ(game.getOrbs(), 360);
    EXPECT_EQ(unseen, nullptr) << "no ship reached yet";

    // The ad is gone: starting the video again completes with false at once, paying nothing.
    offer->startReward([&](bool completed, const core::Ship*) { outcomes.push_back(completed); });
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_EQ(game.getOrbs(), 360);
    restartCore();
    EXPECT_EQ(GCore::get().getOrbs(), 360) << "the bonus was committed";
}

TEST_F(RunBracketingTest, ASkippedBonusVideoPaysNothingAndTheNextAdGoesToItsOwnCompletion) {
    GCore& game = startCoreWithAds(3);
    handOverRecords(game);
    progress().set("z", 1);
    std::optional<GameEndedResult> offer = campaignRun(game, 200);
    ASSERT_TRUE(offer);
    ASSERT_EQ(offer->endType, GameEndType::REWARD_VIDEO);
    EXPECT_EQ(offer->additionalOrbs, 150);
    // Starts as true so that only a completion that really passes false can change it.
    bool outcome = true;
    offer->startReward([&](bool completed, const core::Ship*) { outcome = completed; });
    ads->closeAd(false);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(game.getOrbs(), 200);

    // A bonus video whose closing never came is forgotten at the next start; the lives ad gets its outcome.
    offer = campaignRun(game, 200);
    ASSERT_EQ(offer->endType, GameEndType::REWARD_VIDEO);
    offer->startReward([&](bool completed, const core::Ship*) { outcome = completed; });
    // Starting a run drops the bonus completion still pending; otherwise the closing reported
    // below could be credited to it.
    game.onGameStarted();
    game.onGameEnded(0, 1.0F, 0, 0);
    std::vector<bool> livesAds;
    game.watchAdForLives([&](bool completed) { livesAds.push_back(completed); });
    ads->closeAd(true);
    EXPECT_EQ(livesAds, std::vector<bool>{true});
    EXPECT_EQ(game.getLives(), 15);
    // Each of the two runs banked 200; paying the stale bonus of 150 as well would make 550.
    EXPECT_EQ(game.getOrbs(), 400) << "the stale bonus was not paid";
}

TEST_F(RunBracketingTest, NothingWaitsForAnAdOnTheDesktop) {
    GCore& game = startCore();
    handOverRecords(game);
    EXPECT_FALSE(game.areRewardAdsAvailable());
    std::vector<bool> outcomes;
    // Without ads the completion gets its false before the call returns, so a caller is not left
    // waiting, and no lives are added.
    game.watchAdForLives([&](bool completed) { outcomes.push_back(completed); });
    EXPECT_EQ(outcomes, std::vector<bool>{false}) << "answered at once";
    EXPECT_EQ(game.getLives(), 5);
    progress().set("z", 3);
    const std::optional<GameEndedResult> offer = campaignRun(game, 500);
    ASSERT_TRUE(offer);
    // The chain passes over the video and goes on to the ship that the 500 orbs have reached.
    EXPECT_EQ(offer->endType, GameEndType::NEW_SHIP) << "no bonus video without ads";
    // Not even a load request goes out, so nothing is left pending on an answer.
    EXPECT_EQ(bridge->count(NComm::COMP_ADS, Ads::ADS_LOAD_REWARD), 0);
}
