// The local backend: its canned answers arrive before the sending call returns, its counters make three
// requests fail once per process, and what it never answers stays pending.
#include "services/bridge/Other.h"

#include "engine/Crypto.h"
#include "engine/Image.h"
#include "services/bridge/Ads.h"
#include "services/bridge/BridgeTestSupport.h"
#include "services/bridge/GameLib.h"
#include "services/bridge/Misc.h"
#include "services/bridge/Network.h"
#include "services/bridge/Social.h"
#include "services/bridge/Store.h"

#include <gtest/gtest.h>

namespace {

using namespace bridge_test;
using services::Achievement;
using services::Ads;
using services::ConnectedDisplayInfo;
using services::GameLib;
using services::Misc;
using services::NComm;
using services::Other;
using services::PlatformCapabilities;
using services::Score;
using services::UserInfo;
using Journal = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the counters asserted below are reached by
// that test's own calls on its own backend. The callbacks write one line each to the journal, and
// the tests compare these lines.
class OtherTest : public testing::Test {
protected:
    // Must stay declared before the three references, whose initialisers call it; members are
    // initialised in declaration order.
    Other other;
    GameLib& lib = other.getComponent<GameLib>(NComm::COMP_GAME_LIB, nullptr);
    Misc& misc = other.getComponent<Misc>(NComm::COMP_MISC, nullptr);
    Ads& ads = other.getComponent<Ads>(NComm::COMP_ADS, nullptr);
    Journal journal;

    // Journal lines written by one call, which must all be there when the call returns.
    template <typename Call>
    Journal during(Call call) {
        // Clearing first limits the result to this call's lines. The journal is returned as a
        // copy, so a later call does not change a result already held.
        journal.clear();
        call();
        return journal;
    }

    void listenToLogins() {
        // The listener stays registered after this returns, so later sign-ins write to the same
        // journal. A missing previous user is written as "-".
        lib.initLogin(
            [this](std::int32_t status, bool forced, const std::optional<UserInfo>& previous,
                   bool userInitiated) {
                journal.push_back(fmt::format("login {} forced={} previous={} z={}", status, forced,
                                              previous ? previous->id : "-", userInitiated));
            },
            GameLib::PHOTO_SIZE_SMALL);
    }

    // Sends one leaderboard request and puts its answer on one line. A missing list gives "-",
    // while an empty one gives "0 entries", so a failure and a page past the end can be told
    // apart.
    Journal scores(std::int32_t skip, std::int32_t limit, bool friends) {
        return during([&] {
            lib.getScores("main", friends, skip, limit,
                          [this](bool ok, bool more, std::optional<std::vector<Score>> list) {
                              std::string entries = "-";
                              if (list) {
                                  entries = fmt::format("{} entries", list->size());
                                  // front() and back() are undefined on an empty vector, so the
                                  // entries are described only when there are some.
                                  if (!list->empty()) {
                                      entries += " first " + describe(list->front()) + " last " +
                                                 describe(list->back());
                                  }
                              }
                              journal.push_back(fmt::format("ok={} more={} {}", ok, more, entries));
                          });
        });
    }
};

TEST_F(OtherTest, StartUpFactsAreAnsweredBeforeTheRequestReturns) {
    EXPECT_EQ(during([&] {
                  misc.getPlatformVariant([this](std::int32_t s, std::int32_t g) {
                      journal.push_back(fmt::format("variant {}/{}", s, g));
                  });
              }),
              Journal{"variant 0/0"});
    EXPECT_EQ(during([&] {
                  misc.getPlatformHardware([this](const PlatformCapabilities& c) {
                      // Equality with a default-constructed value is the test for no capabilities
                      // at all, so a field added to the type is covered as far as its comparison
                      // includes it.
                      journal.push_back(c == PlatformCapabilities{} ? "hardware none" : "hardware something");
                  });
              }),
              Journal{"hardware none"});
    EXPECT_EQ(during([&] {
                  lib.isAvailable([this](bool ok) { journal.push_back(fmt::format("services {}", ok)); });
              }),
              Journal{"services true"});
    EXPECT_EQ(
        during([&] {
            lib.isCloudStorageAvailable([this](bool ok) { journal.push_back(fmt::format("cloud {}", ok)); });
        }),
        Journal{"cloud false"});
    EXPECT_EQ(during([&] {
                  misc.getConnectedDisplayInfo([this](std::optional<ConnectedDisplayInfo> d) {
                      journal.push_back(d ? "display" : "no display");
                  });
              }),
              Journal{"no display"});
    EXPECT_EQ(during([&] {
                  misc.getPackageVersion(
                      [this](std::optional<std::string> v) { journal.push_back(v ? "version" : "-"); });
              }),
              Journal{"version"});
    EXPECT_EQ(during([&] {
                  misc.isRateAvailable([this](bool available, bool native, bool oneTime) {
                      journal.push_back(fmt::format("rate {} {} {}", available, native, oneTime));
                  });
              }),
              Journal{"rate false false true"});
    EXPECT_EQ(during([&] {
                  ads.rewardAdsAvailable([this](bool ok) { journal.push_back(fmt::format("ads {}", ok)); });
              }),
              Journal{"ads false"});
    // An answered request must also give up its entry. The sum is zero only if none of the three
    // components still waits for one of the calls above.
    EXPECT_EQ(lib.pendingRequestCount() + misc.pendingRequestCount() + ads.pendingRequestCount(), 0U);
}

TEST_F(OtherTest, SilentSignInNeverSignsIn) {
    // Registering the listener is itself what triggers the silent attempt, so its result, status
    // 3, arrives inside initLogin.
    EXPECT_EQ(during([&] { listenToLogins(); }), Journal{"login 3 forced=false previous=- z=false"});
    // An empty listener must be accepted: the attempt then has nobody to tell, and the journal
    // stays empty.
    EXPECT_EQ(during([&] { lib.initLogin({}, 0); }), Journal{});
    EXPECT_FALSE(lib.getUserInfo());
    // The silent attempts leave the sign-in counter at 0, so they do not use up the one failure
    // meant for the first interactive sign-in.
    EXPECT_EQ(other.getTestLogin(), 0);
}

// The three calls depend on their order: the first reports status 2 and leaves no user, the second
// reports status 1 and sets the user, and the third reports nothing because the user is unchanged.
// The counter still goes up to 3, one for each call.
TEST_F(OtherTest, FirstInteractiveSignInFailsAndLaterOnesSignInTheSampleUser) {
    listenToLogins();
    EXPECT_EQ(during([&] { lib.authenticateUser(); }), Journal{"login 2 forced=false previous=- z=true"});
    EXPECT_FALSE(lib.getUserInfo());
    EXPECT_EQ(during([&] { lib.authenticateUser(); }), Journal{"login 1 forced=false previous=- z=true"});
    ASSERT_TRUE(lib.getUserInfo());
    const UserInfo& user = *lib.getUserInfo();
    EXPECT_FALSE(user.id.empty());
    EXPECT_TRUE(user.name);
    // These are ASSERTs because the lines after them dereference the optional; an EXPECT would go
    // on and read an empty one.
    ASSERT_TRUE(user.photo);
    const auto picture = engine::Image::decode(*user.photo);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 20);
    EXPECT_EQ(picture->height, 20);
    // The same player again only refreshes the record.
    EXPECT_EQ(during([&] { lib.authenticateUser(); }), Journal{});
    EXPECT_EQ(other.getTestLogin(), 3);
}

// The sample board holds 32 entries, and the first rank of a page is skip + 1: skip 30 with limit
// 10 leaves only ranks 31 and 32, so more=false. A limit of 0 or -1 gives everything that remains,
// 32 - 2 = 30 and 32 - 5 = 27 entries. A skip of 32 or more is a successful empty page.
TEST_F(OtherTest, LeaderboardPages) {
    const std::string first = "Score(s=2495 r=1 p=3 ";
    struct Page {
        std::int32_t skip;
        std::int32_t limit;
        bool friends;
        std::string result;  // prefix of the journal line
    };
    // The order of the rows matters, since they share one backend. The first friends request with
    // a skip above 0 fails, and the same request repeated right after it succeeds. Moving another
    // such row ahead of it would move the failure there.
    const std::vector<Page> pages = {
        {0, 10, false, "ok=true more=true 10 entries first " + first},
        {0, 10, true, "ok=true more=true 10 entries first " + first},
        {30, 10, false, "ok=true more=false 2 entries first Score(s=1309 r=31 p=12"},
        {1, 10, true, "ok=false more=false -"},
        {1, 10, true, "ok=true more=true 10 entries first Score(s=1337 r=2 p=12"},
        {1, 10, true, "ok=true more=true 10 entries first Score(s=1337 r=2 p=12"},
        {22, 10, false, "ok=true more=false 10 entries first Score(s=1317 r=23 p=12"},
        {2, 0, false, "ok=true more=false 30 entries first Score(s=1337 r=3 p=12"},
        {5, -1, true, "ok=true more=false 27 entries"},
        {32, 10, false, "ok=true more=false 0 entries"},
        {40, 10, false, "ok=true more=false 0 entries"},
    };
    for (const Page& p : pages) {
        const Journal got = scores(p.skip, p.limit, p.friends);
        // Stops before got[0] is read if no answer came, or if more than one did.
        ASSERT_EQ(got.size(), 1U) << p.skip << "/" << p.limit;
        // Only the start of the line is compared, so a row can leave out the fields it does not
        // pin down.
        EXPECT_EQ(got[0].substr(0, p.result.size()), p.result) << got[0];
    }
    // The counter stands at 1 although four rows asked for friends with a skip above 0, so it does
    // not rise again once the failure has been given.
    EXPECT_EQ(other.getTestGetScores(), 1);
    const Journal last = scores(30, 10, false);
    EXPECT_NE(last[0].find("last Score(s=1308 r=32 p=12"), std::string::npos) << last[0];
}

// Each of the two conditions is tried alone first: a skip without friends, then friends without a
// skip. Both succeed and leave the counter at 0; only the two together, in the last request, meet
// the failure.
TEST_F(OtherTest, TheFriendsFailureComesOnlyAfterTheFirstPageOfFriends) {
    EXPECT_EQ(scores(1, 5, false)[0].substr(0, 7), "ok=true");
    EXPECT_EQ(scores(0, 5, true)[0].substr(0, 7), "ok=true");
    EXPECT_EQ(other.getTestGetScores(), 0);
    EXPECT_EQ(scores(3, 5, true)[0], "ok=false more=false -");
}

TEST_F(OtherTest, OwnScore) {
    auto own = [&](bool friends) {
        return during([&] {
            lib.getScoreForLocalPlayer("main", friends, [this](std::optional<Score> s, bool ok) {
                journal.push_back(fmt::format("{} ok={}", s ? describe(*s) : "-", ok));
            });
        });
    };
    // Having no score among friends is a successful answer without a score, so callers must check
    // the optional as well as the flag.
    EXPECT_EQ(own(true), Journal{"- ok=true"});
    ASSERT_EQ(own(false).size(), 1U);
    // The 22 characters include the space after p=12, so a longer number starting with 12 would
    // not match.
    EXPECT_EQ(own(false)[0].substr(0, 22), "Score(s=1337 r=2 p=12 ");
}

// Only the requests with images count and fail. The plain list succeeds before and after the
// failure and leaves the counter alone, while the two image requests bring it to 2.
TEST_F(OtherTest, AchievementsWithImagesFailTheFirstTimeOnly) {
    auto load = [&](bool images) {
        return during([&] {
            auto onList = [this](std::optional<std::vector<Achievement>> list) {
                journal.push_back("list " + describeList(list));
            };
            if (!images) {
                lib.loadAchievements(onList, false, 0);
                return;
            }
            lib.getAchievements(onList, [this](const std::string& id, std::optional<std::string> bytes) {
                // Two things can be missing here, the bytes and a readable picture in them; both
                // end as "-" in the journal.
                const auto picture = bytes ? engine::Image::decode(*bytes) : std::nullopt;
                journal.push_back(
                    fmt::format("image {} {}", id,
                                picture ? fmt::format("{}x{}", picture->width, picture->height) : "-"));
            });
        });
    };
    const std::string samples =
        "list [Ach(id1 p=0 secret=false n=First steps d=A sample achievement. x=50 u=- m=-), "
        "Ach(id2 p=100 secret=false n=Completed d=A sample achievement, done. x=100 u=- m=-), "
        "Ach(id3 p=0 secret=true n=Hidden d=A secret sample achievement. x=-- u=- m=-)]";
    EXPECT_EQ(load(false), Journal{samples});
    EXPECT_EQ(other.getTestGetAchievements(), 0);
    // The failed request delivers a missing list and no image line, so a caller waiting for images
    // has to take the missing list as the end.
    EXPECT_EQ(load(true), Journal{"list -"});
    // The image of the second stream carries that stream's index, so it is not taken for a stale one.
    EXPECT_EQ(load(true), (Journal{samples, "image id2 20x20"}));
    // The index counts the failed stream too: two requests with images give 2, and the plain lists
    // add nothing.
    EXPECT_EQ(lib.getAchievementsImagesIndex(), 2);
    EXPECT_EQ(load(false), Journal{samples});
    EXPECT_EQ(other.getTestGetAchievements(), 2);
}

TEST_F(OtherTest, SavedGamesFindNothingAndSaveEverything) {
    // Loaded data comes back through this callback, registered under the name "qo", and not
    // through the load call. It therefore has to be set before loadStorageData, whose answer
    // arrives before that call returns.
    lib.setSavedGameCB("qo",
                       [this](const services::StorageData& d) {
                           journal.push_back(fmt::format("data {} ok={} user={} index={}", opt(d.sData),
                                                         d.isOK, d.userId, d.index));
                       },
                       {});
    // Finding no saved game is reported as ok=true with no text, which keeps a new player apart
    // from a failed load.
    EXPECT_EQ(during([&] { lib.loadStorageData("qo", "u1", false, true); }),
              Journal{"data - ok=true user=u1 index=0"});
    EXPECT_EQ(during([&] {
                  // Unlike a load, a save takes its own callback and answers there.
                  lib.setStorageData("qo", "text", false, 3, "u1", false,
                                     [this](bool ok) { journal.push_back(fmt::format("saved {}", ok)); });
              }),
              Journal{"saved true"});
}

TEST_F(OtherTest, UnansweredRequestsStayPending) {
    bool called = false;
    // The generic parameter pack accepts any arguments, so this one lambda fits callbacks of every
    // signature used below.
    auto never = [&called](auto&&...) { called = true; };
    lib.reportAchievement("id1", 100, false, never);
    lib.showAchievements(never);
    lib.setScore("main", 5);
    lib.showScores("main");
    lib.setPresence(true, "p", {});
    lib.cancelGetAchievementsImages();
    lib.logoutUser();
    misc.showAlert("T", "M", "OK", std::nullopt, never);
    misc.loadAssetData("ab_manifest_meta", true, never);
    misc.loadOnDemandAsset("tag", false, never, never);
    misc.addFBLoginCB(never, never, never, never);
    misc.fbLogin(true, false);
    misc.fbShare("https://s", std::nullopt, std::nullopt, std::nullopt, never);
    misc.vibrate(1, 2, 3, 4);
    misc.scheduleNotification("t", "d", std::nullopt, 1, 0);
    ads.loadReward();
    ads.loadInterstitial();
    other.getComponent<services::Store>(NComm::COMP_STORE, nullptr)
        .openStorePage(services::MarketInfo(1, "p"), false, false);
    other.getComponent<services::Social>(NComm::COMP_SOCIAL, nullptr)
        .share("t", services::MarketInfo(1, "p"), 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(called);
    // The two entries match the two calls on this component that were given a callback; the others
    // leave nothing to wait for.
    EXPECT_EQ(lib.pendingRequestCount(), 2U);
    // Entries are not counted per callback: the calls above hand this component the lambda nine
    // times, yet 4 requests are pending.
    EXPECT_EQ(misc.pendingRequestCount(), 4U);
    EXPECT_FALSE(misc.getLastFBLoginData());
    EXPECT_FALSE(ads.hasRewardAd());
}

TEST_F(OtherTest, DiscoveryRequestFindsTheSampleService) {
    services::Network& network = other.getComponent<services::Network>(NComm::COMP_NETWORK, nullptr);
    // The found service arrives through this lasting callback and the state through the one-time
    // callback below, so both must be in place before the request is sent.
    network.setServiceDiscoveryCB([this](const std::optional<services::DiscoveryServiceInfo>& s) {
        journal.push_back(s ? fmt::format("service {} {}", s->active, s->port) : "end");
    });
    // Registering the callback by hand yields the request id, which the raw send then passes on so
    // that the answer finds its way back.
    const std::int32_t id = network.addCallbacksOf(
        services::Network::BoolCB([this](bool ok) { journal.push_back(fmt::format("state {}", ok)); }));
    network.send(4, id);
    // The order is part of the check: the state is reported before the first service.
    EXPECT_EQ(journal, (Journal{"state true", "service true 1337"}));
}

TEST_F(OtherTest, RequestMissingAKeyItReadsThrowsToTheCaller) {
    // The map holds a list name but not the scope key, so the failure comes from that missing key
    // and not from missing data.
    const engine::Map withoutScope{{"l", "main"}};
    EXPECT_THROW(other.send(NComm::COMP_GAME_LIB, GameLib::GET_SCORES, 0, 0, 10, &withoutScope),
                 engine::KeyNotFound);
    // Null data behaves like a map without the key: the same exception, and no null access.
    EXPECT_THROW(other.send(NComm::COMP_GAME_LIB, GameLib::GET_SCORES, 0, 0, 10, nullptr),
                 engine::KeyNotFound);
    // Other components and unknown commands get no answer and raise nothing.
    for (std::int32_t component : {0, 2, 3, 6, 8}) {
        EXPECT_NO_THROW(other.send(component, 1, 1, 0, 0, nullptr));
    }
    EXPECT_NO_THROW(other.send(NComm::COMP_GAME_LIB, 99, 1, 0, 0, nullptr));
}

TEST_F(OtherTest, HasNoHttp) {
    EXPECT_EQ(other.receiver(), nullptr);
    // The call throws and does not report through its callback, so code that needs HTTP cannot run
    // on this backend unnoticed.
    EXPECT_THROW(other.onWWWRequest("https://example.com", std::nullopt, std::nullopt,
                                    [](std::optional<std::string>, std::optional<std::string>) {}),
                 std::logic_error);
}

TEST(OtherAvatar, IsA20By20RgbPng) {
    const std::string bytes = engine::crypto::base64Decode(Other::getTestAvatar());
    // A PNG starts with an 8-byte signature and the IHDR chunk: 4 bytes length, 4 type, 13 content
    // and 4 checksum, 33 in all. The fixed offsets read below need at least that many.
    ASSERT_GE(bytes.size(), 33U);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // The IHDR content starts at offset 16 with width and height of 4 bytes each, so the bit depth
    // is at 24 and the colour type at 25.
    EXPECT_EQ(static_cast<int>(bytes[24]), 8);  // bit depth
    EXPECT_EQ(static_cast<int>(bytes[25]), 2);  // colour type: RGB
    const auto picture = engine::Image::decode(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 20);
    EXPECT_EQ(picture->height, 20);
    // The decoder gives four channels per pixel even for this RGB picture, hence 20 * 20 * 4 =
    // 1600 and not 1200.
    EXPECT_EQ(picture->pixels.size(), 20U * 20U * 4U);
}

TEST(OtherBridge, IsWhatThePlatformValueOtherGives) {
    // The instance is shared by the whole process. Destroying it first removes one an earlier test
    // may have left, and destroying it at the end keeps this one from reaching later tests.
    NComm::destroyInstance();
    NComm::initInstance(NComm::Platform::Other);
    EXPECT_NE(dynamic_cast<Other*>(NComm::getInstance()), nullptr);
    NComm::destroyInstance();
}

}  // namespace
