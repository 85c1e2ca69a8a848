// The Facebook storage provider with a cloud storage, against the fake web service over HTTPS.
#include "services/storage/FBStorageProvider.h"

#include "engine/GameObject.h"
#include "services/WebServiceFixture.h"
#include "services/storage/FBStorageRequest.h"

#include <gtest/gtest.h>

using services::CloudStorage2;
using services::FBStorageProvider;
using testing_support::FakeWebService;

namespace {

// Each test gets its own provider, pointed at the fake service. The tests move time with advance()
// for the retry delays and use waitFor() for answers that come over real HTTPS, so a request count
// is meaningful only after the matching wait.
class FBStorageProviderTest : public testing_support::WebServiceFixture {
protected:
    // The storage with the provider, bound to the game-services user "g1".
    CloudStorage2& boundStorage() {
        CloudStorage2& storage = makeStorage({provider});
        bind(storage, "g1");
        return storage;
    }
    // Logs the Facebook user in and waits until the provider holds the service's copy.
    void loginAndLoad(const std::string& fbId) {
        fbLogin(fbId);
        // The id is compared as well, because availability alone could still stem from the user
        // before. A failed assertion here leaves this helper and not the calling test.
        ASSERT_TRUE(waitFor([&] { return provider->isAvailable() && provider->getFBUser()->id == fbId; }));
    }
    // The failed requests the provider has reported so far.
    [[nodiscard]] int failuresLogged() const {
        // Two wordings are added up because a failed request is logged as either a failed transfer
        // or a refused reply. With just one of them, waits on the other kind would run out.
        return log.count(engine::LogLevel::Warning, "Web storage request failed") +
               log.count(engine::LogLevel::Warning, "reply refused");
    }
    // Waits until the provider has handled one more failed request.
    void waitForNextFailure(int before) {
        // The caller must read failuresLogged() before it triggers the request. Read later, the
        // number could already include the failure, and the wait would look for one more that does
        // not come.
        ASSERT_TRUE(waitFor([&] { return failuresLogged() > before; }));
    }

    // The base fixture is constructed before this initialiser runs, so the service and its host
    // exist here. The storage and the test share the provider, which lets a test look at its state
    // directly.
    std::shared_ptr<FBStorageProvider> provider = std::make_shared<FBStorageProvider>(service->host());
};

}  // namespace

TEST_F(FBStorageProviderTest, TheFirstSavePostsTheEncryptedCopyWithTheVersionOfTheLoad) {
    CloudStorage2& storage = boundStorage();
    EXPECT_EQ(sent(services::NComm::COMP_MISC, services::Misc::MISC_FB_COMMAND).size(), 1u)
        << "the provider's registration asks for the silent login";
    EXPECT_FALSE(provider->isAvailable());

    loginAndLoad("fb1");
    // Available means that the load was answered, not that a copy exists: here the provider is
    // available with no data and version 0.
    EXPECT_EQ(provider->getData(), std::nullopt) << "the service has no copy yet";
    EXPECT_EQ(provider->getLastDataVersion(), 0);
    EXPECT_TRUE(merged.empty()) << "no copy, nothing for the storage";

    storage.set("or", 120).set("nm", "Zoë & co").commit();
    // The accepted save moves the version from 0 to 1, so waiting for the version is waiting for
    // the service's answer and not just for the post.
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 1; }));
    EXPECT_EQ(serverJson("fb1"), R"({"or":120,"nm":"Zoë & co"})")
        << "encrypted with the Facebook user's password";
    // The provider keeps the encrypted text exactly as the service stores it; serverJson() above
    // had to decrypt it.
    EXPECT_EQ(provider->getData(), service->copy(kApp, "fb1", kName)->data);

    const std::vector<FakeWebService::Seen> seen = service->seen(Endpoint::Storage);
    ASSERT_EQ(seen.size(), 2u);
    // A load has the three naming fields and no more. A save repeats them in the same order and
    // adds "d" and "v".
    EXPECT_EQ(seen[0].body, "a=app-4711&u=fb1&n=qo");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[1].names(), (std::vector<std::string>{"a", "u", "n", "d", "v"}));
    // The expected body is built from the provider's own cipher text, so this checks the field
    // order, the escaping and the version 0 taken from the load.
    EXPECT_EQ(seen[1].body,
              "a=app-4711&u=fb1&n=qo&d=" + services::FBStorageRequest::escape(*provider->getData()) + "&v=0");
    EXPECT_EQ(seen[1].body.find('+'), std::string::npos) << "Base64 signs are escaped";

    // A commit that changes nothing makes no copy; one that changes posts with the accepted version.
    storage.commit();
    storage.set("or", 121).commit();
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 2; }));
    // The load and two saves make three. A post for the commit without changes would have made it
    // four.
    EXPECT_EQ(service->count(Endpoint::Storage), 3u);
    EXPECT_EQ(service->seen(Endpoint::Storage)[2].field("v"), "1");
    EXPECT_EQ(serverJson("fb1"), R"({"or":121,"nm":"Zoë & co"})");
}

TEST_F(FBStorageProviderTest, AFacebookUserChangeLoadsThatUsersCopyIntoTheStorage) {
    // The versions 3 and 9 differ so that the provider's version alone tells whose copy it holds.
    service->putCopy(kApp, "fb1", kName, encrypted(R"({"or":100,"sh":"s1"})", "fb1"), 3);
    service->putCopy(kApp, "fb2", kName, encrypted(R"({"or":700})", "fb2"), 9);
    CloudStorage2& storage = boundStorage();

    loginAndLoad("fb1");
    ASSERT_TRUE(waitFor([&] { return storage.get("or", std::int32_t{0}) == 100; }));
    EXPECT_EQ(storage.get("sh", engine::Value()), engine::Value("s1"));
    // Wait for the storage to settle before counting. While the merge is still running, a needless
    // post might be yet to come and the count of 1 would prove nothing.
    ASSERT_TRUE(waitFor([&] { return !storage.isInConflict() && storage.canLoadData(); }));
    EXPECT_EQ(service->count(Endpoint::Storage), 1u)
        << "the merged document equals the copy: nothing to post";
    EXPECT_EQ(provider->getLastDataVersion(), 3);

    // The same user again changes nothing; a diverted login is ignored entirely.
    const std::size_t loads = service->count(Endpoint::Storage);
    fbLogin("fb1");
    // This login differs in both the user and the app id. If it were taken, a load for "fb9" would
    // be sent and the checks below would see the count and the user change.
    fbLogin("fb9", true, true, "other-app");
    advance(1);
    EXPECT_EQ(service->count(Endpoint::Storage), loads);
    EXPECT_EQ(provider->getFBUser()->id, "fb1");

    loginAndLoad("fb2");
    // The copy arrives with version 9 and "or" 700. The storage still holds "sh" from fb1, so the
    // merged document differs from the copy, is posted with version 9 and is accepted as 10.
    ASSERT_TRUE(waitFor(
        [&] { return storage.get("or", std::int32_t{0}) == 700 && provider->getLastDataVersion() == 10; }));
    EXPECT_EQ(serverJson("fb2"), R"({"or":700,"sh":"s1"})") << "the document merged for g1, kept under fb2";
    EXPECT_EQ(serverJson("fb1"), R"({"or":100,"sh":"s1"})") << "fb1's copy is left alone";
    EXPECT_EQ(serverVersion("fb1"), 3);
    for (const FakeWebService::Seen& s : service->seen(Endpoint::Storage)) {
        EXPECT_EQ(s.field("a"), kApp) << "the app id of the first login is kept";
    }
    // The pushes for both logins are checked, those after the copy of fb1 and those after the copy
    // of fb2.
    for (const services::NativeMessage& push : pushes()) {
        EXPECT_EQ(push.arg1, 0) << "a copy from the service is not a real conflict: no resolve";
    }

    // A logout takes away the copy and the crypt user together with the availability, so nothing
    // of the old session is left to read.
    fbLogout();
    EXPECT_FALSE(provider->isAvailable());
    EXPECT_EQ(provider->getData(), std::nullopt);
    EXPECT_EQ(provider->getCryptUser(), std::nullopt);
}

TEST_F(FBStorageProviderTest, AConflictReturnsTheServersCopyToTheStorageWhichMergesAndSavesItBack) {
    service->putCopy(kApp, "fb1", kName, encrypted(R"({"or":100})", "fb1"), 1);
    CloudStorage2& storage = boundStorage();
    loginAndLoad("fb1");
    ASSERT_TRUE(waitFor([&] { return storage.get("or", std::int32_t{0}) == 100; }));
    EXPECT_EQ(provider->getLastDataVersion(), 1);

    // Another device saves meanwhile; this device's next save then carries an older version.
    service->putCopy(kApp, "fb1", kName, encrypted(R"({"or":500,"ar":"a7"})", "fb1"), 7);
    const std::size_t pushesBefore = pushes().size();
    // The first load has already put one merge in this list. Emptied here, it counts just what the
    // conflict brings.
    merged.clear();
    storage.set("or", 150).set("lv", 3).commit();
    // The save goes out with version 1 while the service is at 7, so it is refused together with
    // the server's copy. The storage merges that copy and posts again with 7, which the service
    // accepts as 8.
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 8; }));
    // Each side contributes: "or" is 500 from the server against the local 150, "lv" exists just
    // locally and "ar" just on the server.
    EXPECT_EQ(serverJson("fb1"), R"({"or":500,"lv":3,"ar":"a7"})");
    ASSERT_EQ(merged.size(), 1u) << "the server's copy was merged once";
    // What reaches the storage is the server's document as it stood, before the local "lv" joined
    // it.
    EXPECT_EQ(engine::json::write(engine::Value(merged[0])), R"({"or":500,"ar":"a7"})");
    EXPECT_EQ(storage.get("or", std::int32_t{0}), 500);

    const std::vector<FakeWebService::Seen> seen = service->seen(Endpoint::Storage);
    ASSERT_EQ(seen.size(), 3u) << "load, refused save, merged save";
    EXPECT_EQ(seen[1].field("v"), "1");
    EXPECT_EQ(seen[2].field("v"), "7") << "the merged copy carries the server's version";
    ASSERT_GT(pushes().size(), pushesBefore);
    // Starting at pushesBefore leaves out the pushes of the first load, so the loop judges those
    // of the conflict.
    for (std::size_t i = pushesBefore; i < pushes().size(); ++i) {
        EXPECT_EQ(pushes()[i].arg1, 0) << "a not-real conflict: the merged save is not a resolve";
    }
}

TEST_F(FBStorageProviderTest, EveryUnusableLoadReplyIsAskedAgainAfterAMinuteAndNeverTakenAsACopy) {
    struct Case {
        const char* what;
        FakeWebService::Scripted reply;
        bool counted;
    };
    // A bad status, an empty body and a missing answer are not counted; a 200 whose body can't be
    // decoded is. The first row has a usable body under status 500, which shows that the status is
    // judged first. 4294967296 is 2 to the power of 32 and would turn into 0 if it were cut to 32
    // bits.
    const std::vector<Case> cases{
        {"an HTTP error status with a usable body", {500, R"({"v":3,"d":"x"})"}, false},
        {"not found", {404, ""}, false},
        {"an empty body", {200, ""}, false},
        {"no answer in time", {200, "", true}, false},
        {"not JSON", {200, "<html>busy</html>"}, true},
        {"JSON that is no object", {200, R"(["v",1])"}, true},
        {"an empty object", {200, "{}"}, true},
        {"no version", {200, R"({"d":"x"})"}, true},
        {"a version of the wrong kind", {200, R"({"v":true,"d":"x"})"}, true},
        {"a version outside 32 bits", {200, R"({"v":4294967296,"d":"x"})"}, true},
        {"a version text that is no number", {200, R"({"v":"12abc","d":"x"})"}, true},
    };
    makeStorage({provider});
    int user = 0;
    for (const Case& c : cases) {
        // A new user for each row starts the failure count at zero, so the expected 0 or 1 below
        // belongs to this row alone.
        const std::string fbId = "fb" + std::to_string(++user);
        // The scripted reply answers one request. The retry then meets this real copy with version
        // 4 and can succeed.
        service->putCopy(kApp, fbId, kName, encrypted(R"({"or":1})", fbId), 4);
        service->script(Endpoint::Storage, c.reply);
        const std::size_t before = service->count(Endpoint::Storage);
        const int failures = failuresLogged();
        // The short timeout spares the hanging row a long wait. It is put back right after the
        // login, so the load must take its timeout while fbLogin() runs, and the retry gets the
        // usual one.
        setRequestTimeout(c.reply.hang ? kShortTimeout : kRequestTimeout);
        fbLogin(fbId);
        setRequestTimeout(kRequestTimeout);
        waitForNextFailure(failures);
        EXPECT_FALSE(provider->isAvailable()) << c.what;
        EXPECT_EQ(provider->countedLoadFailures(), c.counted ? 1 : 0) << c.what;

        // The two steps bracket the delay: half a second before it is over nothing may have been
        // sent, and half a second after it the retry must go out.
        advance(FBStorageProvider::LOAD_RETRY_SECONDS - 0.5);
        EXPECT_EQ(service->count(Endpoint::Storage), before + 1) << c.what << ": not before a minute";
        advance(1);
        ASSERT_TRUE(waitFor([&] { return provider->isAvailable(); })) << c.what;
        EXPECT_EQ(service->count(Endpoint::Storage), before + 2) << c.what;
        EXPECT_EQ(provider->getLastDataVersion(), 4) << c.what;
        // The data is the real copy from the service and not the "x" that several of the refused
        // replies carried.
        EXPECT_EQ(decrypted(*provider->getData(), fbId), R"({"or":1})") << c.what;
    }
}

TEST_F(FBStorageProviderTest, CountedLoadFailuresStopAfterFiveRetriesUntilAnotherUserLogsIn) {
    makeStorage({provider});
    // Six of these are counted and two are not, the 503 and the empty body. The last one is the
    // sixth counted failure, so the retries end exactly with the end of the list.
    const std::vector<FakeWebService::Scripted> replies{
        {200, "{}"}, {503, "down"}, {200, "{}"}, {200, "no"},
        {200, ""},   {200, "{}"},   {200, "[]"}, {200, "{}"},
    };
    for (const FakeWebService::Scripted& reply : replies) {
        service->script(Endpoint::Storage, reply);
    }
    fbLogin("fb1");
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // The failure must be logged before time moves on, because the retry delay starts with it.
        // Advancing earlier would use up the time before the retry is even planned.
        ASSERT_TRUE(waitFor([&] { return failuresLogged() == static_cast<int>(i) + 1; })) << i;
        EXPECT_EQ(service->count(Endpoint::Storage), i + 1);
        advance(FBStorageProvider::LOAD_RETRY_SECONDS + 0.5);
    }
    // Ten more delays pass without a request, so the retries have stopped and are not merely late.
    advance(10 * FBStorageProvider::LOAD_RETRY_SECONDS);
    EXPECT_EQ(service->count(Endpoint::Storage), replies.size())
        << "six counted failures and two transport failures: five counted retries, two others";
    EXPECT_EQ(provider->countedLoadFailures(), 6);
    EXPECT_FALSE(provider->isAvailable());

    // Logging in as the same user neither loads nor clears the count, so it is no way around the
    // limit.
    fbLogin("fb1");
    advance(FBStorageProvider::LOAD_RETRY_SECONDS + 1);
    EXPECT_EQ(service->count(Endpoint::Storage), replies.size()) << "the same user again changes nothing";

    // The scripted replies are used up by now, so the load for fb2 gets the service's ordinary
    // answer.
    loginAndLoad("fb2");
    EXPECT_EQ(provider->countedLoadFailures(), 0) << "another user starts over";
}

TEST_F(FBStorageProviderTest, ALoadWithoutACopyMakesTheProviderAvailableAndTheNextSaveCarriesItsVersion) {
    CloudStorage2& storage = boundStorage();
    // The replies are used in the order they are scripted: the first answers the load, with a
    // version as text and no data, the second accepts the save.
    service->script(Endpoint::Storage, {200, R"({"v":"5"})"});
    service->script(Endpoint::Storage, {200, R"({"v":6,"o":1})"});
    loginAndLoad("fb1");
    EXPECT_EQ(provider->getData(), std::nullopt);
    EXPECT_TRUE(merged.empty()) << "nothing is forwarded once the storage has a user";

    storage.set("or", 1).commit();
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 6; }));
    // Entry 0 is the load and entry 1 the save. Version 5 came without a copy and is still the one
    // the save must name.
    EXPECT_EQ(service->seen(Endpoint::Storage)[1].field("v"), "5");
}

TEST_F(FBStorageProviderTest, EveryUnusableSaveReplyIsPostedAgainAfterTenSecondsWithTheSameCopy) {
    struct Case {
        const char* what;
        FakeWebService::Scripted reply;
        bool counted;
    };
    // The division is the same as for loads, with one more counted case: a reply with a good
    // version that neither accepts nor reports a conflict. 1.0 and -2147483649 show that "o" does
    // not help when the version is unusable.
    const std::vector<Case> cases{
        {"an HTTP error status with an accepting body", {502, R"({"v":1,"o":1})"}, false},
        {"an empty body", {200, ""}, false},
        {"no answer in time", {200, "", true}, false},
        {"not JSON", {200, "o"}, true},
        {"an empty object", {200, "{}"}, true},
        {"accepted without a version", {200, R"({"o":1})"}, true},
        {"a version of the wrong kind", {200, R"({"v":1.0,"o":1})"}, true},
        {"a version outside 32 bits", {200, R"({"v":-2147483649,"o":1})"}, true},
        {"neither accepted nor a conflict", {200, R"({"v":1})"}, true},
    };
    CloudStorage2& storage = boundStorage();
    int user = 0;
    for (const Case& c : cases) {
        const std::string fbId = "fb" + std::to_string(++user);
        // The login has to finish before the reply is scripted; otherwise the load would take the
        // reply meant for the save.
        loginAndLoad(fbId);
        service->script(Endpoint::Storage, c.reply);
        const int failures = failuresLogged();
        const std::size_t before = service->count(Endpoint::Storage);
        setRequestTimeout(c.reply.hang ? kShortTimeout : kRequestTimeout);
        // The number differs in each row, so the commit has a change to save and produces a new
        // copy.
        storage.set("n", user).commit();
        // The timeout is put back after the post has arrived at the service, since the post need
        // not go out within commit() itself.
        ASSERT_TRUE(waitFor([&] { return service->count(Endpoint::Storage) == before + 1; })) << c.what;
        setRequestTimeout(kRequestTimeout);
        waitForNextFailure(failures);
        EXPECT_EQ(provider->getLastDataVersion(), 0) << c.what << ": no version taken";
        EXPECT_EQ(provider->countedSaveFailures(), c.counted ? 1 : 0) << c.what;
        // No user in this test has a copy at the service, so the loads merge nothing and an entry
        // here could come just from a bad save reply.
        EXPECT_TRUE(merged.empty()) << c.what << ": nothing reaches the storage";

        advance(FBStorageProvider::SAVE_RETRY_SECONDS - 0.5);
        EXPECT_EQ(service->count(Endpoint::Storage), before + 1) << c.what << ": not before ten seconds";
        advance(1);
        ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 1; })) << c.what;
        const std::vector<FakeWebService::Seen> seen = service->seen(Endpoint::Storage);
        ASSERT_EQ(seen.size(), before + 2) << c.what;
        // The whole body is compared, so the retry repeats the cipher text and the version 0 as
        // well. The document is not encrypted or numbered afresh.
        EXPECT_EQ(seen[before + 1].body, seen[before].body) << c.what << ": the same copy again";
        EXPECT_EQ(serverJson(fbId), fmt::format(R"({{"n":{}}})", user)) << c.what;
    }
}

TEST_F(FBStorageProviderTest, CountedSaveFailuresStopAfterFiveRetriesButEachNewCopyStillPostsOnce) {
    CloudStorage2& storage = boundStorage();
    loginAndLoad("fb1");
    // Again six counted failures, with the 500 as the one that is not counted. A version without
    // "o" and an "o" without a version are both among the counted ones.
    const std::vector<FakeWebService::Scripted> replies{
        {200, R"({"v":0})"}, {200, "{}"}, {500, ""},   {200, "x"},
        {200, R"({"o":1})"}, {200, "[]"}, {200, "{}"},
    };
    for (const FakeWebService::Scripted& reply : replies) {
        service->script(Endpoint::Storage, reply);
    }
    storage.set("or", 1).commit();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        ASSERT_TRUE(waitFor([&] { return failuresLogged() == static_cast<int>(i) + 1; })) << i;
        advance(FBStorageProvider::SAVE_RETRY_SECONDS + 0.5);
    }
    advance(10 * FBStorageProvider::SAVE_RETRY_SECONDS);
    // One load and seven posts make eight requests: each failure but the last is followed by a
    // retry.
    EXPECT_EQ(service->count(Endpoint::Storage), 1 + replies.size())
        << "the load, then seven posts of one copy";
    EXPECT_EQ(provider->countedSaveFailures(), 6);

    // A counted failure is not asked again now, but a new copy is posted.
    service->script(Endpoint::Storage, {200, "{}"});
    storage.set("or", 2).commit();
    // This is the eighth failure logged. Five more delays without a post show that the new copy
    // did not clear the count: it gets its one post and no retry.
    ASSERT_TRUE(waitFor([&] { return failuresLogged() == static_cast<int>(replies.size()) + 1; }));
    advance(5 * FBStorageProvider::SAVE_RETRY_SECONDS);
    EXPECT_EQ(service->count(Endpoint::Storage), 2 + replies.size());
    storage.set("or", 3).commit();
    // Nothing is scripted any more, so the third copy meets the real service. No earlier post was
    // stored, so it is accepted as version 1.
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 1; }));
    EXPECT_EQ(serverJson("fb1"), R"({"or":3})");
}

TEST_F(FBStorageProviderTest, ASaveReplyOvertakenByANewerCopyIsDropped) {
    CloudStorage2& storage = boundStorage();
    loginAndLoad("fb1");
    service->holdNext(Endpoint::Storage);
    storage.set("or", 1).commit();
    // The first save must be the one held before the second commit is made. Otherwise the hold
    // could catch the newer save and the order under test would be lost.
    ASSERT_TRUE(waitFor([&] { return service->held() == 1; }));
    storage.set("or", 2).commit();
    // The first save has no answer yet, so the second also names version 0. The service has stored
    // nothing so far and accepts it as 1.
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 1; }))
        << "the second save was accepted";
    ASSERT_EQ(serverJson("fb1"), R"({"or":2})");

    // The first save now meets version 1 and is refused with the second's copy; that answer is stale.
    service->release();
    ASSERT_TRUE(waitForLog("overtaken by a newer copy is dropped", 1));
    EXPECT_EQ(provider->getLastDataVersion(), 1);
    EXPECT_TRUE(merged.empty()) << "the refusal did not reach the storage";
    EXPECT_EQ(serverJson("fb1"), R"({"or":2})");
    // Three delays give a retry of the dropped save ample time to appear. The load and the two
    // saves remain the only requests.
    advance(3 * FBStorageProvider::SAVE_RETRY_SECONDS);
    EXPECT_EQ(service->count(Endpoint::Storage), 3u) << "and is not retried";
}

TEST_F(FBStorageProviderTest, RepliesForAnEarlierFacebookUserAreDropped) {
    // The two copies use different keys, "f1" and "f2", so a merge of the wrong one would stay
    // visible in the storage.
    service->putCopy(kApp, "fb1", kName, encrypted(R"({"f1":1})", "fb1"), 3);
    service->putCopy(kApp, "fb2", kName, encrypted(R"({"f2":2})", "fb2"), 8);
    CloudStorage2& storage = boundStorage();

    // A load in flight when another user logs in.
    service->holdNext(Endpoint::Storage);
    fbLogin("fb1");
    ASSERT_TRUE(waitFor([&] { return service->held() == 1; }));
    loginAndLoad("fb2");
    // The copy of fb2 has to be in the storage before the old load is released, so that the late
    // reply has something it could spoil.
    ASSERT_TRUE(waitFor([&] { return storage.get("f2", std::int32_t{0}) == 2; }));
    service->release();
    ASSERT_TRUE(waitForLog("load reply for an earlier Facebook user is dropped", 1));
    EXPECT_EQ(provider->getLastDataVersion(), 8);
    EXPECT_EQ(storage.get("f1", engine::Value()), engine::Value()) << "fb1's copy never reached the storage";
    EXPECT_EQ(decrypted(*provider->getData(), "fb2"), R"({"f2":2})");

    // A save in flight when the user logs out and back in: its answer belongs to the old session.
    ASSERT_TRUE(waitFor([&] { return storage.canLoadData(); }));
    service->holdNext(Endpoint::Storage);
    storage.set("x", 1).commit();
    ASSERT_TRUE(waitFor([&] { return service->held() == 1; }));
    fbLogout();
    loginAndLoad("fb2");
    // The version is read after the second login and before the release, so the check compares
    // with what the new session loaded.
    const std::int32_t loaded = provider->getLastDataVersion();
    service->release();
    ASSERT_TRUE(waitForLog("overtaken by a newer copy is dropped", 1));
    EXPECT_EQ(provider->getLastDataVersion(), loaded) << "the old save's version is not taken";
}

TEST_F(FBStorageProviderTest, CompletedRequestTypesInAnyReplyAreReportedOnce) {
    std::vector<std::string> reported;
    misc().addFBLoginCB({}, {}, {}, [&](const std::string& types) { reported.push_back(types); });
    CloudStorage2& storage = boundStorage();

    service->reportCompleted("fb1", "fb_3_500");
    service->reportCompleted("fb1", "fb_6_100");
    loginAndLoad("fb1");
    // Both types arrive in one call, joined by a comma as the reply has them, and not in one call
    // each.
    EXPECT_EQ(reported, (std::vector<std::string>{"fb_3_500,fb_6_100"})) << "from the load reply";

    storage.set("or", 1).commit();
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 1; }));
    // The plain save reply has no types, and the callback is not called with an empty text for it.
    EXPECT_EQ(reported.size(), 1u) << "the service reports a type once";

    service->script(Endpoint::Storage, {200, R"({"v":2,"o":1,"r":"fb_3_500"})"});
    storage.set("or", 2).commit();
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 2; }));
    EXPECT_EQ(reported, (std::vector<std::string>{"fb_3_500,fb_6_100", "fb_3_500"}))
        << "from an accepted save";

    // A save overtaken by a newer copy still reports what it carries: the service does not repeat it.
    service->holdNext(Endpoint::Storage);
    service->script(Endpoint::Storage, {200, R"({"v":3,"o":1,"r":"fb_6_100"})"});
    storage.set("or", 3).commit();
    ASSERT_TRUE(waitFor([&] { return service->held() == 1; }));
    storage.set("or", 4).commit();
    ASSERT_TRUE(waitFor([&] { return provider->getLastDataVersion() == 3; }));
    service->release();
    ASSERT_TRUE(waitForLog("overtaken by a newer copy is dropped", 1));
    EXPECT_EQ(reported.back(), "fb_6_100");
    EXPECT_EQ(reported.size(), 3u);

    // A reply without a usable version reports nothing.
    service->script(Endpoint::Storage, {200, R"({"o":1,"r":"fb_3_500"})"});
    storage.set("or", 5).commit();
    // A refused reply is dropped as a whole, so its "r" is not read although it is a good text.
    // The count stays at three.
    ASSERT_TRUE(waitForLog("reply refused", 1));
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(FBStorageProviderTest, ALoadOvertakenByTheSameUserLoggingInAgainStillReportsItsCompletedRequests) {
    std::vector<std::string> reported;
    misc().addFBLoginCB({}, {}, {}, [&](const std::string& types) { reported.push_back(types); });
    service->putCopy(kApp, "fb1", kName, encrypted(R"({"or":1})", "fb1"), 5);
    // No game-services user is bound here: the provider loads and reports on the Facebook login
    // alone.
    makeStorage({provider});

    service->holdNext(Endpoint::Storage);
    fbLogin("fb1");
    ASSERT_TRUE(waitFor([&] { return service->held() == 1; }));
    fbLogout();
    loginAndLoad("fb1");
    // Both loads have reached the service, the held one and that of the second login, so the next
    // scripted reply can't be taken by the second.
    ASSERT_EQ(service->count(Endpoint::Storage), 2u);

    // The held load is answered now, with the types the service reports once.
    service->script(Endpoint::Storage, {200, R"({"v":9,"r":"fb_3_500"})"});
    service->release();
    // The user id is the same in both sessions, so the provider must tell the loads apart by the
    // login and not by the id.
    ASSERT_TRUE(waitForLog("load reply for an earlier", 1));
    // The types are passed on before or apart from the drop: the service reports them once, so
    // losing them with the stale reply would lose them for good.
    EXPECT_EQ(reported, (std::vector<std::string>{"fb_3_500"}));
    EXPECT_EQ(provider->getLastDataVersion(), 5) << "the stale load's version is not taken";
    EXPECT_EQ(decrypted(*provider->getData(), "fb1"), R"({"or":1})");
}

TEST_F(FBStorageProviderTest, WithoutAServiceHostNothingIsSent) {
    // The replacement has to come before boundStorage(), which hands the provider to the storage.
    // Later, the storage would keep the one with a host.
    provider = std::make_shared<FBStorageProvider>("");
    CloudStorage2& storage = boundStorage();
    // loginAndLoad() would fail here, because without a host the provider does not become
    // available.
    fbLogin("fb1");
    storage.set("or", 1).commit();
    advance(2 * FBStorageProvider::LOAD_RETRY_SECONDS);
    EXPECT_EQ(service->count(Endpoint::Storage), 0u);
    EXPECT_FALSE(provider->isAvailable());
    // The login, the commit and two retry delays leave a single warning, so the missing host is
    // not treated as a failure to be retried and logged again.
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "no service host"), 1);
}

TEST_F(FBStorageProviderTest, ABridgeThatCannotSendFailsLikeTheNetworkAndIsAskedAgain) {
    makeStorage({provider});
    engine::GameObject::destroy(bridge->receiver()->gameObject());
    // The step lets the destruction take effect, and the assertion below makes sure that the
    // bridge has no receiver before the login tries to send.
    driver.step();
    ASSERT_EQ(bridge->receiver(), nullptr);
    fbLogin("fb1");
    // There is no wait here: the failure to send shows up during fbLogin() itself. It counts as a
    // transport failure, so the limit on counted retries is untouched.
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "not sent"), 1);
    EXPECT_EQ(provider->countedLoadFailures(), 0);
    // The listener has to be back before the delay ends, because the retry at 60 seconds is the
    // next attempt to send.
    bridge->initNativeCoreBehaviourListener();
    advance(FBStorageProvider::LOAD_RETRY_SECONDS + 0.5);
    ASSERT_TRUE(waitFor([&] { return provider->isAvailable(); })) << "the retry went out once it could";
}
