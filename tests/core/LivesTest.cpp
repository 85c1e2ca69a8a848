// Lives over time: the refill boundaries, the full count, none left, the notification requests, rewarded ads
// and found lives, device clock changes and the state a merge can leave.

#include "core/GCore.h"
#include "services/bridge/Ads.h"
#include "services/bridge/Misc.h"
#include "services/bridge/NComm.h"
#include "tests/core/CoreFixture.h"

#include <gtest/gtest.h>

using core::GCore;
using services::Misc;
using services::NComm;
using std::chrono::seconds;
using testing_support::CoreFixture;

namespace {

// The counts cover every message the bridge has recorded since the test began, so a test compares
// running totals and not the messages of one step.
class LivesTest : public CoreFixture {
protected:
    int scheduled() const { return bridge->count(NComm::COMP_MISC, Misc::MISC_SCHEDULE_NOTIFICATION); }
    int stopped() const { return bridge->count(NComm::COMP_MISC, Misc::MISC_STOP_NOTIFICATION); }
    services::NativeMessage lastScheduled() const {
        // back() needs at least one recorded message. A test must first assert that scheduled() is
        // above zero, because an empty list here is undefined behaviour.
        const auto sent =
            testing_support::sentOf(bridge->sent, NComm::COMP_MISC, Misc::MISC_SCHEDULE_NOTIFICATION);
        return sent.back();
    }
};

}  // namespace

TEST_F(LivesTest, TheRefillComesAnHourAfterTheLastChangeUpToTwoSecondsEarly) {
    struct Case {
        int livesBefore;
        int secondsLater;
        int expected;
        bool refilled;
    };
    // The boundary lies two seconds before the full hour: 3597 s leaves 4 lives at 4, while 3598 s
    // gives 5. A refill goes straight to 5 from 0 as well as from 4, and a whole day (86400 s)
    // still gives 5, not one life per hour.
    const Case cases[] = {
        {4, 3597, 4, false}, {4, 3598, 5, true}, {4, 3600, 5, true}, {4, 86400, 5, true},
        {0, 3597, 0, false}, {0, 3598, 5, true}, {3, 0, 3, false},   {1, 1800, 1, false},
    };
    GCore& game = startCore();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.livesBefore << " lives, " << c.secondsLater << " s later");
        // Setting the lives restarts the hour, which keeps the rows independent although they
        // share one game and a clock that only moves on.
        game.setLives(c.livesBefore, true);
        advance(seconds(c.secondsLater));
        bool refilled = false;
        EXPECT_EQ(game.getLives(refilled), c.expected);
        EXPECT_EQ(refilled, c.refilled);
        // Starts as true so that the read has to write false into it; a flag left untouched would
        // fail the check.
        bool again = true;
        EXPECT_EQ(game.getLives(again), c.expected) << "a second read";
        EXPECT_FALSE(again) << "refills once";
    }
}

TEST_F(LivesTest, FiveOrMoreNeverRefillAndCarryNoStart) {
    GCore& game = startCore();
    EXPECT_EQ(game.getLives(), 5) << "a fresh install";
    EXPECT_EQ(game.getLivesRemainingTime(), GCore::Duration::zero()) << "no refill start to count from";
    game.setLives(11, true);
    advance(seconds(7200));
    EXPECT_EQ(game.getLives(), 11) << "no upper limit";
    // The fallback of 1 tells a stored 0 apart from a missing key, which would read as 1.
    EXPECT_EQ(progress().get("ltm", std::int64_t{1}), 0);
}

TEST_F(LivesTest, AStartDownToFourSchedulesTheNotificationAndEveryChangeRestartsTheHour) {
    GCore& game = startCore();
    game.setLivesRefilledLabel("Your lives are back!");
    game.setLives(game.getLives() - 1, true);
    EXPECT_EQ(game.getLives(), 4);
    // Fatal on failure, since lastScheduled() takes the last element of the list.
    ASSERT_EQ(scheduled(), 1);
    const services::NativeMessage m = lastScheduled();
    ASSERT_TRUE(m.data);
    EXPECT_EQ(m.arg1, GCore::LIVES_NOTIFICATION_SECONDS);
    EXPECT_EQ(m.data->at("t"), engine::Value("Quorvel"));
    EXPECT_EQ(m.data->at("d"), engine::Value("Your lives are back!"));
    EXPECT_EQ(std::chrono::duration_cast<seconds>(game.getLivesRemainingTime()).count(), 3600);

    // This is the second request and the found life below makes the third, so a change that leaves
    // the count under 5 schedules again even when it goes up.
    game.setLives(3, true);
    // Fifty minutes of the hour are used up here. Had the found life not restarted it, the refill
    // would come about ten minutes later, and the check 3597 s on would already read 5.
    advance(seconds(50 * 60));
    game.onFoundLife();  // 3 -> 4: the hour starts again
    EXPECT_EQ(game.getLives(), 4);
    EXPECT_EQ(scheduled(), 3);
    advance(seconds(3597));
    EXPECT_EQ(game.getLives(), 4);
    advance(seconds(1));
    EXPECT_EQ(game.getLives(), 5);
    EXPECT_EQ(stopped(), 1) << "the full count cancels the notification";
}

TEST_F(LivesTest, ALowCountWithoutARefillStartRefillsAnHourAfterItIsSeen) {
    GCore& game = startCore();
    // What a merge can leave: the log at 0, the refill start cleared by the other device.
    game.setLives(0, true);
    // Clears the start behind the game's back. setLives(0) had stored one, so this leaves 0 lives
    // with nothing to count from, a state that would never refill by itself.
    progress().setTimedValue("ltm", std::int64_t{0});
    // The read itself repairs the state: it stores a new start and schedules a notification, so it
    // has to come before the two checks below.
    EXPECT_EQ(game.getLives(), 0);
    EXPECT_NE(progress().get("ltm", std::int64_t{0}), 0) << "the hour starts now";
    EXPECT_GE(scheduled(), 2);
    advance(seconds(3598));
    EXPECT_EQ(game.getLives(), 5);
}

TEST_F(LivesTest, DeviceClockChangesGiveOrTakeNothingBeyondTheHour) {
    GCore& game = startCore();
    game.setLives(2, true);
    // Set back a day: without care the wait would be 25 hours.
    advance(-seconds(86400));
    // The stored start now lies a day ahead of the clock. Reading the count is what notices this
    // and moves the start to the present, so the 3597 s and the 1 s below count from this read:
    // 3598 s in all.
    EXPECT_EQ(game.getLives(), 2);
    EXPECT_LE(game.getLivesRemainingTime(), seconds(3600));
    advance(seconds(3597));
    EXPECT_EQ(game.getLives(), 2);
    advance(seconds(1));
    EXPECT_EQ(game.getLives(), 5) << "an hour after the change was seen";
    // Forward: the hour counts on the clock, as it always did.
    game.setLives(1, true);
    advance(seconds(1800));
    EXPECT_EQ(game.getLives(), 1);
    advance(seconds(1800));
    EXPECT_EQ(game.getLives(), 5);
}

TEST_F(LivesTest, LivesMergedFromAnotherDeviceAddBothSidesChanges) {
    GCore& game = startCore();
    game.setLives(5, true);
    flush();
    // A copy of the document as both devices last shared it. It is put back later to play the
    // second device with the same fixture.
    const engine::Map synced = *progress().getData();
    // Moving the clock before each side's changes gives them different times, which makes this
    // device's change to 7 the newest one in the merge.
    advance(seconds(10));
    game.setLives(4, true);  // the other device started an arcade run
    flush();
    const engine::Map otherDevice = *progress().getData();
    progress().setData(progress().getCurrentUser(), synced);
    advance(seconds(10));
    // setLives takes a count, but the log keeps the difference: 5 to 4 is -1 and 4 to 7 is +3. The
    // merge sums the differences of both sides, so the result of 6 equals neither device's own
    // count (7 and 4).
    game.setLives(4, true);  // this one started a challenge run
    game.setLives(7, true);  // and won it with a reward of 2 (+1 back)
    progress().onStorageHasConflict(otherDevice);
    EXPECT_EQ(game.getLives(), 6) << "5 - 1 here - 1 there + 3";
    EXPECT_EQ(progress().get("ltm", std::int64_t{1}), 0) << "the newer change, to 7, cleared the start";
}

TEST_F(LivesTest, ARewardedAdGivesTenAndAFailedOneNothing) {
    auto made = std::make_unique<testing_support::RecordingBackend>();
    testing_support::RecordingBackend& scripted = *made;
    // The backend is handed over before the core starts, so that the start-up requests reach it.
    // The reference stays usable because the object itself only changes owner.
    services::NComm::setInstance(std::move(made));
    testing_support::ChainReplies replies;
    replies.gameServices = false;
    testing_support::answerChain(scripted, replies);
    GCore& game = GCore::get();
    bool done = false;
    game.initCore([&] { done = true; });
    // Start-up waits for this answer, so the request is looked for on each poll and answered under
    // its own request id. Returning right after the reply also ends the loop over the sent list,
    // which a reply may cause to grow.
    ASSERT_TRUE(settle([&] {
        for (const auto& m : scripted.sent) {
            if (m.component == NComm::COMP_ADS && m.command == services::Ads::ADS_REWARD_AVAILABLE) {
                scripted.reply(NComm::COMP_ADS, services::Ads::R_ADS_REWARD_AVAILABLE, m.reqId, 1);
                return true;
            }
        }
        return false;
    }));
    ASSERT_TRUE(settle([&] { return done; }));
    EXPECT_TRUE(game.canWatchAdForLives());
    game.setLives(1, true);

    // Collects each callback, so that its size also shows a second call or a call after
    // cancelling.
    std::vector<bool> results;
    game.watchAdForLives([&](bool completed) { results.push_back(completed); });
    // The preload from start-up has not answered: the ad is loaded first, then shown.
    scripted.reply(NComm::COMP_ADS, services::Ads::R_ADS_REWARD_LOADED, 0, 1);
    EXPECT_EQ(scripted.last().command, services::Ads::ADS_SHOW_REWARD);
    // The first reply (1, 0) marks the ad as open and blocks the back action. The second (0, 1)
    // closes it, frees the back action and pays the reward: 1 life + 10 = 11.
    scripted.reply(NComm::COMP_ADS, services::Ads::R_ADS_REWARD_SHOWN, 0, 1, 0);
    EXPECT_FALSE(game.isBackActionEnabled()) << "while the ad shows";
    scripted.reply(NComm::COMP_ADS, services::Ads::R_ADS_REWARD_SHOWN, 0, 0, 1);
    EXPECT_TRUE(game.isBackActionEnabled());
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(game.getLives(), 11);
    EXPECT_EQ(progress().get("ltm", std::int64_t{1}), 0);

    game.setLives(2, true);
    game.watchAdForLives([&](bool completed) { results.push_back(completed); });
    // A load answered with 2 instead of 1 ends the request with false. Nothing is shown and the 2
    // lives stay.
    scripted.reply(NComm::COMP_ADS, services::Ads::R_ADS_REWARD_LOADED, 0, 2);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(game.getLives(), 2);

    game.watchAdForLives([&](bool completed) { results.push_back(completed); });
    // Cancelled while the load is still pending, so the successful answer that follows finds no
    // one to call and adds no result or lives.
    game.cancelAdForLives();
    scripted.reply(NComm::COMP_ADS, services::Ads::R_ADS_REWARD_LOADED, 0, 1);
    EXPECT_EQ(results.size(), 2u) << "a cancelled ad calls nobody";
    EXPECT_EQ(game.getLives(), 2);
}
