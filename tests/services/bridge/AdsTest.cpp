// The ads, share-sheet, store-page and LAN-discovery components against a recording bridge.
#include "services/bridge/Ads.h"

#include "services/bridge/BridgeTestSupport.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Network.h"
#include "services/bridge/Social.h"
#include "services/bridge/Store.h"

#include <gtest/gtest.h>

namespace {

using namespace bridge_test;
using services::Ads;
using services::DiscoveryServiceInfo;
using services::MarketInfo;
using services::NComm;
using services::Network;
using services::Social;
using services::Store;
using testing_support::LogCapture;
using testing_support::RecordingBackend;
using Journal = std::vector<std::string>;

// The callbacks of both ad kinds write into one journal, so a test checks their order as well as
// their values. The bridge is declared before the component reference because members are
// initialised in that order and the reference is obtained from the bridge.
class AdsTest : public testing::Test {
protected:
    RecordingBackend bridge;
    Ads& ads = bridge.getComponent<Ads>(NComm::COMP_ADS, nullptr);
    Journal journal;

    void SetUp() override {
        ads.setRewardAdLoadedCB(
            [this](bool loaded) { journal.push_back(fmt::format("reward loaded {}", loaded)); });
        ads.setIntAdShowCB(
            [this](bool shown) { journal.push_back(fmt::format("interstitial shown {}", shown)); });
        ads.setRewardAdShowCB([this](bool shown, bool completed) {
            journal.push_back(fmt::format("reward shown {} completed {}", shown, completed));
        });
    }
    // The parameter order differs from the bridge's own reply: the request number comes last here
    // and defaults to 0, because most ads replies in these tests answer no numbered request.
    void reply(std::int32_t command, std::int32_t arg1, std::int32_t arg2 = 0, std::int32_t reqId = 0) {
        bridge.reply(NComm::COMP_ADS, command, reqId, arg1, arg2);
    }
    // Keeps only the command numbers, in sending order, so a list comparison also catches a
    // message too many or too few.
    std::vector<std::int32_t> commands() const {
        std::vector<std::int32_t> sent;
        for (const auto& m : bridge.sent) {
            sent.push_back(m.command);
        }
        return sent;
    }
};

// Six show calls leave two messages. A show without a loaded ad returns false and sends nothing;
// one with a loaded ad sends and uses up the flag, so the repeat right after it is refused.
TEST_F(AdsTest, ShowsNeedALoadedAdAndClearItWhenSent) {
    EXPECT_FALSE(ads.showReward());
    EXPECT_FALSE(ads.showInterstitial());
    reply(Ads::R_ADS_REWARD_LOADED, 1);
    reply(Ads::R_ADS_INTERSTITIAL_LOADED, 1);
    EXPECT_TRUE(ads.hasRewardAd());
    EXPECT_TRUE(ads.showReward());
    EXPECT_FALSE(ads.showReward());
    EXPECT_FALSE(ads.hasRewardAd());
    EXPECT_TRUE(ads.showInterstitial());
    EXPECT_FALSE(ads.showInterstitial());
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // further macro arguments.
    EXPECT_EQ(commands(), (std::vector<std::int32_t>{Ads::ADS_SHOW_REWARD, Ads::ADS_SHOW_INTERSTITIAL}));
    for (const auto& m : bridge.sent) {
        EXPECT_EQ(m.reqId, 0);
        EXPECT_FALSE(m.data);
    }
    // A sent show does not call the show callbacks by itself; they wait for the shown replies. The
    // interstitial load leaves no entry because the fixture sets a loaded callback for reward ads
    // only.
    EXPECT_EQ(journal, Journal{"reward loaded true"});
}

TEST_F(AdsTest, LoadedRepliesSetAndClearTheFlags) {
    reply(Ads::R_ADS_INTERSTITIAL_LOADED, 1);
    reply(Ads::R_ADS_INTERSTITIAL_LOADED, 0);
    EXPECT_FALSE(ads.hasIntAd());
    reply(Ads::R_ADS_REWARD_LOADED, 1);
    // An arg1 of 1 sets a flag. Both the 2 here and the 0 sent for the interstitial above clear it
    // again, so the argument must not be read as "anything but zero".
    reply(Ads::R_ADS_REWARD_LOADED, 2);
    EXPECT_FALSE(ads.hasRewardAd());
    EXPECT_EQ(journal, (Journal{"reward loaded true", "reward loaded false"}));
}

TEST_F(AdsTest, LoadRewardAnswersAtOnceOnlyWithALoadedAdAndACallback) {
    ads.loadReward();
    reply(Ads::R_ADS_REWARD_LOADED, 1);
    // Drops the entry written by the load reply, so the one checked next can only come from
    // loadReward itself.
    journal.clear();
    ads.loadReward();
    EXPECT_EQ(journal, Journal{"reward loaded true"});
    // Still one message after two calls: the second call was answered from the flag and did not
    // reach the bridge.
    EXPECT_EQ(commands(), std::vector<std::int32_t>{Ads::ADS_LOAD_REWARD});

    // With no callback there is nobody to answer at once, so the next loadReward goes out although
    // the reward ad is still loaded.
    ads.setRewardAdLoadedCB({});
    ads.loadReward();
    ads.loadInterstitial();
    EXPECT_EQ(commands(), (std::vector<std::int32_t>{Ads::ADS_LOAD_REWARD, Ads::ADS_LOAD_REWARD,
                                                     Ads::ADS_LOAD_INTERSTITIAL}));
}

// For a reward ad, arg1 says whether it was shown and arg2 whether it was completed. The two are
// read independently: the pair 2, 1 gives shown false and completed true.
TEST_F(AdsTest, ShownRepliesReachTheShowCallbacks) {
    reply(Ads::R_ADS_REWARD_SHOWN, 1, 0);
    reply(Ads::R_ADS_REWARD_SHOWN, 1, 1);
    reply(Ads::R_ADS_REWARD_SHOWN, 2, 1);
    reply(Ads::R_ADS_INTERSTITIAL_SHOWN, 1);
    EXPECT_EQ(journal, (Journal{"reward shown true completed false", "reward shown true completed true",
                                "reward shown false completed true", "interstitial shown true"}));

    // A second component without callbacks must take the same replies without calling an empty
    // function. A shown reply also must not set its loaded flag.
    RecordingBackend other;
    Ads& bare = other.getComponent<Ads>(NComm::COMP_ADS, nullptr);
    other.reply(NComm::COMP_ADS, Ads::R_ADS_REWARD_SHOWN, 0, 1, 1);
    other.reply(NComm::COMP_ADS, Ads::R_ADS_INTERSTITIAL_SHOWN, 0, 1, 0);
    EXPECT_FALSE(bare.hasRewardAd());
}

TEST_F(AdsTest, RewardAvailabilityAnswersItsRequest) {
    for (const Delivery delivery : {Delivery::Later, Delivery::InsideSend}) {
        for (const auto& [arg1, expected] :
             {std::pair{1, "available true"}, std::pair{2, "available false"}}) {
            journal.clear();
            // Removes the responder of the round before; otherwise a later delivery would already
            // be answered inside the send.
            bridge.responder = nullptr;
            if (delivery == Delivery::InsideSend) {
                // The init capture copies the value because C++17 does not let a lambda capture a
                // structured binding by its plain name.
                bridge.responder = [arg1 = arg1](RecordingBackend& b, const services::NativeMessage& m) {
                    b.reply(NComm::COMP_ADS, Ads::R_ADS_REWARD_AVAILABLE, m.reqId, arg1);
                };
            }
            ads.rewardAdsAvailable([this](bool ok) { journal.push_back(fmt::format("available {}", ok)); });
            expectSent(bridge.last(), NComm::COMP_ADS,
                       {"available", Ads::ADS_REWARD_AVAILABLE, bridge.last().reqId, 0, 0, "none"});
            // The expectation above takes its request number from the message itself, so that
            // field always matches. This is the line that checks that a real number was given out.
            EXPECT_GT(bridge.last().reqId, 0);
            if (delivery == Delivery::Later) {
                reply(Ads::R_ADS_REWARD_AVAILABLE, arg1, 0, bridge.last().reqId);
            }
            EXPECT_EQ(journal, Journal{expected});
        }
    }
    // Four rounds made four requests. An entry left here would mean that an answer called its
    // callback without removing the request.
    EXPECT_EQ(ads.pendingRequestCount(), 0U);
}

// Share and store-page messages carry request number 0. The store address travels as the keys
// "mt", "mp" and "mi", and the last is left out when no third value was given.
TEST(ShareAndStorePage, SendTheAnchorAndTheStoreAddress) {
    RecordingBackend bridge;
    MarketInfo info(2, "com.example.game", "id42");
    bridge.getComponent<Social>(NComm::COMP_SOCIAL, nullptr).share("Check it out", info, 1, 2, 3, 4, 5, 6);
    expectSent(
        bridge.last(), NComm::COMP_SOCIAL,
        {"share", 1, 0, 0, 0,
         R"({"ti":"Check it out","ox":1,"oy":2,"oxl":3,"oyl":4,"ow":5,"oh":6,"mt":2,"mp":"com.example.game","mi":"id42"})"});
    Store& store = bridge.getComponent<Store>(NComm::COMP_STORE, nullptr);
    // The two flags travel in separate arguments: the embedded window in arg2, opening the
    // installed app in arg1. Each call sets just one of them, so a swap would show.
    store.openStorePage(MarketInfo(1, "pkg"), /*openInEmbeddedWindow=*/true, /*openAppIfInstalled=*/false);
    expectSent(bridge.last(), NComm::COMP_STORE, {"store embedded", 1, 0, 0, 1, R"({"mt":1,"mp":"pkg"})"});
    store.openStorePage(MarketInfo(1, "pkg"), false, true);
    expectSent(bridge.last(), NComm::COMP_STORE, {"store app", 1, 0, 1, 0, R"({"mt":1,"mp":"pkg"})"});

    LogCapture log;
    // Replies sent to these two components must cause neither a further message nor a warning,
    // even with request numbers that were not given out.
    bridge.reply(NComm::COMP_SOCIAL, 1, 1, 1);
    bridge.reply(NComm::COMP_STORE, 1, 5, 1);
    EXPECT_EQ(bridge.sent.size(), 3U);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), 0);
}

class NetworkTest : public testing::Test {
protected:
    RecordingBackend bridge;
    Network& network = bridge.getComponent<Network>(NComm::COMP_NETWORK, nullptr);
    Journal journal;

    // An empty optional marks the end of discovery and is journaled as "end". Tests call this
    // themselves because some need to see what happens before a callback is set.
    void listen() {
        network.setServiceDiscoveryCB([this](const std::optional<DiscoveryServiceInfo>& s) {
            journal.push_back(s ? fmt::format("service {} {} {} {}", s->active, s->name, s->address, s->port)
                                : "end");
        });
    }
    // Registers a callback without sending anything and returns the number its reply must carry.
    // The sent list therefore holds only what the component sends in reaction to replies.
    std::int32_t request() {
        return network.addCallbacksOf(
            Network::BoolCB([this](bool ok) { journal.push_back(fmt::format("ok {}", ok)); }));
    }
    // Here the request number comes before the arguments, as in the bridge's own reply but unlike
    // the helper of the ads tests.
    void reply(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2 = 0,
               std::optional<engine::Map> data = std::nullopt) {
        bridge.reply(NComm::COMP_NETWORK, command, reqId, arg1, arg2, std::move(data));
    }
};

TEST_F(NetworkTest, ServicesFoundReachTheDiscoveryCallback) {
    // Arrives before a callback is set, so it must leave no entry in the journal.
    reply(Network::R_NETWORK_SERVICE_FOUND, 0, 1, 1337, J(R"({"n":"s","a":"a"})"));
    listen();
    LogCapture log;
    reply(Network::R_NETWORK_SERVICE_FOUND, 0, 1, 1337, J(R"({"n":"Game","a":"192.168.1.255"})"));
    reply(Network::R_NETWORK_SERVICE_FOUND, 0, 2, 80, J(R"({"n":"Old","a":"10.0.0.2"})"));
    // Without an address the service is not passed on; this is the message that accounts for the
    // single warning expected below.
    reply(Network::R_NETWORK_SERVICE_FOUND, 0, 1, 1, J(R"({"n":"no address"})"));
    // An arg1 of 10 ends the discovery and needs no data.
    reply(Network::R_NETWORK_SERVICE_FOUND, 0, 10, 0);
    EXPECT_EQ(journal,
              (Journal{"service true Game 192.168.1.255 1337", "service false Old 10.0.0.2 80", "end"}));
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "R_NETWORK_SERVICE_FOUND"), 1);
}

TEST_F(NetworkTest, FailedStatesStopBeforeTheRequestIsAnswered) {
    listen();
    reply(Network::R_NETWORK_DISCOVERY_STATE, request(), 1);
    reply(Network::R_NETWORK_SERVICE_STATE, request(), 1);
    EXPECT_TRUE(bridge.sent.empty());
    // State 2 means failure: the component sends the matching stop command and the request is
    // answered with false. State 1 above only answered with true.
    reply(Network::R_NETWORK_SERVICE_STATE, request(), 2);
    reply(Network::R_NETWORK_DISCOVERY_STATE, request(), 2);
    // Not tied to a pending request: the stop goes out all the same.
    reply(Network::R_NETWORK_SERVICE_STATE, 99, 2);
    reply(Network::R_NETWORK_RESULT, request(), 1);
    // Has to be an ASSERT: the lines below index the list and would read past its end if fewer
    // messages were sent.
    ASSERT_EQ(bridge.sent.size(), 3U);
    EXPECT_EQ(bridge.sent[0].command, Network::NETWORK_STOP_SERVICE);
    EXPECT_EQ(bridge.sent[1].command, Network::NETWORK_STOP_DISCOVERY);
    EXPECT_EQ(bridge.sent[2].command, Network::NETWORK_STOP_SERVICE);
    // Five entries for five requests; the reply numbered 99 adds none, though it did cause a stop.
    EXPECT_EQ(journal, (Journal{"ok true", "ok true", "ok false", "ok false", "ok true"}));
    // The failed discovery state cleared the discovery callback.
    reply(Network::R_NETWORK_SERVICE_FOUND, 0, 10, 0);
    EXPECT_EQ(journal.size(), 5U);
}

TEST_F(NetworkTest, StopDiscoveryClearsTheCallback) {
    listen();
    network.stopService();
    network.stopDiscovery();
    // An end message that would have been journaled as "end" while the callback was set.
    reply(Network::R_NETWORK_SERVICE_FOUND, 0, 10, 0);
    EXPECT_TRUE(journal.empty());
    ASSERT_EQ(bridge.sent.size(), 2U);
    expectSent(bridge.sent[0], NComm::COMP_NETWORK, {"stop service", 3, 0, 0, 0, "none"});
    expectSent(bridge.sent[1], NComm::COMP_NETWORK, {"stop discovery", 5, 0, 0, 0, "none"});
}

}  // namespace
