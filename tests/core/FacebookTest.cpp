// The game's Facebook features on a device with Facebook: the one-time login reward (settings and the
// end-of-run offer), the share offer with its score page, invites and the friend requests of a ship.

#include "core/GCore.h"
#include "core/SpacecraftData.h"
#include "engine/Json.h"
#include "services/bridge/BaseComp.h"
#include "services/bridge/Misc.h"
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
using services::BaseComp;
using services::Misc;
using services::NComm;
using testing_support::CoreFixture;

namespace {

// The local backend on a device with Facebook: a login is answered with the permissions asked for (or
// those of `grant` when set), refused while `refuse` is set; shares and requests succeed.
class FacebookBackend : public testing_support::RecordingLocalBackend {
public:
    // Answers inside the call, before send returns, so a test can check its callbacks right after
    // the game call without waiting. What it doesn't answer itself goes to the recording backend
    // alone.
    void send(std::int32_t component, std::int32_t command, std::int32_t reqId, std::int32_t arg1,
              std::int32_t arg2, const engine::Map* data) override {
        // The hardware query doesn't go to the base class, so it is recorded by hand here. The
        // early return keeps it from being handled a second time.
        if (component == NComm::COMP_MISC && command == Misc::MISC_PLATFORM_HARDWARE) {
            sent.push_back({component, command, reqId, arg1, arg2, std::nullopt});
            const engine::Map hardware{{"f", 1}};
            onNativeMessage(NComm::COMP_MISC, Misc::R_MISC_PLATFORM_HARDWARE, reqId, BaseComp::ERROR,
                            BaseComp::ERROR, &hardware);
            return;
        }
        // The base class runs first, so the command is in the record before its reply. Anything
        // the game sends from a reply callback then lands after the command that caused it.
        RecordingLocalBackend::send(component, command, reqId, arg1, arg2, data);
        if (component != NComm::COMP_MISC || command != Misc::MISC_FB_COMMAND) {
            return;
        }
        if (arg1 == Misc::FB_LOGIN) {
            // A refusal is checked before the permissions, so it wins over `grant`. It comes back
            // as a failed FB_INIT_LOGIN, the same sub-command as a successful login, with request
            // id 0.
            if (refuse) {
                const engine::Map cancelled{{"e", "cancelled"}};
                fb(Misc::FB_INIT_LOGIN, false, cancelled, 0);
                return;
            }
            engine::List permissions{"public_profile"};
            // An empty list differs from no list. Set but empty, the login ends with
            // public_profile only, whatever was asked. Unset, the "f" and "p" keys of the request
            // add the friends and publish permissions.
            if (grant) {
                for (const std::string& p : *grant) {
                    permissions.emplace_back(p);
                }
            } else {
                if (data && data->contains("f")) {
                    permissions.emplace_back("user_friends");
                }
                if (data && data->contains("p")) {
                    permissions.emplace_back("publish_actions");
                }
            }
            // The name holds a space and the picture address holds a query of its own, so the
            // share test can see both percent-encoded when they are put into the score page
            // address.
            const engine::Map login{{"a", "318764927004519"},
                                    {"u", "fb-user 7"},
                                    {"p", std::move(permissions)},
                                    {"t", "token"},
                                    {"h", "https://img.example/p?id=7&s=small"}};
            fb(Misc::FB_INIT_LOGIN, true, login, 0);
        } else if (arg1 == Misc::FB_SHARE) {
            // Unlike the login, shares and requests are answered under their own sub-command and
            // with the id they were sent with.
            fb(Misc::FB_SHARE, true, engine::Map(), reqId);
        } else if (arg1 == Misc::FB_REQUEST) {
            const engine::Map reply{{"r", "request-1"}, {"l", engine::List{"friend-1", "friend-2"}}};
            fb(Misc::FB_REQUEST, true, reply, reqId);
        }
    }
    // The Facebook sub-commands sent, in order.
    [[nodiscard]] std::vector<services::NativeMessage> fbSent(std::int32_t subCommand) const {
        // Collects copies, so the result stays valid while later commands grow the record. It
        // covers this backend only: a restarted core has a new one with an empty record.
        std::vector<services::NativeMessage> found;
        for (const auto& m : testing_support::sentOf(sent, NComm::COMP_MISC, Misc::MISC_FB_COMMAND)) {
            if (m.arg1 == subCommand) {
                found.push_back(m);
            }
        }
        return found;
    }

    // Read at the moment of each login, so a test can switch it between two attempts.
    bool refuse = false;
    std::optional<std::vector<std::string>> grant;

private:
    // Packs a reply the way the bridge expects it: the sub-command in the first argument and
    // success as 1 or 0 in the second.
    void fb(std::int32_t subCommand, bool ok, const engine::Map& data, std::int32_t reqId) {
        onNativeMessage(NComm::COMP_MISC, Misc::R_MISC_FB_COMMAND, reqId, subCommand, ok ? 1 : 0, &data);
    }
};

class FacebookTest : public CoreFixture {
protected:
    FacebookTest() {
        // Called on each start and restart, so fbBridge follows the current backend. A restart
        // brings a fresh one, with `refuse` and `grant` back at their defaults.
        makeBackend = [this] {
            auto made = std::make_unique<FacebookBackend>();
            fbBridge = made.get();
            return made;
        };
    }
    // For tests that use the game's own ships. A test that needs other ship metadata calls
    // startCore and hands the metadata over itself.
    GCore& start() {
        GCore& game = startCore();
        handOverRecords(game);
        EXPECT_TRUE(game.settingsHasFBLogin());
        return game;
    }
    static std::optional<GameEndedResult> campaignRun(GCore& game) {
        game.onGameStarted();
        std::optional<GameEndedResult> offer;
        // The callback writes to a local variable, so the offer has to arrive before onGameEnded
        // returns. A run that offers nothing gives an empty optional.
        game.onGameEnded(
            0, [&](const GameEndedResult& r) { offer = r; }, 30.0F, 1, 3, false, std::nullopt);
        return offer;
    }

    // The same object as `bridge`, under its full type. It is owned by the NComm instance, so it
    // must not be used after that instance is replaced.
    FacebookBackend* fbBridge = nullptr;
};

}  // namespace

TEST_F(FacebookTest, TheSettingsLoginPaysTheZonesRewardOnceAndADeclinedOneNothing) {
    GCore& game = start();
    // The reward depends on the zone stored under "z": zone 3 pays 750 here, and zone 2 pays 250
    // in the end-of-run test.
    progress().set("z", 3);
    fbBridge->refuse = true;
    std::vector<bool> results;
    game.settingsFBLogin([&](bool ok, const GCore::Text& error) {
        results.push_back(ok);
        EXPECT_FALSE(error);
    });
    // A declined login reports false without an error text. It also leaves the reward flag unset,
    // which is why the next attempt can still pay.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(game.getOrbs(), 0);
    EXPECT_FALSE(game.fbLoginOrbsGiven());

    fbBridge->refuse = false;
    game.settingsFBLogin([&](bool ok, const GCore::Text&) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(game.getOrbs(), 750);
    EXPECT_TRUE(game.fbLoginOrbsGiven());
    EXPECT_TRUE(game.settingsIsFBLoggedIn());
    // The third call still answers its callback, but neither the balance nor the number of logins
    // sent may change. The two logins counted below are the refused one and the accepted one.
    game.settingsFBLogin([&](bool ok, const GCore::Text&) { results.push_back(ok); });
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(game.getOrbs(), 750) << "once per device";
    EXPECT_EQ(fbBridge->fbSent(Misc::FB_LOGIN).size(), 2u) << "already logged in: no second login";

    // The restart destroys the first core, so `game` must not be used from here on. The reward
    // amount can still be asked for after it was paid; only the flag tells that it was.
    GCore& again = restartCore();
    EXPECT_TRUE(again.fbLoginOrbsGiven()) << "kept in the misc storage";
    EXPECT_EQ(again.getFBRewardOrbs(), 750);
}

TEST_F(FacebookTest, TheEndOfRunLoginOfferComesEveryTenthRunAndPaysOnce) {
    GCore& game = start();
    progress().set("z", 2);
    std::vector<GameEndType> offers;
    std::optional<GameEndedResult> login;
    // One run more than ten, because the rating offer takes the tenth and pushes the login offer
    // to the eleventh. Each run must end with some offer.
    for (int run = 1; run <= 11; ++run) {
        const std::optional<GameEndedResult> offer = campaignRun(game);
        ASSERT_TRUE(offer) << "run " << run;
        offers.push_back(offer->endType);
        if (offer->endType == GameEndType::FB_LOGIN) {
            login = offer;
        }
    }
    EXPECT_EQ(offers.back(), GameEndType::FB_LOGIN) << "the rating took the tenth run";
    ASSERT_TRUE(login);
    EXPECT_EQ(login->additionalOrbs, 250);
    bool outcome = false;
    // Starting the offer performs the login. With `grant` unset, the backend gives just what was
    // asked for, so the publish permission checked below proves that the offer requested it.
    login->start([&](bool ok) { outcome = ok; });
    EXPECT_TRUE(outcome);
    EXPECT_EQ(game.getOrbs(), 250);
    EXPECT_TRUE(game.fbLoginOrbsGiven());
    EXPECT_TRUE(game.isFBLoggedIn(false, true)) << "the login asked for the publish permission";
}

TEST_F(FacebookTest, TheShareOfferSharesTheScorePageAtMostThreeTimesPerZone) {
    GCore& game = start();
    fbBridge->grant = std::vector<std::string>{};  // logged in without the publish permission
    game.settingsFBLogin(nullptr);
    progress().set("z", 1);
    game.addOrbs(120, true);
    int shares = 0;
    // Sixty runs leave room for more than three share offers, so a count of three shows the limit
    // and not a loop that ended early. Other offers are passed over without being started.
    for (int run = 1; run <= 60; ++run) {
        const std::optional<GameEndedResult> offer = campaignRun(game);
        ASSERT_TRUE(offer);
        if (offer->endType != GameEndType::FB_SHARE_ZONE) {
            continue;
        }
        ++shares;
        bool outcome = false;
        offer->start([&](bool ok) { outcome = ok; });
        EXPECT_TRUE(outcome);
    }
    EXPECT_EQ(shares, 3);
    // The counter is kept per zone, with the zone number at the end of its key.
    EXPECT_EQ(progress().get("sz_1", 0), 3);
    const auto shared = fbBridge->fbSent(Misc::FB_SHARE);
    ASSERT_EQ(shared.size(), 3u);
    // The score is compared with the balance after the loop, so the runs after the last share must
    // leave the orbs unchanged. The picture address is fully encoded (& becomes %26), or its own
    // query would split into parameters of the page.
    EXPECT_EQ(
        shared.back().data->at("u").asString(),
        "https:///fb_services/fb_share.php?t=s&a=318764927004519&s=" + std::to_string(game.getOrbs() - 0) +
            "&l=1&p=ze01&u=fb-user%207&ap=https%3A%2F%2Fimg.example%2Fp%3Fid%3D7%26s%3Dsmall");

    // In the last zone the count never limits the offer.
    progress().set("z", 5);
    EXPECT_EQ(game.getSharingZoneCount(), 0);
}

TEST_F(FacebookTest, SharesAndInvitesAnswerAsThePlatformDoes) {
    GCore& game = start();
    std::vector<bool> outcomes;
    game.fbShare(services::Score{}, [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_TRUE(outcomes.empty()) << "a score of 0 is not shared and never answered";
    fbBridge->grant = std::vector<std::string>{};
    game.settingsFBLogin(nullptr);
    // Without a score the page address has t=g and the user id only, whereas a score share has t=s
    // with the score and player details.
    game.fbShare();
    EXPECT_EQ(fbBridge->fbSent(Misc::FB_SHARE).back().data->at("u").asString(),
              "https:///fb_services/fb_share.php?t=g&a=318764927004519");

    fbBridge->grant = std::vector<std::string>{};  // the invite's login ends without the friends list
    std::vector<GCore::Text> errors;
    // The login itself succeeds here, but without user_friends the invite can't go on. The
    // callback must run once, with false.
    game.fbInvite("Play", "Join me", [&](bool ok, const GCore::Text& error) {
        EXPECT_FALSE(ok);
        errors.push_back(error);
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], GCore::Text("error_invite")) << "any error becomes the term key";
}

TEST_F(FacebookTest, AShipsFriendRequestLogsInWithTheFriendsListFirst) {
    GCore& game = startCore();
    // A copy, because the loaded records are shared by all tests of the process and the extra ship
    // must not leak into them.
    engine::Map ships = records().shipMetadata();
    ships.set("xx01", engine::Map{{core::SpacecraftData::KEY_ORBS_REQUIRED, "9000"},
                                  {core::SpacecraftData::KEY_ADS_REQUIRED, "0"},
                                  {core::SpacecraftData::KEY_FACEBOOK_REQUEST_DATA, "fb_9_9"}});
    game.setShipsAndArtifactsMetaData(ships, "ze01", records().artifactMetadata());
    core::Ship* fbShip = game.getShipById("fb01");
    ASSERT_NE(fbShip, nullptr);

    std::vector<std::optional<std::string>> ends;
    // The login succeeds with public_profile only, so the request has to stop after it: the caller
    // gets the error term and no FB_REQUEST is sent.
    fbBridge->grant = std::vector<std::string>{};
    fbShip->askFBFriends([&](const std::optional<std::string>& error) { ends.push_back(error); });
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], std::optional<std::string>("error_ask_friends"))
        << "logged in without the friends list";
    EXPECT_TRUE(fbBridge->fbSent(Misc::FB_REQUEST).empty());

    // Reset, not emptied: the backend now grants what the login asks for, so this attempt gets the
    // friends list and goes on to the request. An empty error means success.
    fbBridge->grant.reset();
    fbShip->askFBFriends([&](const std::optional<std::string>& error) { ends.push_back(error); });
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], std::nullopt);
    const auto requests = fbBridge->fbSent(Misc::FB_REQUEST);
    ASSERT_EQ(requests.size(), 1u);
    // The message is searched as JSON text, so the check doesn't depend on which key holds each
    // phrase.
    const std::string request = engine::json::write(*requests[0].data);
    EXPECT_NE(request.find("Help me unlock a new space ship and win 250 energy cells!"), std::string::npos)
        << request;
    EXPECT_NE(request.find("Ask friends"), std::string::npos) << request;

    // Request data of an unknown kind throws instead of reporting through the callback, so passing
    // null for it is fine here.
    try {
        game.getShipById("xx01")->askFBFriends(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown request data: fb_9_9");
    }
    // The data reads as fb_<friends>_<orbs>: "fb_6_100" gives 6 friends and 100 orbs. For the
    // unknown "fb_9_9" the prize is 0, without the exception that asking friends raises.
    EXPECT_EQ(GCore::getFBReqFriendsCount("fb_6_100"), 6);
    EXPECT_EQ(GCore::getFBReqFriendsCollectOrbs("fb_6_100"), 100);
    EXPECT_EQ(GCore::getFBReqFriendsPrize("fb_6_100"), 100);
    EXPECT_EQ(GCore::getFBReqFriendsPrize("fb_9_9"), 0);
}
