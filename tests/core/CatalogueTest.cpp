// Ships, artefacts and challenges over the game's own records: unlocks by orb total, by rewarded ads and by
// friends; the artefact a run carries; challenge order and the one-hour power-up reward.

#include "core/ChallengeManager.h"
#include "core/GCore.h"
#include "core/ShipsManager.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

using core::GCore;
using core::Ship;
using core::ShipsManager;
using std::chrono::seconds;
using testing_support::CoreFixture;

namespace {

// Keeps the order of the list, so a comparison checks the order of the ships as well as their
// presence. The pointers must not be null.
std::vector<std::string> idsOf(const std::vector<Ship*>& ships) {
    std::vector<std::string> ids;
    for (const Ship* s : ships) {
        ids.push_back(s->shipId);
    }
    return ids;
}

// Works on the game's own records. The desktop game has neither rewarded ads nor friend requests,
// so the tests for these build a second catalogue next to the game's.
class CatalogueTest : public CoreFixture {
protected:
    // A catalogue as a platform with rewarded ads and friend requests builds it; ads are answered by the
    // test through pendingAd.
    std::unique_ptr<ShipsManager> catalogueWithAdsAndFriends(GCore& game) {
        // The catalogue uses the game's saved ship data, so an unlock made here shows in the
        // game's container too. It reads the orb total through the game at the time of asking, and
        // its callbacks write to this fixture. It must therefore not outlive either of them.
        return std::make_unique<ShipsManager>(
            game.getShipsDataContainer(), records().shipMetadata(), [&game] { return game.getOrbs(); }, true,
            true, true, "ze01", [this](Ship::Completion c) { pendingAd = std::move(c); },
            [this](const std::string& kind, std::function<void(const std::optional<std::string>&)> end) {
                // Records which kind was asked for and answers at once, without a value, so a
                // friend request needs no waiting in the tests.
                askedKinds.push_back(kind);
                end(std::nullopt);
            },
            services::NComm::Platform::Android, [this] { pendingAd = nullptr; });
    }
    // The completion of the ad now showing, empty when none is. Tests take it out with
    // std::exchange before calling it, so a completion can't be used twice and a new request is
    // easy to tell.
    Ship::Completion pendingAd;
    std::vector<std::string> askedKinds;
};

}  // namespace

TEST_F(CatalogueTest, TheRecordsMakeASoundProgression) {
    const core::ProgressRecords& r = records();
    EXPECT_EQ(r.ships.front().id, "ze01");
    EXPECT_EQ(r.ships.front().orbsRequired, 0);
    // Starts below zero so that the first ship, which needs 0 orbs, passes the strict comparison.
    // The strictness also rules out two ships at the same price.
    std::int32_t lastOrbs = -1;
    for (const core::SpacecraftData& ship : r.ships) {
        EXPECT_GT(ship.orbsRequired, lastOrbs)
            << ship.id << ": every ship also unlocks by orbs, in hangar order";
        lastOrbs = ship.orbsRequired;
    }
    // Starts at zero, unlike the ships: even the first challenge must cost something, so none is
    // open in a new game.
    std::int32_t lastChallenge = 0;
    for (const core::ChallengeData& c : r.challenges) {
        EXPECT_GT(c.requiredOrbs, lastChallenge) << c.id << ": challenges unlock in play order";
        lastChallenge = c.requiredOrbs;
    }
    EXPECT_EQ(r.artifacts.size(), 15u) << "eye and the fourteen of the achievements";
}

TEST_F(CatalogueTest, RecordsAreReadStrictly) {
    // The smallest set of records that is accepted, with one record of each type. The ship's tier
    // refers to the tier record by its name "t", so the two have to change together.
    const std::string tiers =
        R"({"type":"TierData","records":[{"name":"t","tier":"Tier01","speedMultiplier":1,"collectableRadiusMultiplier":1}]})";
    const std::string ships =
        R"({"type":"SpacecraftData","records":[{"id":"ze01","tier":"t","nameTerm":"n","descriptionTerm":"d","uiIcon":"i","playerTemplate":"p","uiPlayerTemplate":"u"}]})";
    const std::string arts =
        R"({"type":"ArtifactData","records":[{"id":"eye","orbsRequired":0,"nameTerm":"n","uiIcon":"i","bgImage":"b","collectTemplate":"c"}]})";
    const std::string challenge =
        R"({"id":"c","numericId":1,"displayNameCode":"n","requiredOrbs":5,"rewardCollectableType":"Shield","rewardCount":0,"challengeSuccessTitle":"a","challengeCompletedDescription":"b","challengeFailTitle":"c","rewardDescription":"d"})";
    const auto challenges = [](const std::string& record) {
        return R"({"type":"ChallengeData","records":[)" + record + "]}";
    };
    // Proves that the unbroken records are accepted. Without it a fault below could be refused for
    // some other reason.
    EXPECT_NO_THROW(core::ProgressRecords::parse(tiers, ships, arts, challenges(challenge)));
    const struct {
        const char* what;
        std::string from;
        std::string to;
        const char* message;
    } faults[] = {
        {"unknown field", R"("numericId":1)", R"("numericId":1,"colour":2)", "unknown field 'colour'"},
        {"wrong kind", R"("requiredOrbs":5)", R"("requiredOrbs":"5")", "'requiredOrbs' must be an integer"},
        {"power-up paying nothing", R"("rewardCount":0)", R"("rewardCount":-1)",
         "power-up reward needs rewardCount 0"},
        {"lives paying nothing", R"("Shield")", R"("ArcadeExtraLife")",
         "lives reward needs a rewardCount above 0"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        std::string broken = challenge;
        // Breaks a fresh copy in one place. The fragment must occur in the challenge text, for
        // find would otherwise return npos and replace would throw std::out_of_range.
        broken.replace(broken.find(f.from), f.from.size(), f.to);
        try {
            core::ProgressRecords::parse(tiers, ships, arts, challenges(broken));
            ADD_FAILURE() << "accepted";
        } catch (const core::RecordsError& e) {
            // The message has to lead to the place, by file and record index, as well as name the
            // fault.
            EXPECT_NE(std::string(e.what()).find("challenges.json: records[0]"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(CatalogueTest, OrbShipsUnlockAtTheirTotalAndNeverLockAgain) {
    GCore& game = startCore();
    handOverRecords(game);
    struct Case {
        std::int32_t orbs;
        std::vector<std::string> next;
    };
    // On the desktop there are no rewarded ads nor friend requests: every ship unlocks by orbs.
    const Case cases[] = {
        {0, {"ze01", "ze02", "ze03", "ka01", "ka02", "fb01", "no01", "ze04", "fb02", "ze05"}},
        {499, {"ze01", "ze02", "ze03", "ka01", "ka02", "fb01", "no01", "ze04", "fb02", "ze05"}},
        {500, {"ze02", "ze03", "ka01", "ka02", "fb01", "no01", "ze04", "fb02", "ze05"}},
        {2500, {"ka01", "ka02", "fb01", "no01", "ze04", "fb02", "ze05"}},
        {30000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orbs);
        // Adds the difference to the current total, so the cases give totals and must be in rising
        // order: 0, 499, 1, 2000 and 27500 orbs are added.
        game.addOrbs(c.orbs - game.getOrbs(), true);
        EXPECT_EQ(idsOf(game.getNextShips()), c.next);
        EXPECT_EQ(game.getShipById("ze02")->isAvailable(), c.orbs >= 500);
    }
    // Still ze02 although it is unlocked by now. The answer is the first ship that has a price,
    // not the next one to get.
    EXPECT_EQ(game.getFirstUnlockableShip()->shipId, "ze02");
    // Every ship is now available and unseen but the default: the dearest is presented as new.
    EXPECT_EQ(game.getUnseenShip()->shipId, "ze05");
    game.getShipsManager().markShipsSeen();
    EXPECT_EQ(game.getUnseenShip(), nullptr);
    // Marking the ships as seen created the entry for ze02. It holds no "a", because availability
    // by orbs is worked out from the total on each question.
    EXPECT_TRUE(game.getShipsDataContainer().getShipsData().contains("ze02"));
    EXPECT_FALSE(game.getShipsDataContainer().getShipData("ze02").contains("a"))
        << "orb unlocks are never saved";
}

TEST_F(CatalogueTest, AdsShipsUnlockOnTheirLastAdWithOneCommitEach) {
    GCore& game = startCore();
    auto catalogue = catalogueWithAdsAndFriends(game);
    Ship& ship = *catalogue->getShipById("ka01");
    EXPECT_EQ(ship.getUnlockType(), Ship::UnlockTypes::Ads);
    EXPECT_EQ(ship.getAdsLeft(), 3);
    std::vector<bool> results;
    // Three ads must count, but the second round shows one more because its first ad fails. This
    // gives four results, of which the second is false.
    for (int ad = 0; ad < 3; ++ad) {
        ship.showReward([&](bool completed) { results.push_back(completed); });
        ASSERT_TRUE(pendingAd);
        if (ad == 1) {
            std::exchange(pendingAd, nullptr)(false);  // a failed ad counts nothing
            EXPECT_EQ(ship.getAdsLeft(), 2);
            ship.showReward([&](bool completed) { results.push_back(completed); });
        }
        // Checked before each completion, so it also holds with a single ad left: the ship opens
        // on the completion and not on the request.
        EXPECT_FALSE(ship.isAvailable());
        std::exchange(pendingAd, nullptr)(true);
        flush();
    }
    EXPECT_EQ(results, (std::vector<bool>{true, false, true, true}));
    EXPECT_TRUE(ship.isAvailable());
    // The ship counts as seen as soon as its last ad is done, though markShipsSeen was not called.
    EXPECT_TRUE(game.getShipsDataContainer().isShipSeen("ka01", "ze01"));
    EXPECT_EQ(ship.getAdsLeft(), 0);
    // Asking for an ad is an error once the ship is unlocked, and also for a ship that unlocks by
    // orbs. Callers have to check first.
    EXPECT_THROW(ship.showReward(nullptr), std::logic_error);
    EXPECT_THROW(catalogue->getShipById("ze02")->showReward(nullptr), std::logic_error);
    // Counted ads that reached the requirement unlock even without the saved flag (a lowered count).
    game.getShipsDataContainer().setAdSeen("no01", 5);
    EXPECT_TRUE(catalogue->getShipById("no01")->isAvailable());
}

TEST_F(CatalogueTest, FriendsUnlockTheirShipOnceAndKindsHeldBeforeTheCatalogueAreKept) {
    GCore& game = startCore();
    game.onFBRequestTypesCompleted({"fb_3_500"});  // before the hand-over: held
    std::vector<std::string> told;
    // Set before the hand-over, because the kinds held since the line above are worked off during
    // it and the callback must be there to hear of fb01.
    game.setFBShipUnlockedCB([&](const Ship& ship) { told.push_back(ship.shipId); });
    handOverRecords(game);
    EXPECT_TRUE(game.getShipsDataContainer().isShipAvailable("fb01"));
    EXPECT_EQ(told, std::vector<std::string>{"fb01"});
    game.onFBRequestTypesCompleted({"fb_3_500", "fb_6_100", "unknown"});
    // The second call repeats a known kind and adds an unknown one. Neither reaches the callback,
    // so the player is told once for each ship.
    EXPECT_EQ(told, (std::vector<std::string>{"fb01", "fb02"})) << "fb01 was available already";
    flush();
    GCore& again = restartCore();
    // Unlike an unlock by orbs, this one is saved, for nothing else in the game could bring it
    // back after a restart.
    EXPECT_TRUE(again.getShipsDataContainer().isShipAvailable("fb02"));
    auto catalogue = catalogueWithAdsAndFriends(again);
    // The unlock type depends on what the catalogue was told the platform can do. The same ship
    // unlocks by orbs in the desktop game.
    EXPECT_EQ(catalogue->getShipById("fb02")->getUnlockType(), Ship::UnlockTypes::Facebook);
    catalogue->getShipById("fb02")->askFBFriends([](const std::optional<std::string>&) {});
    EXPECT_EQ(askedKinds, std::vector<std::string>{"fb_6_100"});
    EXPECT_THROW(catalogue->getShipById("ze02")->askFBFriends(nullptr), std::logic_error);
}

TEST_F(CatalogueTest, TheNextArtefactIsTheCheapestAllowedOneNotFound) {
    GCore& game = startCore();
    handOverRecords(game);
    core::ArtifactsManager& arts = game.getArtifactsManager();
    // One below the limit of 3 that opens the section. The 5000 orbs added next show that orbs
    // alone do not open it.
    progress().set("scc", std::int64_t{2});
    game.addOrbs(5000, true);
    EXPECT_FALSE(arts.artifactsSectionAvailable());
    EXPECT_EQ(arts.getNextArtifact(), std::nullopt);
    EXPECT_FALSE(arts.isArtifactFound("eye"));
    progress().set("scc", std::int64_t{3});
    // The eye is found through the counter alone; no setArtifactFound is needed. That is why the
    // next artefact is the light bulb and not the eye.
    EXPECT_TRUE(arts.isArtifactFound("eye"));
    EXPECT_EQ(arts.getNextArtifact(), "light_bulb");
    arts.setArtifactFound("light_bulb");
    EXPECT_EQ(arts.getNextArtifact(), "tree");
    arts.setArtifactFound("tree");
    // Marked out of turn, to show that the search skips found artefacts wherever they stand and
    // goes on to the alien at 5000.
    arts.setArtifactFound("sand_clock");
    EXPECT_EQ(arts.getNextArtifact(), "alien") << "exactly the orb total is enough";
    arts.setArtifactFound("alien");
    EXPECT_EQ(arts.getNextArtifact(), std::nullopt) << "the next needs 7000";
    EXPECT_EQ(arts.getAllArtifacts().front(), "eye");
    EXPECT_EQ(arts.getArtifactsEnergyCells("satellite"), 55000);
    // An unknown name is an error when its price is asked for, while the question whether it was
    // found is simply answered with no.
    EXPECT_THROW(static_cast<void>(arts.getArtifactsEnergyCells("nothing")), engine::KeyNotFound);
    EXPECT_FALSE(arts.isArtifactFound("nothing"));
    // Replaces the whole saved map, so the finds made above are gone as well. An entry must hold
    // true to count; being present is not enough.
    progress().set("rti", engine::Map{{"tree", engine::Map{{"a", false}}}});
    EXPECT_FALSE(arts.isArtifactFound("tree")) << "a saved false is not found";
}

TEST_F(CatalogueTest, ChallengesAreCountedInOrderAndPowerUpsRunForAnHourFromTheNextStart) {
    GCore& game = startCore();
    core::ChallengeManager& challenges = game.getChallengeManager();
    // No active challenge is reported as nullopt and not as an empty list.
    EXPECT_EQ(challenges.getActiveChallengeIds(), std::nullopt);
    EXPECT_EQ(challenges.getFinishedChallengesCount(true), 0);
    // Any stored moment reads, also one far outside the clock's range (an outside or damaged value).
    EXPECT_TRUE(core::ChallengeMeta("far", std::int64_t{1}).hasEnded());
    // The constant is too large for a signed 64-bit integer, so the cast turns it into a negative
    // number. Such a value must still give an answer, here that the reward has not ended.
    EXPECT_FALSE(core::ChallengeMeta("far", std::int64_t(0xBFFFFFFFFFFFFFFFULL)).hasEnded());
    // Unlock order: each challenge becomes new once its orb total is reached, and is seen later.
    const core::ProgressRecords& r = records();
    for (const core::ChallengeData& c : r.challenges) {
        // The first pass runs at 0 orbs and unlocks nothing, since each challenge needs more than
        // that. The same loop at 1600 opens ch01 and ch02 but not ch03.
        if (game.getOrbs() >= c.requiredOrbs) {
            game.onChallengeUnlocked(c.id);
        }
    }
    EXPECT_FALSE(game.hasNewChallenge());
    game.addOrbs(1600, true);
    for (const core::ChallengeData& c : r.challenges) {
        if (game.getOrbs() >= c.requiredOrbs) {
            game.onChallengeUnlocked(c.id);
        }
    }
    EXPECT_TRUE(game.isChallengeUnlocked("ch01"));
    EXPECT_TRUE(game.isChallengeUnlocked("ch02"));
    EXPECT_FALSE(game.isChallengeUnlocked("ch03"));
    EXPECT_TRUE(game.hasNewChallenge());

    // Completes ch01 with the wrong kind of reward first and with the right one after it. The
    // later call replaces the earlier, so ch01 is counted once and leaves no waiting reward
    // behind.
    challenges.complete("ch01", !r.challengeById("ch01")->hasTimedReward());  // lives: -1
    challenges.complete("ch01", r.challengeById("ch01")->hasTimedReward());
    challenges.complete("ch02", r.challengeById("ch02")->hasTimedReward());  // shield: waits
    EXPECT_EQ(challenges.getFinishedChallengesCount(true), 2) << "the index of the next challenge";
    // With false, a challenge whose timed reward is waiting or running is left out: ch01 counts,
    // ch02 does not yet. It joins when its hour is over, which makes the 2 at the end of that
    // hour.
    EXPECT_EQ(challenges.getFinishedChallengesCount(false), 1);
    ASSERT_TRUE(challenges.getUnlockedChallengesMeta());
    EXPECT_EQ(challenges.getUnlockedChallengesMeta()->size(), 1u);
    EXPECT_FALSE(challenges.getUnlockedChallengesMeta()->front().hasStarted());
    EXPECT_THROW(static_cast<void>(challenges.getUnlockedChallengesMeta()->front().getTimeLeft()),
                 std::logic_error);

    advance(seconds(4 * 3600));  // no campaign start for four hours: the hour has not begun
    // This question changes state: it starts the hour of the rewards that are waiting. That is why
    // a full 3600 seconds are left just after it, despite the four hours before.
    EXPECT_EQ(challenges.getActiveChallengeIds(), std::vector<std::string>{"ch02"});
    flush();
    // A copy, kept to show below that a reward's time can't be asked for once it has ended, even
    // when the manager no longer lists it.
    const core::ChallengeMeta started = challenges.getUnlockedChallengesMeta()->front();
    EXPECT_TRUE(started.hasStarted());
    EXPECT_EQ(started.getTimeLeft(), seconds(3600));
    advance(seconds(1800));
    EXPECT_EQ(challenges.getActiveChallengeIds(), std::vector<std::string>{"ch02"});
    // The two limits differ by one second. At 3600 seconds the reward is no longer active but
    // still listed; at 3601 it has ended and the list is gone.
    advance(seconds(1800));  // exactly an hour: neither running nor ended
    EXPECT_EQ(challenges.getActiveChallengeIds(), std::nullopt);
    EXPECT_TRUE(challenges.getUnlockedChallengesMeta());
    advance(seconds(1));
    EXPECT_EQ(challenges.getUnlockedChallengesMeta(), std::nullopt);
    EXPECT_THROW(static_cast<void>(started.getTimeLeft()), std::logic_error);
    EXPECT_EQ(challenges.getFinishedChallengesCount(false), 2);
    // The clock set back a day: every start now lies ahead, so each reward runs at most an hour from now
    // (counted from the start it would run for 25 hours, and the ended one again for a day).
    challenges.complete("ch04", true);
    // Starts the hour of ch04, which needs a start time before the clock moves back.
    EXPECT_EQ(challenges.getActiveChallengeIds(), std::vector<std::string>{"ch04"});
    advance(-seconds(86400));
    // Counted from its old start, ch02 would have 3600 - 3601 + 86400 = 86399 seconds left. It
    // does run again, though it had ended, but for an hour at most.
    EXPECT_EQ(challenges.getActiveChallengeIds(), (std::vector<std::string>{"ch02", "ch04"}));
    advance(seconds(3600));
    // One hour after the clock change both are over, which shows that the limit holds for ch02 and
    // ch04 alike.
    EXPECT_EQ(challenges.getActiveChallengeIds(), std::nullopt);
    // A replay earns a new hour at the next start.
    challenges.complete("ch02", true);
    // The question is itself the next start, so the new hour of ch02 begins here and not with the
    // completion.
    EXPECT_EQ(challenges.getActiveChallengeIds(), std::vector<std::string>{"ch02"});
}
