// The friend-request manager against the fake friend-request service over HTTPS.
#include "services/FBRequestManager.h"

#include "services/WebServiceFixture.h"
#include "services/storage/FBStorageProvider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using services::FBRequestData;
using services::FBRequestManager;
using services::Misc;
using services::NComm;
using testing_support::FakeWebService;

namespace {

using Storage = testing_support::Observed<services::Storage2>;

// The sender's name is derived from the id, so tests need to state only the values that they
// compare.
FBRequestData request(const std::string& id, std::optional<std::string> type, const std::string& from) {
    FBRequestData r;
    r.reqId = id;
    r.data = std::move(type);
    r.fromId = from;
    r.fromName = "Friend " + from;
    return r;
}

class FBRequestManagerTest : public testing_support::WebServiceFixture {
protected:
    FBRequestManagerTest() { load({&game}); }
    // The members declared after the manager would be destroyed before it, and the game's
    // callbacks refer to them. Ending the manager first keeps those callbacks from outliving what
    // they use.
    ~FBRequestManagerTest() override { manager.reset(); }

    // The game core's callbacks: shows requests, records completed types and prizes; a type is reached
    // when it is in `reached`.
    void registerGame() {
        // The order of the callbacks matters: show a request, take completed types, tell whether a
        // type is reached, give a prize. The prize changes the game storage without committing it,
        // so the save counts in the tests are those of the manager.
        manager->setOnRequestCB(
            game, [this](const FBRequestData& r) { shown.push_back(r.reqId); },
            [this](const std::vector<std::string>& types) { completed.push_back(types); },
            [this](const std::string& type) { return reached.contains(type); },
            [this](const std::string& type) {
                prizes.push_back(type);
                game.set("orbs", game.get("orbs", std::int32_t{0}) + 100);
            });
    }
    [[nodiscard]] std::string store() { return engine::json::write(game.get("rst", engine::Value())); }
    // The completions posted so far, as "type<-users by user".
    [[nodiscard]] std::vector<std::string> completions() const {
        std::vector<std::string> found;
        for (const FakeWebService::Seen& s : service->seen(Endpoint::Requests)) {
            // Asking friends and completing a request post to the same endpoint. The "p" field
            // occurs only in completions, so it tells the two apart.
            if (s.field("p")) {
                found.push_back(fmt::format("{}<-{} by {}", *s.field("d"), *s.field("p"), *s.field("u")));
            }
        }
        return found;
    }
    // The request ids of the Facebook requests sent so far.
    [[nodiscard]] std::vector<services::NativeMessage> fbRequestsSent() const {
        std::vector<services::NativeMessage> found;
        for (const services::NativeMessage& m : sent(NComm::COMP_MISC, Misc::MISC_FB_COMMAND)) {
            // All Facebook commands share one message number, and the first argument says which of
            // them it is.
            if (m.arg1 == Misc::FB_REQUEST) {
                found.push_back(m);
            }
        }
        return found;
    }
    // Steps until every transfer but `left` has ended and its answer has been handled.
    void waitUntilTransfersLeft(int left) {
        // The worker count covers all running transfers, so one that the service is holding must
        // be included in the number passed. The three frames afterwards let the main thread deal
        // with the answers.
        ASSERT_TRUE(waitFor([&] { return engine::workers::running() == left; }));
        for (int i = 0; i < 3; ++i) {
            driver.step();
        }
    }

    Storage game{"pg", std::nullopt, false};
    std::unique_ptr<FBRequestManager> manager =
        std::make_unique<FBRequestManager>(core, misc(), service->host());
    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> completed;
    std::vector<std::string> prizes;
    std::set<std::string> reached;
};

}  // namespace

TEST_F(FBRequestManagerTest, AskingFriendsSendsAFacebookRequestAndRegistersItWithTheService) {
    fbLogin("a1");
    std::vector<bool> results;
    manager->requestFromFriends("fb_3_500", 3, "Help me", "Collect 500 orbs for me",
                                [&](bool ok) { results.push_back(ok); });
    ASSERT_EQ(fbRequestsSent().size(), 1u);
    // The message is copied because fbRequestsSent returns a temporary vector, and its request id
    // is needed for the reply.
    const services::NativeMessage sentRequest = fbRequestsSent()[0];
    EXPECT_EQ(sentRequest.data->find("d")->asString(), "fb_3_500") << "the type travels with the request";
    // Only after Facebook's reply with the request id and the invited friends does the manager
    // post to the service. The result callback then waits for the service's answer.
    bridge->reply(NComm::COMP_MISC, Misc::R_MISC_FB_COMMAND, sentRequest.reqId, Misc::FB_REQUEST, 1,
                  engine::Map{{"r", "req-1"}, {"l", engine::List{"f1", "f2", "f3"}}});
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});

    const std::vector<FakeWebService::Seen> seen = service->seen(Endpoint::Requests);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].names(), (std::vector<std::string>{"d", "i", "c", "a", "u"}));
    // The three ids are joined with commas, which form encoding turns into %2C. The count, the app
    // id and the asking user follow as fields of their own.
    EXPECT_EQ(seen[0].body, "d=fb_3_500&i=f1%2Cf2%2Cf3&c=3&a=app-4711&u=a1");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    ASSERT_EQ(service->asks().size(), 1u);
    EXPECT_EQ(service->asks()[0].invited, (std::vector<std::string>{"f1", "f2", "f3"}));
}

TEST_F(FBRequestManagerTest, AskingFriendsFailsWithoutALoginWithFriendsOrWhenAStepFails) {
    struct Case {
        const char* what;
        std::optional<bool> friendsPerm;  // none: no login
        std::optional<FakeWebService::Scripted> serviceReply;
        bool facebookSends;
        bool posted;
    };
    // The rows fail at successive stages: before Facebook is asked, at Facebook's reply, and at
    // the service. The last flag is true only for the three rows that get as far as a post.
    const std::vector<Case> cases{
        {"no Facebook login", std::nullopt, std::nullopt, false, false},
        {"no friends permission", false, std::nullopt, false, false},
        {"Facebook gives no request id", true, std::nullopt, false, false},
        {"the service answers an error status", true, FakeWebService::Scripted{500, "ok"}, true, true},
        {"the service answers an empty body", true, FakeWebService::Scripted{200, ""}, true, true},
        {"the service does not answer in time", true, FakeWebService::Scripted{200, "", true}, true, true},
    };
    for (const Case& c : cases) {
        if (c.friendsPerm) {
            fbLogin("a1", *c.friendsPerm);
        } else {
            fbLogout();
        }
        if (c.serviceReply) {
            service->script(Endpoint::Requests, *c.serviceReply);
        }
        // Messages and posts add up over the whole loop, so each row is measured against the
        // counts taken just before it.
        const std::size_t fbBefore = fbRequestsSent().size();
        const std::size_t postsBefore = service->count(Endpoint::Requests);
        std::vector<bool> results;
        manager->requestFromFriends("fb_6_100", 6, std::nullopt, "Help",
                                    [&](bool ok) { results.push_back(ok); });
        if (fbRequestsSent().size() > fbBefore) {
            const services::NativeMessage m = fbRequestsSent().back();
            if (c.facebookSends) {
                // The short timeout is set around the reply because handling it starts the post to
                // the service. It is put back directly afterwards so that later rows keep the
                // normal limit.
                setRequestTimeout(c.serviceReply && c.serviceReply->hang ? kShortTimeout : kRequestTimeout);
                bridge->reply(NComm::COMP_MISC, Misc::R_MISC_FB_COMMAND, m.reqId, Misc::FB_REQUEST, 1,
                              engine::Map{{"r", "req"}, {"l", engine::List{"f1"}}});
                setRequestTimeout(kRequestTimeout);
            } else {
                bridge->reply(NComm::COMP_MISC, Misc::R_MISC_FB_COMMAND, m.reqId, Misc::FB_REQUEST, 2,
                              engine::Map{{"e", "cancelled"}});
            }
        }
        ASSERT_TRUE(waitFor([&] { return !results.empty(); })) << c.what;
        EXPECT_EQ(results, std::vector<bool>{false}) << c.what;
        // The first three rows must leave the post count unchanged and the last three must raise
        // it by one, even though the game hears the same false in all six.
        EXPECT_EQ(service->count(Endpoint::Requests), postsBefore + (c.posted ? 1 : 0)) << c.what;
    }
}

TEST_F(FBRequestManagerTest, IncomingRequestsAreShownStoredOnceOrCompletedAtOnceWhenAlreadyReached) {
    fbLogin("me");
    registerGame();
    reached = {"fb_6_100"};
    // Type fb_6_100 is already reached, so r2 and r4 are not shown but completed together in one
    // post for f2 and f3. The open type fb_3_500 gets f1 from both r1 and r3 but stores that
    // sender once, followed by f4 from r5. The untyped r0 is shown and not stored.
    manager->parseRequestData({
        request("r1", "fb_3_500", "f1"),
        request("r0", std::nullopt, "f9"),
        request("r2", "fb_6_100", "f2"),
        request("r3", "fb_3_500", "f1"),
        request("r4", "fb_6_100", "f3"),
        request("r5", "fb_3_500", "f4"),
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"r0", "r1", "r3", "r5"}))
        << "untyped at once, then the open ones by type in arrival order, the repeated sender twice";
    EXPECT_EQ(store(), R"({"fb_3_500":["f1","f4"]})");
    ASSERT_TRUE(waitFor([&] { return game.saves == 1 && completions().size() == 1; }));
    EXPECT_EQ(completions(), (std::vector<std::string>{"fb_6_100<-f2,f3 by me"}));
    EXPECT_EQ(service->seen(Endpoint::Requests)[0].names(), (std::vector<std::string>{"d", "p", "a", "u"}));
    EXPECT_TRUE(prizes.empty()) << "a target reached before the request came gives no prize";

    // Only requests that add a sender are committed.
    manager->parseRequestData({request("r6", "fb_3_500", "f4")});
    EXPECT_EQ(shown.back(), "r6");
    // Time is let pass so that a commit would have had its chance; the save count must still be
    // the 1 from the first list.
    advance(1);
    EXPECT_EQ(game.saves, 1);
}

TEST_F(FBRequestManagerTest, ReachedTargetsAreRewardedOnceEveryReplyOfTheCheckHasArrived) {
    fbLogin("me");
    registerGame();
    manager->parseRequestData(
        {request("r1", "fb_3_500", "f1"), request("r2", "fb_6_100", "f2"), request("r3", "fb_3_500", "f3")});
    ASSERT_TRUE(waitFor([&] { return game.saves == 1; }));
    reached = {"fb_3_500", "fb_6_100"};

    // The first type's completion is accepted at once; the second's is held and then fails.
    service->holdNext(Endpoint::Requests, std::pair<std::string, std::string>{"d", "fb_6_100"});
    service->script(Endpoint::Requests,
                    {500, "", false, std::pair<std::string, std::string>{"d", "fb_6_100"}});
    manager->checkCompletedRequests();
    // Both completions have been posted and one is held by the service, which shows that the
    // second did not wait for the answer to the first.
    ASSERT_TRUE(waitFor([&] { return service->held() == 1 && service->count(Endpoint::Requests) == 2; }));
    waitUntilTransfersLeft(1);
    EXPECT_TRUE(prizes.empty()) << "prizes wait for every reply of the check";
    EXPECT_EQ(store(), R"({"fb_3_500":["f1","f3"],"fb_6_100":["f2"]})") << "and so does the removal";

    // A check while the first one runs posts nothing that is already on its way.
    manager->checkCompletedRequests();
    // The first type has been accepted but not yet removed, and the second is still being held.
    // Neither may be posted again, so the count stays at two after this check.
    advance(1);
    EXPECT_EQ(service->count(Endpoint::Requests), 2u);

    service->release();
    // The held post now ends with status 500. With both answers in, the accepted type earns its
    // prize and leaves the store, while the failed one does neither.
    ASSERT_TRUE(waitFor([&] { return prizes.size() == 1; }));
    EXPECT_EQ(prizes, std::vector<std::string>{"fb_3_500"});
    EXPECT_EQ(store(), R"({"fb_6_100":["f2"]})") << "the failed type stays for the next check";
    EXPECT_EQ(game.get("orbs", std::int32_t{0}), 100);
    ASSERT_TRUE(waitFor([&] { return game.saves == 2; })) << "one commit with the prize and the removal";
    EXPECT_THAT(completions(), testing::UnorderedElementsAre("fb_3_500<-f1,f3 by me", "fb_6_100<-f2 by me"))
        << "posted side by side";

    // The scripted failure was used up by the earlier post, so this third one succeeds. The
    // remaining type is rewarded and the store becomes an empty map.
    manager->checkCompletedRequests();
    ASSERT_TRUE(waitFor([&] { return prizes.size() == 2; }));
    EXPECT_EQ(prizes, (std::vector<std::string>{"fb_3_500", "fb_6_100"}));
    EXPECT_EQ(store(), "{}");
    manager->checkCompletedRequests();
    advance(1);
    EXPECT_EQ(service->count(Endpoint::Requests), 3u) << "nothing left to complete";
}

TEST_F(FBRequestManagerTest, ARequestArrivingWhileItsTypeIsCompletedWaitsForItsOwnCompletion) {
    fbLogin("me");
    registerGame();
    manager->parseRequestData({request("r1", "fb_3_500", "f1")});
    reached = {"fb_3_500"};
    // The post is held after it has been sent with f1 as its only sender, which leaves time to
    // change the store while its answer is outstanding.
    service->holdNext(Endpoint::Requests);
    manager->checkCompletedRequests();
    ASSERT_TRUE(waitFor([&] { return service->held() == 1; }));
    // The player falls below the target again (orbs spent) and another friend's request comes in.
    reached.clear();
    manager->parseRequestData({request("r2", "fb_3_500", "f2")});
    service->release();
    // The prize is still paid although the target is no longer reached, because what counts is the
    // state when the check posted the completion. Only f1 was in that post, so f2 has to remain.
    ASSERT_TRUE(waitFor([&] { return prizes.size() == 1; }));
    EXPECT_EQ(store(), R"({"fb_3_500":["f2"]})") << "only the posted sender is removed";
}

TEST_F(FBRequestManagerTest, AStoredTypeWithoutSendersIsNotCompletedAndEarnsNothing) {
    fbLogin("me");
    registerGame();
    // The store is written directly because a request that arrives in the normal way brings its
    // sender along and would not produce an empty list.
    game.set("rst", engine::json::parse(R"({"fb_3_500":[],"fb_6_100":["f1"]})"));
    reached = {"fb_3_500", "fb_6_100"};
    manager->checkCompletedRequests();
    ASSERT_TRUE(waitFor([&] { return prizes.size() == 1; }));
    EXPECT_EQ(prizes, std::vector<std::string>{"fb_6_100"});
    EXPECT_EQ(completions(), std::vector<std::string>{"fb_6_100<-f1 by me"});
}

TEST_F(FBRequestManagerTest, WithoutALoginCompletionsFailAndTheirTypesStay) {
    registerGame();
    manager->parseRequestData({request("r1", "fb_3_500", "f1")});
    reached = {"fb_3_500"};
    manager->checkCompletedRequests();
    advance(1);
    // Without a user there is nobody to post for, so the completion fails before any transfer. The
    // type must stay stored, since the check after the login has to find it again.
    EXPECT_EQ(service->count(Endpoint::Requests), 0u);
    EXPECT_TRUE(prizes.empty());
    EXPECT_EQ(store(), R"({"fb_3_500":["f1"]})");

    fbLogin("me");
    manager->checkCompletedRequests();
    ASSERT_TRUE(waitFor([&] { return prizes.size() == 1; }));
}

TEST_F(FBRequestManagerTest, AFailedCompletionOfAnAlreadyReachedRequestIsPostedAgainAtTheNextCheck) {
    fbLogin("me");
    registerGame();
    reached = {"fb_3_500"};
    // The target is reached before the requests arrive, so the completion is posted straight from
    // parseRequestData, and the scripted 503 makes this first attempt fail.
    service->script(Endpoint::Requests, {503, "busy"});
    manager->parseRequestData({request("r1", "fb_3_500", "f1"), request("r2", "fb_3_500", "f2")});
    ASSERT_TRUE(waitForLog("Friend-request post failed", 1));

    manager->checkCompletedRequests();
    ASSERT_TRUE(waitFor([&] { return completions().size() == 2; }));
    // The answer to the repeated post must have been handled before the next check. Otherwise that
    // check might stay quiet merely because the post was still on its way, and would not show that
    // the completion is finished.
    waitUntilTransfersLeft(0);
    EXPECT_EQ(completions(), (std::vector<std::string>{"fb_3_500<-f1,f2 by me", "fb_3_500<-f1,f2 by me"}));
    EXPECT_TRUE(prizes.empty());
    EXPECT_TRUE(shown.empty());
    manager->checkCompletedRequests();
    advance(1);
    EXPECT_EQ(completions().size(), 2u) << "posted until the service took it, then no more";
}

TEST_F(FBRequestManagerTest, DataArrivingBeforeTheGameRegistersIsHeldAndReplayedWhole) {
    // handleRequestData and handleRequestsCompleted hold what arrives until callbacks exist,
    // unlike the direct parseRequestData used in other tests. The lists overlap: r1 is in both and
    // is shown once at the replay, after the untyped r0.
    manager->handleRequestData({request("r1", "fb_3_500", "f1"), request("r0", std::nullopt, "f9")});
    manager->handleRequestData({request("r1", "fb_3_500", "f1"), request("r2", "fb_6_100", "f2")});
    // One report can name several types, separated by commas. It reaches the game as a single call
    // with a list of two, and reports held separately are replayed as separate calls.
    manager->handleRequestsCompleted("fb_3_500,fb_6_100");
    manager->handleRequestsCompleted("");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(completed.empty());

    registerGame();
    EXPECT_EQ(shown, (std::vector<std::string>{"r0", "r1", "r2"})) << "both lists, each request once";
    EXPECT_EQ(completed, (std::vector<std::vector<std::string>>{{"fb_3_500", "fb_6_100"}, {""}}));

    manager->handleRequestsCompleted("fb_6_100");
    EXPECT_EQ(completed.back(), std::vector<std::string>{"fb_6_100"}) << "delivered at once now";
    manager->handleRequestData({request("r3", std::nullopt, "f8")});
    EXPECT_EQ(shown.back(), "r3");
}

TEST_F(FBRequestManagerTest, MergingAnotherVersionsStoreUnitesSendersAndSkipsReachedTypes) {
    registerGame();
    manager->parseRequestData({request("r1", "fb_3_500", "f1"), request("r2", "local", "f9")});
    ASSERT_TRUE(waitFor([&] { return game.saves == 1; }));
    reached = {"fb_6_100"};
    // The stored sender f1 stays first and the new f2 is added behind it. The reached fb_6_100 is
    // left out, "other" is taken over, "local" stays although the merged data lacks it, and "bad"
    // is skipped because 7 is not a list.
    manager->mergeData(
        engine::json::parse(R"({"fb_3_500":["f2","f1"],"fb_6_100":["f3"],"other":["f4"],"bad":7})").asMap());
    EXPECT_EQ(store(), R"({"fb_3_500":["f1","f2"],"local":["f9"],"other":["f4"]})");
    advance(1);
    EXPECT_EQ(game.saves, 1) << "the conflict handling commits, not the merge";

    // A merge skips entries of the wrong kind, but the manager's own store must be a map. A plain
    // string there makes the check throw instead of being taken for an empty store.
    game.set("rst", engine::Value("broken"));
    EXPECT_THROW(manager->checkCompletedRequests(), engine::TypeError) << "this device's own store is strict";
}

TEST_F(FBRequestManagerTest, FriendsCompleteARequestAndTheAskingPlayerHearsOfItOnce) {
    // The asking player's device: a cloud storage with the web storage provider, and the completed types
    // handed to the manager as the facade does.
    auto provider = std::make_shared<services::FBStorageProvider>(service->host());
    services::CloudStorage2& progress = makeStorage({provider});
    bind(progress, "g1");
    // Only the last of the four callbacks is filled. It receives the completed types that come
    // with the storage replies and passes them to the manager.
    misc().addFBLoginCB({}, {}, {},
                        [this](const std::string& types) { manager->handleRequestsCompleted(types); });
    registerGame();

    fbLogin("a1");
    ASSERT_TRUE(waitFor([&] { return provider->isAvailable(); }));
    std::vector<bool> asked;
    manager->requestFromFriends("fb_3_500", 3, "Help", "Collect 500 orbs",
                                [&](bool ok) { asked.push_back(ok); });
    bridge->reply(NComm::COMP_MISC, Misc::R_MISC_FB_COMMAND, fbRequestsSent().back().reqId, Misc::FB_REQUEST,
                  1, engine::Map{{"r", "req-1"}, {"l", engine::List{"f1", "f2", "f3"}}});
    ASSERT_TRUE(waitFor([&] { return asked == std::vector<bool>{true}; }));

    // Each friend receives the request on this same device in turn, reaches the target and completes it.
    reached = {"fb_3_500"};
    int friendNumber = 0;
    for (const std::string friendId : {"f1", "f2", "f3"}) {
        fbLogin(friendId);
        ASSERT_TRUE(waitFor([&] { return provider->isAvailable(); })) << friendId;
        // The target must be open when the request arrives, or it would be completed at once
        // without a prize. Setting it as reached again afterwards makes the check pay one prize
        // for each friend.
        reached.clear();
        manager->parseRequestData({request("req-1-" + friendId, "fb_3_500", "a1")});
        reached = {"fb_3_500"};
        manager->checkCompletedRequests();
        ++friendNumber;
        ASSERT_TRUE(waitFor([&] { return prizes.size() == static_cast<std::size_t>(friendNumber); }))
            << friendId;
    }
    EXPECT_EQ(prizes, (std::vector<std::string>{"fb_3_500", "fb_3_500", "fb_3_500"}))
        << "one prize per friend";
    // The friends' own logins also fetch storage data, but the completed type belongs to the
    // asking player, so nothing may have been reported yet.
    EXPECT_TRUE(completed.empty());

    // The asking player's next storage reply reports the type, and only once.
    fbLogin("a1");
    ASSERT_TRUE(waitFor([&] { return provider->isAvailable() && !completed.empty(); }));
    EXPECT_EQ(completed, (std::vector<std::vector<std::string>>{{"fb_3_500"}}));
    // Saving progress brings a further exchange with the service, and the change of users after it
    // brings another login. Neither may report the type a second time.
    progress.set("or", 1).commit();
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 1; }));
    fbLogin("f1");
    fbLogin("a1");
    // The user id is part of the condition because availability alone could still describe the
    // login of f1.
    ASSERT_TRUE(waitFor([&] { return provider->isAvailable() && provider->getFBUser()->id == "a1"; }));
    EXPECT_EQ(completed.size(), 1u);
}
