// The facade's Facebook side (listeners registered once, suppression and parking during runs, invites and
// shares), its alerts and its storages registry.
#include "FacadeFixture.h"

#include "engine/Json.h"
#include "services/storage/CloudLogStorage2.h"

#include <fmt/format.h>

using engine::RuntimePlatform;
using services::BaseComp;
using services::BaseCore;
using services::FBRequestData;
using services::GameLib;
using services::Misc;
using services::NComm;
using testing_support::Alert;
using testing_support::answerChain;
using testing_support::ChainReplies;
using testing_support::FacadeFixture;
using testing_support::sentOf;

namespace {

// Records what the facade hands the friend-request manager, into the test's shared event list.
class RecordingRequests : public services::FBRequestHandler {
public:
    // The log is held by reference, so it has to outlive this object. The fixture passes its own
    // event list.
    explicit RecordingRequests(std::vector<std::string>& log) : events(log) {}
    // One call becomes one entry with its ids joined, so "requests r2,r3" proves a single batch
    // and not two calls.
    void handleRequestData(const std::vector<FBRequestData>& reqData) override {
        std::vector<std::string> ids;
        for (const FBRequestData& request : reqData) {
            ids.push_back(request.reqId);
        }
        events.push_back(fmt::format("requests {}", fmt::join(ids, ",")));
    }
    void handleRequestsCompleted(const std::string& requestsCompleted) override {
        events.push_back("completed " + requestsCompleted);
    }

private:
    // Sharing one list with the ask-login callback is what makes the order between different kinds
    // of event testable.
    std::vector<std::string>& events;
};

// Builds the payload of a request event: for "r1" the list under "l" holds one map with "i" =
// "r1", "n" = "Friend" and "fi" = "from-r1".
engine::Map requestList(std::initializer_list<const char*> ids) {
    engine::List list;
    for (const char* id : ids) {
        list.emplace_back(engine::Map{{"i", id}, {"n", "Friend"}, {"fi", std::string("from-") + id}});
    }
    return engine::Map{{"l", engine::Value(std::move(list))}};
}

// Builds the payload of a successful login. The granted permissions go under "p", and an empty
// list stands for a login that granted nothing.
engine::Map fbLogin(std::initializer_list<const char*> permissions) {
    engine::List granted;
    for (const char* permission : permissions) {
        granted.emplace_back(permission);
    }
    return engine::Map{
        {"a", "app"}, {"u", "fb-user"}, {"p", engine::Value(std::move(granted))}, {"t", "token"}};
}

// Plays both ends of the Facebook exchange. start() brings a facade up over a scripted bridge,
// listen() registers the game's callbacks, fbEvent() speaks for the native side, and fbSent() and
// deleted() read what the facade sent back. Callback results collect in events and logins.
class Facebook : public FacadeFixture {
protected:
    // The order matters: the bridge and its prepared answers must be in place before the facade is
    // made and started, since start-up asks the device questions and waits for the replies.
    void start(RuntimePlatform runtime = RuntimePlatform::AndroidPlayer, bool hasFacebook = true) {
        bridge = &useScriptedBridge();
        ChainReplies replies;
        // The "f" entry in the hardware reply is what tells the facade that the device has
        // Facebook. Without it the backend is reported as not available.
        if (hasFacebook) {
            replies.hardwareData = engine::Map{{"f", 1}};
        }
        answerChain(*bridge, replies);
        makeCore(runtime);
        // The factory is set on the class, not on one facade, and its lambda captures this
        // fixture, so start() sets it anew to point at the current test's event list.
        BaseCore::setFBRequestManagerFactory([this](BaseCore& facade, Misc&) {
            EXPECT_EQ(&facade, core.get());
            return std::make_unique<RecordingRequests>(events);
        });
        core->initCore([] {});
        // A failed ASSERT inside a helper leaves only the helper, so the calling test would still
        // run on with a facade that is not initialized.
        ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    }
    // withAskLogin = false passes an empty callback, which is how a game without an ask-login
    // prompt registers. The suppress flag is passed on as given, but the facade may decline it.
    void listen(bool suppress, bool withAskLogin = true) {
        core->setFBLoginCB(
            [this](const services::FBLoginData& data) { logins.push_back(data); },
            withAskLogin ? BaseCore::DoneCB([this] { events.emplace_back("ask login"); }) : nullptr,
            suppress);
    }
    // Success travels as 1 or 0 in the second argument. The request id stays 0 for events that
    // answer no particular call; a reply to an invite must carry the id of the message it answers.
    void fbEvent(std::int32_t subCommand, bool ok, std::optional<engine::Map> data, std::int32_t reqId = 0) {
        bridge->reply(NComm::COMP_MISC, Misc::R_MISC_FB_COMMAND, reqId, subCommand, ok ? 1 : 0,
                      std::move(data));
    }
    // The Facebook messages share one command and differ in arg1, so the filter needs both the
    // command and the subcommand.
    [[nodiscard]] std::vector<services::NativeMessage> fbSent(std::int32_t subCommand) const {
        std::vector<services::NativeMessage> found;
        for (const services::NativeMessage& m :
             sentOf(bridge->sent, NComm::COMP_MISC, Misc::MISC_FB_COMMAND)) {
            if (m.arg1 == subCommand) {
                found.push_back(m);
            }
        }
        return found;
    }
    // Flattens the id lists of the delete messages in sending order. It shows which requests were
    // deleted, but not how they were split over messages.
    [[nodiscard]] std::vector<std::string> deleted() const {
        std::vector<std::string> ids;
        for (const services::NativeMessage& m : fbSent(Misc::FB_REQUEST_DELETE)) {
            for (const engine::Value& id : m.data->at("l").asList()) {
                ids.push_back(id.asString());
            }
        }
        return ids;
    }

    // Not owned here. Each start() points it at a new bridge, so tests that start again in a loop
    // read only the messages of the current case.
    testing_support::RecordingBackend* bridge = nullptr;
    // Ask-login calls and the request handler both write here, in the order in which they happen.
    std::vector<std::string> events;
    std::vector<services::FBLoginData> logins;
};

// The facade is made but initCore() is not called, so the device has not yet been asked whether it
// has Facebook.
TEST_F(Facebook, BeforeTheDeviceQueriesAreDoneTheBackendCannotBeAskedFor) {
    bridge = &useScriptedBridge();
    makeCore(RuntimePlatform::AndroidPlayer);
    // Wrapping the calls in functions lets each one throw on its own; in a straight sequence the
    // first exception would hide the other two.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { static_cast<void>(core->isFBBackendAvailable()); },
             [&] { static_cast<void>(core->isFBRequestsAvailable()); },
             [&] { core->setFBLoginCB([](const services::FBLoginData&) {}, nullptr, false); }}) {
        // A plain try and catch is used because the text of the error is compared as well as its
        // type.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "Core not initialized");
        }
    }
}

TEST_F(Facebook, WithoutFacebookOnTheDeviceEachRegistrationHearsBackendNotAvailable) {
    start(RuntimePlatform::AndroidPlayer, false);
    listen(true);
    // The second registration is answered too, so a later caller does not wait for a login that
    // cannot come.
    listen(true);
    ASSERT_EQ(logins.size(), 2U);
    EXPECT_EQ(logins[0].error, std::optional<std::string>("Backend not available"));
    // The request to suppress is not honoured without a backend: with no events to hold back, the
    // flag stays off.
    EXPECT_FALSE(core->isFBAskLoginAndRequestDataSuppressed());
    EXPECT_TRUE(fbSent(Misc::FB_INIT_LOGIN).empty());
}

TEST_F(Facebook, TheNativeListenersAreRegisteredOnceAndLaterCallsOnlyReplaceTheCallbacks) {
    start();
    listen(false);
    std::vector<std::string> second;
    // The callback reads userId without a check, which works because fbLogin() supplies a user. It
    // would not do for a failed login.
    core->setFBLoginCB([&](const services::FBLoginData& data) { second.push_back(*data.userId); }, nullptr,
                       true);
    // Two registrations, one native message. The second call also asked for suppression but
    // brought no ask-login callback, and suppression stays off.
    EXPECT_EQ(fbSent(Misc::FB_INIT_LOGIN).size(), 1U);
    EXPECT_FALSE(core->isFBAskLoginAndRequestDataSuppressed());

    // The one native listener now serves the new callback: the first one's list stays empty
    // although it was there when the listener was registered.
    fbEvent(Misc::FB_INIT_LOGIN, true, fbLogin({}));
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(second, std::vector<std::string>{"fb-user"});
}

TEST_F(Facebook, ParkedItemsAreDeliveredOnReleaseInOrderAskLoginRequestsCompleted) {
    start();
    listen(true);
    ASSERT_TRUE(core->isFBAskLoginAndRequestDataSuppressed());

    // The events arrive in the reverse of the order in which they are expected, so the delivery
    // order below cannot come from arrival order.
    fbEvent(Misc::FB_REQUESTS_COMPLETED, true, engine::Map{{"r", "fb_3_500,fb_6_100"}});
    fbEvent(Misc::FB_REQUEST_DATA, true, requestList({"r1"}));
    // A later request list replaces the one already parked. That is why r1 is missing from both
    // the delivery and the deletions below.
    fbEvent(Misc::FB_REQUEST_DATA, true, requestList({"r2", "r3"}));
    fbEvent(Misc::FB_LOGIN_ASK, true, std::nullopt);
    // 120 frames is well past the second that completed types wait for, so the silence comes from
    // suppression and not from a delay still running.
    settleFrames(120);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(deleted().empty());

    // Release delivers inside the call; no frames are run before the results are compared.
    core->suppressFBAskLoginAndRequestData(false);

    EXPECT_EQ(events,
              (std::vector<std::string>{"ask login", "requests r2,r3", "completed fb_3_500,fb_6_100"}));
    // Requests are deleted only once they have been handed over. While parked nothing was deleted,
    // and r1, which was replaced, is not deleted at all.
    EXPECT_EQ(deleted(), (std::vector<std::string>{"r2", "r3"}));
    // A second release finds nothing left, so the parked items must be cleared when they are
    // delivered or the game would pay out twice.
    core->suppressFBAskLoginAndRequestData(false);
    EXPECT_EQ(events.size(), 3U);
}

TEST_F(Facebook, UnsuppressedRequestsGoAtOnceAndCompletedTypesASecondLater) {
    start();
    listen(false);
    fbEvent(Misc::FB_REQUEST_DATA, true, requestList({"r1"}));
    // No frame has run yet, so the hand-over and the deletion both happen while the event is being
    // handled.
    EXPECT_EQ(events, std::vector<std::string>{"requests r1"});
    EXPECT_EQ(deleted(), std::vector<std::string>{"r1"});

    fbEvent(Misc::FB_REQUESTS_COMPLETED, true, engine::Map{{"r", "fb_3_500"}});
    // The delay ends between the two checks: after 50 frames nothing has come, after 70 in total
    // the completed types have been delivered.
    settleFrames(50);
    EXPECT_EQ(events.size(), 1U);
    settleFrames(20);
    EXPECT_EQ(events, (std::vector<std::string>{"requests r1", "completed fb_3_500"}));
}

TEST_F(Facebook, CompletedTypesSuppressedWithinTheirSecondAreParkedNotDelivered) {
    start();
    listen(false);
    fbEvent(Misc::FB_REQUESTS_COMPLETED, true, engine::Map{{"r", "fb_6_100"}});
    // Ten frames leave the delay still running when suppression is switched on. The flag therefore
    // has to be looked at when the delay ends, not only when the event arrives.
    settleFrames(10);
    core->suppressFBAskLoginAndRequestData(true);
    settleFrames(120);
    EXPECT_TRUE(events.empty());

    // The item has served its second already, so release hands it over at once without a new
    // delay.
    core->suppressFBAskLoginAndRequestData(false);
    EXPECT_EQ(events, std::vector<std::string>{"completed fb_6_100"});
}

TEST_F(Facebook, ALoginWithoutAUserDropsAParkedAskLoginAndRequests) {
    start();
    listen(true);
    fbEvent(Misc::FB_LOGIN_ASK, true, std::nullopt);
    fbEvent(Misc::FB_REQUEST_DATA, true, requestList({"r1"}));
    // The failed login carries an error and no user. It still reaches the login callback, but what
    // was parked for the earlier state is thrown away.
    fbEvent(Misc::FB_INIT_LOGIN, false, engine::Map{{"e", "cancelled"}});
    ASSERT_EQ(logins.size(), 1U);

    // Neither delivery nor deletion follows, so the dropped request r1 was not reported to the
    // native side as handled.
    core->suppressFBAskLoginAndRequestData(false);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(deleted().empty());
}

TEST_F(Facebook, SuppressionNeedsAnAskLoginCallback) {
    start();
    // Without an ask-login callback the wish to suppress is ignored, just as in the second
    // registration of the listener test.
    listen(true, false);
    EXPECT_FALSE(core->isFBAskLoginAndRequestDataSuppressed());
}

TEST_F(Facebook, AnInviteLogsInForTheFriendsListFirst) {
    struct Case {
        const char* name;
        bool loginOk;
        std::vector<const char*> permissions;
        bool ok;
        std::optional<std::string> error;
    };
    // The two failures differ: a login that lacks user_friends gives the player a text to act on,
    // while a failed login reports false without any text.
    const Case cases[] = {
        {"friends granted", true, {"user_friends"}, true, std::nullopt},
        {"friends refused",
         true,
         {"public_profile"},
         false,
         std::string("Please allow the Friends list permission in Facebook's login dialog")},
        {"login failed", false, {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A login is remembered by the facade, so each case needs a new one. The facade is
        // released before the NComm instance, the reverse of the order in which start() sets them
        // up.
        core.reset();
        services::NComm::destroyInstance();
        start();
        listen(false);
        std::vector<std::pair<bool, std::optional<std::string>>> results;
        core->fbInvite("Join me", "Come and play", [&](bool ok, const std::optional<std::string>& error) {
            results.emplace_back(ok, error);
        });
        // The invite has sent a login and not yet a request. The "f" entry in that login is the
        // wish for the friends list.
        ASSERT_EQ(fbSent(Misc::FB_LOGIN).size(), 1U);
        EXPECT_EQ(engine::json::write(engine::Value(*fbSent(Misc::FB_LOGIN)[0].data)), R"({"f":1})");
        engine::Map login = fbLogin({});
        // fbLogin() takes a braced list, which cannot be made from a vector at run time, so the
        // permissions are written over its empty "p" afterwards.
        login.set("p", engine::List(c.permissions.begin(), c.permissions.end()));
        // The login event is what lets the waiting invite go on or fail. A failed login arrives
        // with no data at all.
        fbEvent(Misc::FB_INIT_LOGIN, c.loginOk, c.loginOk ? std::optional<engine::Map>(login) : std::nullopt);
        if (c.ok) {
            const std::vector<services::NativeMessage> requests = fbSent(Misc::FB_REQUEST);
            ASSERT_EQ(requests.size(), 1U);
            EXPECT_EQ(engine::json::write(engine::Value(*requests[0].data)),
                      R"({"t":"Join me","m":"Come and play","f":1})");
            // The reply repeats the id of the request message, since that id ties it to the
            // waiting invite. "l" names the friends who were invited.
            fbEvent(Misc::FB_REQUEST, true, engine::Map{{"r", "req-1"}, {"l", engine::List{"friend-1"}}},
                    requests[0].reqId);
        } else {
            EXPECT_TRUE(fbSent(Misc::FB_REQUEST).empty());
        }
        // One result for each path: the callback must not be left hanging after a refusal, nor be
        // called twice after a success.
        ASSERT_EQ(results.size(), 1U);
        EXPECT_EQ(results[0].first, c.ok);
        EXPECT_EQ(results[0].second, c.error);
    }
}

TEST_F(Facebook, AnInviteSentToNobodyFails) {
    start();
    listen(false);
    // With user_friends already granted the invite goes straight to the request, with no login in
    // between.
    fbEvent(Misc::FB_INIT_LOGIN, true, fbLogin({"user_friends"}));
    std::vector<bool> results;
    core->fbInvite("t", "m", [&](bool ok, const std::optional<std::string>&) { results.push_back(ok); });
    // The native side reports success, but the list of invited friends is empty, and the facade
    // turns that into a failure.
    fbEvent(Misc::FB_REQUEST, true, engine::Map{{"r", "req-1"}, {"l", engine::List{}}},
            fbSent(Misc::FB_REQUEST).back().reqId);
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(Facebook, SharingNeedsALoginAndAnAddress) {
    start();
    listen(false);
    std::vector<bool> results;
    const auto record = [&](bool ok) { results.push_back(ok); };
    // No login has happened yet, so this share fails although its address is present.
    core->fbShare("https://example.invalid/share", record);
    services::Achievement withoutAddress("a", 100);
    fbEvent(Misc::FB_INIT_LOGIN, true, fbLogin({}));
    // Now the login exists but the achievement has no url. The two calls thus test the two
    // conditions one at a time.
    core->fbShare(withoutAddress, record);
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // Both failures are decided in the facade; the native side hears nothing of them.
    EXPECT_TRUE(fbSent(Misc::FB_SHARE).empty());

    services::Achievement withAddress("a", 100);
    withAddress.url = "https://example.invalid/a";
    // With both conditions met the message goes out, carrying just the address under "u". No reply
    // is scripted, so only the sending is checked.
    core->fbShare(withAddress, record);
    ASSERT_EQ(fbSent(Misc::FB_SHARE).size(), 1U);
    EXPECT_EQ(engine::json::write(engine::Value(*fbSent(Misc::FB_SHARE)[0].data)),
              R"({"u":"https://example.invalid/a"})");
}

TEST_F(Facebook, RequestsAreAvailableByPlatform) {
    struct Case {
        RuntimePlatform runtime;
        std::int32_t hardwareArg1;
        std::int32_t gamesVariant;
        bool available;
    };
    // The two Android rows differ only in the games variant: Play has no requests, Amazon has
    // them. On Apple the player type decides between phone and TV, and the desktop row needs no
    // variant.
    const Case cases[] = {
        {RuntimePlatform::IPhonePlayer, BaseComp::ERROR, 0, true},
        {RuntimePlatform::AppleTvPlayer, BaseComp::OK, 0, false},
        {RuntimePlatform::AndroidPlayer, BaseComp::OK, Misc::PLATFORM_VARIANT_PLAY, false},
        {RuntimePlatform::AndroidPlayer, BaseComp::OK, Misc::PLATFORM_VARIANT_AMAZON, true},
        {RuntimePlatform::WindowsPlayer, BaseComp::OK, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("runtime {} tv {} games {}", static_cast<int>(c.runtime), c.hardwareArg1,
                                 c.gamesVariant));
        // The answers are read during start-up, so a changed variant needs a whole new facade and
        // bridge, torn down facade first.
        core.reset();
        services::NComm::destroyInstance();
        bridge = &useScriptedBridge();
        ChainReplies replies;
        replies.hardwareArg1 = c.hardwareArg1;
        // Facebook is present in every case, so a false answer comes from the platform and not
        // from a missing backend.
        replies.hardwareData = engine::Map{{"f", 1}};
        replies.gamesVariant = c.gamesVariant;
        answerChain(*bridge, replies);
        makeCore(c.runtime);
        core->initCore([] {});
        ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
        EXPECT_EQ(core->isFBRequestsAvailable(), c.available);
    }
}

// ---- Alerts -----------------------------------------------------------------------------------------------

class FacadeAlerts : public FacadeFixture {};

TEST_F(FacadeAlerts, TheGamesPresenterTakesTheAlertAndNeverAnswers) {
    testing_support::RecordingBackend& bridge = useScriptedBridge();
    makeCore(RuntimePlatform::AndroidPlayer);
    recordAlerts();
    int answers = 0;
    // The presenter installed by recordAlerts() receives only the title and the message. The
    // button texts go unused and the callback is not called, so a caller must not wait for an
    // answer.
    core->showAlert("Title", "Message", std::string("Yes"), std::string("No"), [&](bool) { ++answers; });
    EXPECT_EQ(alerts, (std::vector<Alert>{{"Title", "Message"}}));
    EXPECT_TRUE(bridge.sent.empty());
    EXPECT_EQ(answers, 0);
}

TEST_F(FacadeAlerts, WithoutAPresenterTheNativeAlertShowsAndAnswers) {
    testing_support::RecordingBackend& bridge = useScriptedBridge();
    makeCore(RuntimePlatform::AndroidPlayer);
    std::vector<bool> answers;
    core->showAlert("Title", "Message", std::string("Yes"), std::string("No"),
                    [&](bool ok) { answers.push_back(ok); });
    // Without a presenter the same call becomes one native message, with the two button texts
    // under "o" and "c".
    ASSERT_EQ(bridge.sent.size(), 1U);
    EXPECT_EQ(bridge.last().command, Misc::MISC_ALERT);
    EXPECT_EQ(engine::json::write(engine::Value(*bridge.last().data)),
              R"({"t":"Title","m":"Message","o":"Yes","c":"No"})");
    // The reply must carry the id of the alert message to find the callback; OK comes back to the
    // caller as true.
    bridge.reply(NComm::COMP_MISC, Misc::R_MISC_ALERT, bridge.last().reqId, BaseComp::OK);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

// ---- Storages registry ------------------------------------------------------------------------------------

class StoragesRegistry : public FacadeFixture {};

TEST_F(StoragesRegistry, NamesAreUniquePerRegistryAndACloudStorageReplacesALocalOne) {
    useLocalBackend();
    makeCore();
    // This reference is taken before the name is replaced further down, to compare the old storage
    // with its successor.
    services::Storage2& localMisc = core->getMiscStorage();
    // Compares the whole message and fails when nothing is thrown, since a missing exception would
    // otherwise pass unnoticed.
    const auto expectError = [](const std::function<void()>& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "no error for " << message;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    };
    // The name is taken before the test creates anything: the facade's own misc storage is
    // registered as "msk".
    expectError([&] { core->initStorage("msk", std::nullopt, false); }, "Storage already exists: msk");
    expectError([&] { static_cast<void>(core->getStorage("nope")); }, "Unknown storage: nope");

    services::CloudStorage2& log = core->initCloudStorage("qo", std::string("pass"), true, {}, false);
    // The dynamic_cast tells the two kinds apart: the "qo" call yields a log storage, while the
    // plain "msk" call below does not.
    EXPECT_NE(dynamic_cast<services::CloudLogStorage2*>(&log), nullptr);
    // A cloud storage may take the name of a local one and then stands in for it. The reverse is
    // refused further down, where a local "qo" meets the cloud one.
    services::CloudStorage2& plain = core->initCloudStorage("msk", std::nullopt, false, {}, false);
    EXPECT_EQ(dynamic_cast<services::CloudLogStorage2*>(&plain), nullptr);
    expectError([&] { core->initCloudStorage("qo", std::nullopt, false, {}, false); },
                "Cloud Storage already exists: qo");
    expectError([&] { core->initStorage("qo", std::nullopt, false); }, "Storage already exists: qo");

    // Lookup by name and getMiscStorage() both lead to the cloud storages now, so callers reach
    // the new misc storage without knowing of the change.
    EXPECT_EQ(&core->getStorage("qo"), &log);
    EXPECT_EQ(&core->getMiscStorage(), &plain);
    // The replaced storage stays usable by whoever holds it.
    EXPECT_EQ(localMisc.getName(), "msk");

    // Start-up initializes the storages that are registered at that moment. The replaced one is no
    // longer among them and stays uninitialized.
    bool done = false;
    core->initCore([&] { done = true; });
    ASSERT_TRUE(settle([&] { return done; }));
    EXPECT_TRUE(log.isInited());
    EXPECT_TRUE(plain.isInited());
    EXPECT_FALSE(localMisc.isInited());
}

TEST_F(StoragesRegistry, CloudStoragesSyncAgainWhenTheAppComesBackOnlyAfterStartUp) {
    testing_support::RecordingBackend& bridge = useScriptedBridge();
    ChainReplies replies;
    replies.cloudStorage = true;
    answerChain(bridge, replies);
    makeCore(RuntimePlatform::AndroidPlayer);
    // Game services must be asked for, otherwise start-up would have no login to send and the wait
    // below would not end.
    core->setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
    core->initCloudStorage("qo", std::nullopt, false, {}, false);
    bool done = false;
    core->initCore([&] { done = true; });
    // Start-up is now held at the login, which is left unanswered on purpose to test the time
    // before it is complete.
    ASSERT_TRUE(
        settle([&] { return !sentOf(bridge.sent, NComm::COMP_GAME_LIB, GameLib::INIT_LOGIN).empty(); }));
    // Counts the storage load messages so far. The count keeps growing, so the steps below expect
    // 0, then 1, then 2.
    const auto loads = [&] {
        return sentOf(bridge.sent, NComm::COMP_GAME_LIB, GameLib::GET_STORAGE_DATA).size();
    };

    // Leaving and returning during start-up must not load anything: there is no user yet whose
    // data could be fetched.
    core->setActiveState(false);
    core->setActiveState(true);
    settleFrames(120);
    EXPECT_EQ(loads(), 0U);

    // The login lets start-up go on to its own load, the first one counted.
    bridge.reply(NComm::COMP_GAME_LIB, GameLib::R_LOGIN, 0, 1, 0, engine::Map{{"i", "u1"}, {"n", "Una"}});
    ASSERT_TRUE(settle([&] { return loads() == 1U; }));
    const services::NativeMessage load =
        sentOf(bridge.sent, NComm::COMP_GAME_LIB, GameLib::GET_STORAGE_DATA).back();
    // The load's own data is sent back as its answer, so the reply names the storage that was
    // asked for. Only then does start-up finish.
    bridge.reply(NComm::COMP_GAME_LIB, GameLib::R_GET_STORAGE_DATA, 0, BaseComp::OK, 0, load.data);
    ASSERT_TRUE(settle([&] { return done; }));

    // The same leave and return as before now causes one more load, because start-up is complete.
    core->setActiveState(false);
    core->setActiveState(true);
    ASSERT_TRUE(settle([&] { return loads() == 2U; }, 200));
}

}  // namespace

TEST_F(Facebook, CompletedTypesParkedDuringARunAreAllDelivered) {
    start();
    listen(false);
    // This text is still in its one-second delay when suppression starts, while the next one
    // arrives under suppression and is parked right away.
    fbEvent(Misc::FB_REQUESTS_COMPLETED, true, engine::Map{{"r", "fb_3_500"}});
    settleFrames(10);
    core->suppressFBAskLoginAndRequestData(true);
    fbEvent(Misc::FB_REQUESTS_COMPLETED, true, engine::Map{{"r", "fb_6_100"}});
    // During these frames the first text's delay ends and it joins the parked one instead of
    // replacing it.
    settleFrames(120);
    EXPECT_TRUE(events.empty());

    // Completed types are joined with a comma, unlike request lists, where the newer one wins:
    // here "fb_6_100" was parked first and "fb_3_500" was added behind it.
    core->suppressFBAskLoginAndRequestData(false);
    EXPECT_EQ(events, std::vector<std::string>{"completed fb_6_100,fb_3_500"})
        << "the first text's second ended after the run began";
}
