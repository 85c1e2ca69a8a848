// Game-services sign-in through the facade: the login-status handler, the one automatic sign-in per
// installation, the hand-over of the user to the cloud storages, the achievements cache, the display of
// leaderboards and achievements, scores and achievement reports, and the sign-in alerts.
#include "FacadeFixture.h"

#include "engine/Json.h"

#include <fmt/format.h>

using engine::RuntimePlatform;
using services::BaseComp;
using services::BaseCore;
using services::GameLib;
using services::Misc;
using services::NComm;
using testing_support::Alert;
using testing_support::answerChain;
using testing_support::ChainReplies;
using testing_support::FacadeFixture;
using testing_support::ObservedCore;
using testing_support::sentOf;
using LoginStatus = BaseCore::LoginStatus;
using Status = ObservedCore::Status;

namespace {

// Title and text have to match exactly, since the tests compare whole alerts. In the platform
// table further down, Android and Linux expect this one, while iPhone and Mac have texts of their
// own.
const Alert CONNECTION_ERROR{"Connection error!",
                             "Could not connect to game services. Check your internet connection."};

// ---- On the local backend -------------------------------------------------------------------------------

class LocalSignIn : public FacadeFixture {
protected:
    // Plays one start of the game. The old core and the NComm singleton are dropped before a new
    // backend is installed, but stored files survive, so calling this twice in a test behaves like
    // a second launch of the same installation.
    void launch() {
        core.reset();
        services::NComm::destroyInstance();
        bridge = &useLocalBackend();
        makeCore();
        recordAlerts();
        core->setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
        core->setGamesServicesLoginStatusCB([this](bool signedIn) { heard.push_back(signedIn); });
        // The pointer is renewed at each launch because the core it was obtained from has just
        // been replaced.
        cloud = &core->initCloudStorage("qo", std::string("test pass phrase"), true, {}, false);
        // The records are emptied before initCore, since status callbacks and alerts can already
        // arrive while it runs. What a test reads afterwards belongs to the latest launch alone.
        done = 0;
        heard.clear();
        alerts.clear();
        core->initCore([this] { ++done; });
        ASSERT_TRUE(settle([&] { return done > 0; }));
    }

    testing_support::RecordingLocalBackend* bridge = nullptr;
    services::CloudStorage2* cloud = nullptr;
    int done = 0;
    std::vector<bool> heard;
};

// The local backend refuses the first sign-in request and accepts the second. The launch uses up
// the refusal through the automatic sign-in, so the explicit login afterwards is the one that
// succeeds.
TEST_F(LocalSignIn, TheFirstInteractiveSignInFailsAndTheNextSucceedsAsTheSampleUser) {
    launch();
    EXPECT_EQ(done, 1);
    const std::vector<services::NativeMessage> init =
        sentOf(bridge->sent, NComm::COMP_GAME_LIB, GameLib::INIT_LOGIN);
    ASSERT_EQ(init.size(), 1U);
    EXPECT_EQ(init[0].arg1, GameLib::PHOTO_SIZE_SMALL);
    EXPECT_EQ(bridge->count(NComm::COMP_GAME_LIB, GameLib::AUTH_USER), 1);
    EXPECT_EQ(core->getLoginStatus(), LoginStatus::Error);
    // One entry, although two events were involved: the not-signed-in event that triggers the
    // automatic request is not passed on to the game, only the error that follows it.
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(alerts, std::vector<Alert>{CONNECTION_ERROR});
    EXPECT_FALSE(cloud->getCurrentUser());

    core->gamesServicesLogin();

    EXPECT_TRUE(core->isLoggedInGameServices());
    const std::optional<services::UserInfo> user = core->getGameServicesUserProfile();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, "local-player");
    EXPECT_EQ(user->name, std::optional<std::string>("Local Player"));
    EXPECT_TRUE(user->photo);
    // The false is left from the launch. The two trues belong to one sign-in: one when the user
    // becomes known and one when the achievements list has arrived.
    EXPECT_EQ(heard, (std::vector<bool>{false, true, true}));
    // The second member of a status is true just for the first report of a new user. The report
    // that follows the list has the same login status but false.
    EXPECT_EQ(core->statuses,
              (std::vector<Status>{
                  {LoginStatus::Error, false}, {LoginStatus::Signed, true}, {LoginStatus::Signed, false}}));
    ASSERT_TRUE(core->getAchievements());
    EXPECT_EQ(core->getAchievements()->size(), 3U);
    EXPECT_EQ(core->getAchievements()->at("id2").getProgress(), 100);
    ASSERT_TRUE(cloud->getCurrentUser());
    EXPECT_EQ(cloud->getCurrentUser()->id, "local-player");
    // Still the single alert from the failed launch: a successful login adds none, and it does not
    // run the initCore callback a second time either.
    EXPECT_EQ(alerts.size(), 1U);
    EXPECT_EQ(done, 1);
}

TEST_F(LocalSignIn, TheAutomaticSignInIsAskedForOnlyAtTheFirstLaunch) {
    launch();
    // The mark has to be in the file and not just in memory, because the next launch builds a new
    // core that can learn of the earlier request only from storage.
    const std::optional<std::string> stored = storedFile("st_msk");
    ASSERT_TRUE(stored);
    EXPECT_EQ(engine::json::parse(*stored).asMap().at("__intglog"), engine::Value(true));

    launch();
    EXPECT_EQ(done, 1);
    // The counts start from zero here because launch() installed a new backend. One INIT_LOGIN and
    // no AUTH_USER means that the login state was queried but no sign-in was requested.
    EXPECT_EQ(bridge->count(NComm::COMP_GAME_LIB, GameLib::INIT_LOGIN), 1);
    EXPECT_EQ(bridge->count(NComm::COMP_GAME_LIB, GameLib::AUTH_USER), 0);
    EXPECT_EQ(core->getLoginStatus(), LoginStatus::NotSigned);
    // With the automatic sign-in used up, the not-signed-in event goes straight to the game. It is
    // no error, so the status stays NotSigned and no alert appears.
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_TRUE(alerts.empty());
}

TEST_F(LocalSignIn, ScoresComeFromTheSampleBoardOnceSignedIn) {
    launch();
    core->gamesServicesLogin();
    ASSERT_TRUE(core->isLoggedInGameServices());
    struct Result {
        bool ok = false;
        bool hasMore = false;
        std::optional<services::Score> local;
        std::optional<std::vector<services::Score>> scores;
    };
    // Empty until the callback runs, which separates "never answered" from "answered with ok
    // false".
    std::optional<Result> got;
    // Asks for ten rows from position 0. The sample board fills all ten and reports more, and the
    // player's own score comes along although the second argument is false. The result is read
    // without settling, so the local backend must answer before getScores returns.
    core->getScores("board", false, 0, 10,
                    [&](bool ok, bool hasMore, const std::optional<services::Score>& local,
                        const std::optional<std::vector<services::Score>>& scores) {
                        got = Result{ok, hasMore, local, scores};
                    });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok);
    EXPECT_TRUE(got->hasMore);
    ASSERT_TRUE(got->local);
    EXPECT_EQ(got->local->score, 1337);
    ASSERT_TRUE(got->scores);
    EXPECT_EQ(got->scores->size(), 10U);
}

// ---- On a scripted device -------------------------------------------------------------------------------

engine::Map userData(const std::string& id, const std::string& name, bool userInitiated = false) {
    engine::Map data{{"i", id}, {"n", name}};
    // The key is added only when wanted, since its presence with 1 marks an attempt the player
    // started. That decides whether an error raises an alert.
    if (userInitiated) {
        data.set("z", 1);
    }
    return data;
}

class SignIn : public FacadeFixture {
protected:
    // Starts up with game services on a scripted device and waits for the sign-in request.
    void start(RuntimePlatform runtime = RuntimePlatform::AndroidPlayer, ChainReplies replies = {}) {
        // Nothing from an earlier start is torn down or cleared here. A test that starts several
        // times must first reset the core, destroy the NComm instance and clear the records it
        // checks.
        bridge = &useScriptedBridge();
        answerChain(*bridge, replies);
        makeCore(runtime);
        recordAlerts();
        core->setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
        core->setGamesServicesLoginStatusCB([this](bool signedIn) { heard.push_back(signedIn); });
        core->initCore([this] { ++done; });
        // Stops at the request, not at the end of initCore: the scripted device leaves INIT_LOGIN
        // unanswered, so done is still 0 and the test decides through login() which event comes
        // first.
        ASSERT_TRUE(settle([&] { return !sent(GameLib::INIT_LOGIN).empty(); }));
    }
    // Plays a login event: status 1 is signed in, 2 is an error and 3 is not signed in. The
    // request id is 0, so an event can be sent at any moment without a request before it. The
    // forced flag stands for a change made by the platform itself.
    void login(std::int32_t status, bool forced = false, std::optional<engine::Map> data = std::nullopt) {
        bridge->reply(NComm::COMP_GAME_LIB, GameLib::R_LOGIN, 0, status, forced ? 1 : 0, std::move(data));
    }
    // Signs in as the user and answers the achievements request with the list.
    void signInWithList(const std::string& id, const std::string& name, const std::string& listJson) {
        login(1, false, userData(id, name));
        // Taking back() relies on the login event having sent the request at once. On an empty
        // list the call would be undefined, so the user must be one for whom a list is requested.
        answerAchievements(sent(GameLib::LOAD_ACHIEVEMENTS).back().reqId, listJson);
    }
    // The request id ties the list to the sign-in that asked for it. Tests with several users or
    // requests must therefore keep the right id and not simply take the latest.
    void answerAchievements(std::int32_t reqId, const std::string& listJson) {
        bridge->reply(NComm::COMP_GAME_LIB, GameLib::R_LOAD_ACHIEVEMENTS, reqId, BaseComp::OK, 0,
                      engine::Map{{"l", engine::json::parse(listJson)}});
    }
    // Returns a copy of the matching messages so far. A stored result does not grow, so the tests
    // call this again after each step.
    [[nodiscard]] std::vector<services::NativeMessage> sent(
        std::int32_t command, std::int32_t component = NComm::COMP_GAME_LIB) const {
        return sentOf(bridge->sent, component, command);
    }

    testing_support::RecordingBackend* bridge = nullptr;
    int done = 0;
    std::vector<bool> heard;
};

// The values lie just below and above the range 1 to 3, with one further out and one negative. The
// data names a user and marks the attempt as the player's, so a status wrongly accepted would show
// up as a sign-in or an alert.
TEST_F(SignIn, StatusesOutsideTheThreeAreIgnored) {
    start();
    for (const std::int32_t status : {0, 4, 7, -1}) {
        SCOPED_TRACE(status);
        login(status, false, userData("u1", "Una", true));
    }
    EXPECT_EQ(core->getLoginStatus(), LoginStatus::NotSigned);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(core->statuses.empty());
    EXPECT_TRUE(sent(GameLib::AUTH_USER).empty());
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(core->getMiscStorage().get(BaseCore::PREF_INITIAL_GAMES_LOGIN, false));

    // A valid event still triggers the automatic sign-in, so the ignored ones did not use it up.
    login(3);
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 1U);
}

// Three equal events take three paths. The first spends the automatic sign-in and holds back both
// callbacks, the second finishes the start and tells the game, and the third neither asks again
// nor finishes the start twice.
TEST_F(SignIn, TheFirstNotSignedInEventAsksOnceAndTheStorageHalfWaitsForTheNextEvent) {
    start();
    login(3);
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 1U);
    EXPECT_TRUE(core->getMiscStorage().get(BaseCore::PREF_INITIAL_GAMES_LOGIN, false));
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(heard.empty());

    // The mark is now set, so this event can no longer lead to a request. It must complete
    // initCore, which would otherwise wait forever for a player who declines.
    login(3);
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 1U);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(heard, std::vector<bool>{false});

    login(3);
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 1U);
    EXPECT_EQ(done, 1);
}

TEST_F(SignIn, AlreadySignedInAtTheFirstLaunchMarksTheAutomaticSignInUsedWithoutAsking) {
    start();
    login(1, false, userData("u1", "Una"));
    EXPECT_TRUE(sent(GameLib::AUTH_USER).empty());
    EXPECT_TRUE(core->getMiscStorage().get(BaseCore::PREF_INITIAL_GAMES_LOGIN, false));
    // The signed-in event has already set the mark, so a later sign-out will not bring up an
    // automatic request.
    EXPECT_FALSE(core->checkInitialGamesServicesLogin());
    // The start completes on the sign-in itself, although the achievements request is still
    // unanswered.
    EXPECT_EQ(done, 1);
}

TEST_F(SignIn, ANewUserIsHeardTwiceAroundTheAchievementsList) {
    start();
    login(1, false, userData("u1", "Una"));
    EXPECT_EQ(core->statuses, (std::vector<Status>{{LoginStatus::Signed, true}}));
    // The cache stays empty between the sign-in and the list, so code that runs on the first
    // report cannot rely on it.
    EXPECT_FALSE(core->getAchievements());
    ASSERT_EQ(sent(GameLib::LOAD_ACHIEVEMENTS).size(), 1U);
    EXPECT_EQ(sent(GameLib::LOAD_ACHIEVEMENTS)[0].arg1, 2);  // without images

    // The id "a" occurs twice. The cache is keyed by id and the later entry wins, so three entries
    // give two achievements and "a" ends at 30, not 10.
    answerAchievements(sent(GameLib::LOAD_ACHIEVEMENTS)[0].reqId,
                       R"([{"i":"a","p":10},{"i":"b","p":20},{"i":"a","p":30}])");

    EXPECT_EQ(core->statuses,
              (std::vector<Status>{{LoginStatus::Signed, true}, {LoginStatus::Signed, false}}));
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));
    ASSERT_TRUE(core->getAchievements());
    EXPECT_EQ(core->getAchievements()->size(), 2U);
    EXPECT_EQ(core->getAchievements()->at("a").getProgress(), 30);
}

TEST_F(SignIn, AListForAUserWhoIsNoLongerSignedInIsDropped) {
    start();
    login(1, false, userData("u1", "Una"));
    // The id is saved now because the second sign-in adds another request, after which back()
    // would return that one.
    const std::int32_t forFirst = sent(GameLib::LOAD_ACHIEVEMENTS).back().reqId;
    login(1, false, userData("u2", "Ove"));
    const std::int32_t forSecond = sent(GameLib::LOAD_ACHIEVEMENTS).back().reqId;
    // Both sign-ins have already reported themselves. Clearing leaves just what the two answers
    // cause.
    core->statuses.clear();

    // The answer for u1 arrives while u2 is signed in. Storing it would show one player's progress
    // to another, so it neither fills the cache nor produces a status.
    answerAchievements(forFirst, R"([{"i":"a","p":10}])");
    EXPECT_FALSE(core->getAchievements());
    EXPECT_TRUE(core->statuses.empty());

    answerAchievements(forSecond, R"([{"i":"b","p":50}])");
    ASSERT_TRUE(core->getAchievements());
    EXPECT_TRUE(core->getAchievements()->contains("b"));
    EXPECT_EQ(core->statuses, (std::vector<Status>{{LoginStatus::Signed, false}}));
}

TEST_F(SignIn, NotSignedInAndErrorEventsClearTheCacheAndTellTheGame) {
    start();
    signInWithList("u1", "Una", R"([{"i":"a","p":10}])");
    heard.clear();

    // An error ends the signed-in state completely: the list of u1 must not remain for whoever
    // signs in next.
    login(2);
    EXPECT_EQ(core->getLoginStatus(), LoginStatus::Error);
    EXPECT_FALSE(core->getAchievements());
    EXPECT_EQ(heard, std::vector<bool>{false});
    // Not started by the player: no alert.
    EXPECT_TRUE(alerts.empty());

    // The same error with "z" set does raise the alert. No user data is needed for that.
    login(2, false, engine::Map{{"z", 1}});
    EXPECT_EQ(alerts, std::vector<Alert>{CONNECTION_ERROR});
}

TEST_F(SignIn, ThePlatformsOwnSignInAndSignOutShowNativeAlerts) {
    start();
    // Without a callback from the game, alerts go to the bridge as MISC_ALERT messages, where the
    // test can read them.
    core->setGenericAlertCB(nullptr);
    login(1, true, userData("u1", "Una"));
    // This event carries no user data, so the name in the sign-out text has to come from the user
    // remembered before the state is cleared.
    login(3, true);

    const std::vector<services::NativeMessage> shown = sent(Misc::MISC_ALERT, NComm::COMP_MISC);
    ASSERT_EQ(shown.size(), 2U);
    // Comparing the written JSON also fixes the order of the keys, not just their values.
    EXPECT_EQ(engine::json::write(engine::Value(*shown[0].data)),
              R"({"t":"Signed In","m":"Una signed in.","o":"OK"})");
    EXPECT_EQ(engine::json::write(engine::Value(*shown[1].data)),
              R"({"t":"Signed Out","m":"Una signed out.","o":"OK"})");
}

TEST_F(SignIn, TheErrorAlertAndPhotoSizeFollowThePlatform) {
    struct Case {
        RuntimePlatform runtime;
        std::int32_t photoSize;
        Alert alert;
        // Whether gamesServicesLogin may send a new request once the status is Error. Where it may
        // not, the player is pointed to the system settings instead.
        bool retriesAfterError;
    };
    const Case cases[] = {
        {RuntimePlatform::IPhonePlayer,
         GameLib::PHOTO_SIZE_NONE,
         {"Game Center disabled", "Please open the Settings app, go to Game Center and login manually."},
         false},
        {RuntimePlatform::MacPlayer,
         GameLib::PHOTO_SIZE_NONE,
         {"Game Center disabled",
          "Please open the Settings app, go to Internet Accounts -> Add Other Account -> GameCenter"},
         false},
        {RuntimePlatform::AndroidPlayer, GameLib::PHOTO_SIZE_SMALL, CONNECTION_ERROR, true},
        {RuntimePlatform::LinuxPlayer, GameLib::PHOTO_SIZE_SMALL, CONNECTION_ERROR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.runtime));
        // The core goes before the NComm instance it works with, and the alerts of the previous
        // case are removed because the counts below are exact.
        core.reset();
        services::NComm::destroyInstance();
        alerts.clear();
        start(c.runtime);
        // start() always asks for PHOTO_SIZE_SMALL, so a case expecting PHOTO_SIZE_NONE shows that
        // the platform overrides the game's wish.
        EXPECT_EQ(sent(GameLib::INIT_LOGIN)[0].arg1, c.photoSize);
        login(2, false, engine::Map{{"z", 1}});
        EXPECT_EQ(alerts, std::vector<Alert>{c.alert});

        core->gamesServicesLogin();
        // The error event itself sends no request, so a count of 1 comes from the retry alone.
        // Where no retry is allowed nothing is sent and the same alert is shown again, giving two.
        EXPECT_EQ(sent(GameLib::AUTH_USER).size(), c.retriesAfterError ? 1U : 0U);
        EXPECT_EQ(alerts.size(), c.retriesAfterError ? 1U : 2U);
    }
}

TEST_F(SignIn, WithoutGameServicesOnTheDeviceTheErrorIsShownAndTheStoragesStartWithoutAUser) {
    ChainReplies replies;
    replies.gameServices = false;
    // The steps of start() are written out because it waits for INIT_LOGIN, which is never sent on
    // a device without game services.
    bridge = &useScriptedBridge();
    answerChain(*bridge, replies);
    makeCore(RuntimePlatform::AndroidPlayer);
    recordAlerts();
    core->setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
    core->initCore([this] { ++done; });
    // The start must finish without any login event, since none will come.
    ASSERT_TRUE(settle([&] { return done > 0; }));
    EXPECT_TRUE(sent(GameLib::INIT_LOGIN).empty());
    EXPECT_FALSE(core->hasGameServices());

    // An explicit request still sends nothing to the device. The player gets the connection error
    // instead.
    core->initGameServices(GameLib::PHOTO_SIZE_SMALL);
    EXPECT_EQ(alerts, std::vector<Alert>{CONNECTION_ERROR});
    EXPECT_TRUE(sent(GameLib::INIT_LOGIN).empty());
}

TEST_F(SignIn, TheUserIsHandedToTheCloudStoragesAtStartAndLater) {
    // Written out instead of using start(), because the cloud storage has to be registered before
    // initCore runs.
    bridge = &useScriptedBridge();
    answerChain(*bridge, {});
    makeCore(RuntimePlatform::AndroidPlayer);
    core->setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
    services::CloudStorage2& cloud = core->initCloudStorage("qo", std::nullopt, false, {}, false);
    core->initCore([this] { ++done; });
    ASSERT_TRUE(settle([&] { return !sent(GameLib::INIT_LOGIN).empty(); }));
    // Set by hand so that no automatic sign-in request can interfere with the hand-over.
    core->getMiscStorage().set(BaseCore::PREF_INITIAL_GAMES_LOGIN, true);

    login(1, false, userData("u1", "Una"));
    ASSERT_TRUE(cloud.getCurrentUser());
    EXPECT_EQ(cloud.getCurrentUser()->id, "u1");
    // The storage has the user at once, but with a storage registered the start needs further
    // frames before initCore reports back.
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(settle([&] { return done > 0; }));

    login(3);
    // A fixed number of frames, because the test also checks that something does not happen: the
    // later change of user must not run the initCore callback again.
    settleFrames(5);
    EXPECT_FALSE(cloud.getCurrentUser());
    EXPECT_EQ(done, 1);
}

// ---- Leaderboards and achievements display ---------------------------------------------------------------

TEST_F(SignIn, DisplaysGoToTheNativeScreenOrTheGamesByPlatform) {
    struct Case {
        RuntimePlatform runtime;
        std::int32_t storeVariant;
        bool gameLeaderboards;
        bool gameAchievements;
    };
    const Case cases[] = {
        {RuntimePlatform::IPhonePlayer, 0, false, false},
        {RuntimePlatform::AndroidPlayer, 0, false, false},
        {RuntimePlatform::MacPlayer, 0, false, false},
        {RuntimePlatform::TizenPlayer, 0, false, false},
        {RuntimePlatform::WindowsStoreX64, 0, true, false},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_FACEBOOK, true, true},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_SAMSUNG, false, false},
        {RuntimePlatform::LinuxPlayer, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("runtime {} store {}", static_cast<int>(c.runtime), c.storeVariant));
        core.reset();
        services::NComm::destroyInstance();
        ChainReplies replies;
        replies.storeVariant = c.storeVariant;
        start(c.runtime, replies);
        std::vector<std::string> gameScreens;
        core->setShowScoresAchievementsCallback(
            [&](const std::string& id) { gameScreens.push_back("scores " + id); },
            [&] { gameScreens.emplace_back("achievements"); });
        // The sign-in and its list must be complete, since a display asked for earlier would be
        // held back instead of shown.
        signInWithList("u1", "Una", "[]");

        std::vector<bool> answered;
        core->showScores("board");
        core->showAchievements([&](bool ok) { answered.push_back(ok); });

        std::vector<std::string> expected;
        if (c.gameLeaderboards) {
            expected.emplace_back("scores board");
        }
        if (c.gameAchievements) {
            expected.emplace_back("achievements");
            // The game's own screen answers true immediately. The native case is not checked
            // because the test plays no reply to SHOW_ACHIEVEMENTS.
            EXPECT_EQ(answered, std::vector<bool>{true});
        }
        EXPECT_EQ(gameScreens, expected);
        // Each display goes one way only: a platform that uses the game's screen sends no message,
        // and a native one sends exactly one.
        EXPECT_EQ(sent(GameLib::SHOW_SCORES).size(), c.gameLeaderboards ? 0U : 1U);
        EXPECT_EQ(sent(GameLib::SHOW_ACHIEVEMENTS).size(), c.gameAchievements ? 0U : 1U);
    }
}

TEST_F(SignIn, AGameScreenThatWasNeverSetIsAProgrammingError) {
    start(RuntimePlatform::LinuxPlayer);
    signInWithList("u1", "Una", "[]");
    try {
        core->showScores("board");
        // Reached only if no exception was thrown, in which case the catch block could not fail
        // the test.
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Core::setShowScoresAchievementsCallback() in Scores is not implemented");
    }
    try {
        // The null answer callback is not what the error is about. The message names the missing
        // screen callback.
        core->showAchievements(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "Core::setShowScoresAchievementsCallback() in Achievements is not implemented");
    }
}

TEST_F(SignIn, ADisplayAskedWhileSignedOutSignsInFirstAndIsReplayedOnce) {
    start(RuntimePlatform::LinuxPlayer);
    // Marks the automatic sign-in as used, so that the event below leaves the player signed out
    // without a request. The single AUTH_USER counted later then belongs to the display.
    core->getMiscStorage().set(BaseCore::PREF_INITIAL_GAMES_LOGIN, true);
    login(3);
    std::vector<std::string> gameScreens;
    core->setShowScoresAchievementsCallback([&](const std::string& id) { gameScreens.push_back(id); }, [] {});

    core->showScores("board");
    // Dropped, not queued: while one display waits for the sign-in, a second one neither replaces
    // it nor sends another request.
    core->showScores("other");
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 1U);
    EXPECT_TRUE(gameScreens.empty());

    // Being signed in is not enough for the replay. It waits for the achievements list, so the
    // screen opens with the cache filled.
    login(1, false, userData("u1", "Una"));
    EXPECT_TRUE(gameScreens.empty());
    answerAchievements(sent(GameLib::LOAD_ACHIEVEMENTS).back().reqId, "[]");
    EXPECT_EQ(gameScreens, std::vector<std::string>{"board"});
}

TEST_F(SignIn, AnAchievementsDisplayWaitingForASignInHearsFalseWhenItFails) {
    start();
    core->getMiscStorage().set(BaseCore::PREF_INITIAL_GAMES_LOGIN, true);
    login(3);
    std::vector<bool> answered;
    core->showAchievements([&](bool ok) { answered.push_back(ok); });
    // Records the opposite of its answer, so a call to this ignored callback with false would
    // appear as true and could not pass for the first one.
    core->showAchievements([&](bool ok) { answered.push_back(!ok); });
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 1U);

    login(2);
    EXPECT_EQ(answered, std::vector<bool>{false});
    // Nothing is pending any more.
    core->showAchievements([&](bool ok) { answered.push_back(ok); });
    // A second request proves that the failure freed the pending place. If it were still taken,
    // this display would be ignored like the one above.
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 2U);
}

TEST_F(SignIn, AfterAnErrorWhereNoRetryIsAllowedTheDisplayAnswersFalseAndShowsTheError) {
    start(RuntimePlatform::IPhonePlayer);
    // Lacks the player's mark and so shows no alert. Both alerts counted below come from the two
    // refused displays.
    login(2);
    std::vector<bool> answered;
    core->showAchievements([&](bool ok) { answered.push_back(ok); });
    core->showScores("board");
    EXPECT_EQ(answered, std::vector<bool>{false});
    EXPECT_EQ(alerts.size(), 2U);
    EXPECT_TRUE(sent(GameLib::AUTH_USER).empty());
}

// One toggle can be pending at a time. Its callback runs once, at the next status, whichever way
// that status goes.
TEST_F(SignIn, AToggleRunsItsCallbackAtTheNextStatusAndIgnoresASecondToggleMeanwhile) {
    start();
    core->getMiscStorage().set(BaseCore::PREF_INITIAL_GAMES_LOGIN, true);
    login(3);
    int first = 0;
    int second = 0;
    core->gamesServicesToggleLogin([&] { ++first; });
    core->gamesServicesToggleLogin([&] { ++second; });
    EXPECT_EQ(sent(GameLib::AUTH_USER).size(), 1U);

    login(1, false, userData("u1", "Una"));
    // Unlike a waiting display, the toggle does not wait for the achievements list.
    EXPECT_EQ(first, 1);
    answerAchievements(sent(GameLib::LOAD_ACHIEVEMENTS).back().reqId, "[]");
    // The list causes a second signed-in report, which must not run the callback again.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // The player is signed in now, so the same call sends a logout, and the not-signed-in event
    // completes it.
    core->gamesServicesToggleLogin([&] { ++second; });
    EXPECT_EQ(sent(GameLib::LOGOUT_USER).size(), 1U);
    login(3);
    EXPECT_EQ(second, 1);
}

TEST_F(SignIn, ARefusedLoginAfterAnErrorEndsAPendingToggleAtOnce) {
    start(RuntimePlatform::MacPlayer);
    login(2);
    int toggled = 0;
    core->gamesServicesToggleLogin([&] { ++toggled; });
    // No request was sent, so no status event will follow. The callback has to run right away, or
    // the toggle would stay pending and block later ones.
    EXPECT_EQ(toggled, 1);
    EXPECT_TRUE(sent(GameLib::AUTH_USER).empty());
    EXPECT_EQ(alerts.size(), 1U);
}

// ---- Scores and achievement reports ----------------------------------------------------------------------

TEST_F(SignIn, AFailedLocalScoreAnswersFailureWithoutAskingForTheBoard) {
    start();
    std::vector<bool> results;
    // With true as the second argument the player's own score is fetched first by GET_SCORE, and
    // the board request depends on its success. This works before anyone is signed in.
    core->getScores("board", true, 0, 5,
                    [&](bool ok, bool hasMore, const std::optional<services::Score>& local,
                        const std::optional<std::vector<services::Score>>& scores) {
                        results.push_back(ok);
                        EXPECT_FALSE(hasMore);
                        EXPECT_FALSE(local);
                        EXPECT_FALSE(scores);
                    });
    bridge->reply(NComm::COMP_GAME_LIB, GameLib::R_GET_SCORE, sent(GameLib::GET_SCORE).back().reqId,
                  BaseComp::ERROR);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(sent(GameLib::GET_SCORES).empty());
}

TEST_F(SignIn, ScoresAreSubmittedToTheGameServicesOnlyWhenSignedIn) {
    start();
    // A score submitted while signed out is not kept for later: after the sign-in the single
    // message carries 130, not 120.
    core->submitScore("board", 120);
    EXPECT_TRUE(sent(GameLib::SET_SCORE).empty());
    signInWithList("u1", "Una", "[]");
    core->submitScore("board", 130);
    const std::vector<services::NativeMessage> set = sent(GameLib::SET_SCORE);
    ASSERT_EQ(set.size(), 1U);
    // The score travels as the numeric argument and the board id in the data under "l".
    EXPECT_EQ(set[0].arg1, 130);
    EXPECT_EQ(engine::json::write(engine::Value(*set[0].data)), R"({"l":"board"})");
}

TEST_F(SignIn, AchievementReportsUseTheCacheToSkipWhatIsKnown) {
    start();
    std::vector<std::string> reported;
    core->setReportAchievementCB([&](const services::Achievement& a) { reported.push_back(a.id); });
    std::vector<bool> completions;
    const auto record = [&](bool ok) { completions.push_back(ok); };

    // Signed out, the report is refused with false and the completion callback is not called.
    EXPECT_FALSE(core->reportAchievement("a", std::nullopt, 50, false, record));
    login(1, false, userData("u1", "Una"));
    // Before the list arrives: nothing is sent, and yet the answer is true.
    EXPECT_TRUE(core->reportAchievement("a", std::nullopt, 50, false, record));
    EXPECT_TRUE(sent(GameLib::REPORT_ACHIEVEMENT).empty());
    answerAchievements(sent(GameLib::LOAD_ACHIEVEMENTS).back().reqId, R"([{"i":"a","p":50}])");

    // The cache already holds 50 for "a", so the report brings nothing new. It counts as done
    // without a message.
    EXPECT_TRUE(core->reportAchievement("a", std::nullopt, 50, false, record));
    EXPECT_TRUE(sent(GameLib::REPORT_ACHIEVEMENT).empty());

    // 100 is above the cached 50, so this one is sent. The cache takes the new value once the
    // device has answered OK.
    EXPECT_TRUE(core->reportAchievement("a", std::nullopt, 100, false, record));
    ASSERT_EQ(sent(GameLib::REPORT_ACHIEVEMENT).size(), 1U);
    bridge->reply(NComm::COMP_GAME_LIB, GameLib::R_REPORT_ACHIEVEMENT,
                  sent(GameLib::REPORT_ACHIEVEMENT).back().reqId, BaseComp::OK);
    EXPECT_EQ(core->getAchievements()->at("a").getProgress(), 100);
    // Without an image address the game's listener is not told.
    EXPECT_TRUE(reported.empty());

    // An id missing from the cache cannot be skipped as known, so it is sent. The error reply then
    // leaves it out of the cache, so a later attempt is not mistaken for a repeat.
    EXPECT_TRUE(core->reportAchievement("new", std::nullopt, 30, false, record));
    bridge->reply(NComm::COMP_GAME_LIB, GameLib::R_REPORT_ACHIEVEMENT,
                  sent(GameLib::REPORT_ACHIEVEMENT).back().reqId, BaseComp::ERROR);
    EXPECT_FALSE(core->getAchievements()->contains("new"));
    // Five reports were made with this callback, but just the two that were sent to the device
    // produced a completion, one for each reply.
    EXPECT_EQ(completions, (std::vector<bool>{true, false}));
}

TEST_F(SignIn, ACompletedAchievementWithAnImageReachesTheGamesListenerWithTheBridge) {
    start();
    std::vector<services::Achievement> reported;
    core->setReportAchievementCB([&](const services::Achievement& a) { reported.push_back(a); });
    // The image address under "m" comes from this list. The report below passes only the id and
    // progress, so the cached entry has to supply it.
    signInWithList("u1", "Una", R"([{"i":"a","p":10,"m":"https://example.invalid/a.png"}])");

    EXPECT_TRUE(core->reportAchievement("a", std::nullopt, 100, false, nullptr));
    bridge->reply(NComm::COMP_GAME_LIB, GameLib::R_REPORT_ACHIEVEMENT,
                  sent(GameLib::REPORT_ACHIEVEMENT).back().reqId, BaseComp::OK);
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_EQ(reported[0].id, "a");
    // The achievement handed to the listener must carry the current NComm instance, not a null or
    // outdated one.
    EXPECT_EQ(reported[0].getNComm(), NComm::getInstance());
}

TEST_F(SignIn, TheAchievementsWithImagesGoToTheGameOnlyWhileSignedIn) {
    start();
    // Counts calls of the signed-out request. It must still be 0 at the end, so the request is not
    // answered late once somebody signs in.
    int lists = 0;
    core->getAchievements([&](const std::optional<services::UserInfo>&,
                              const std::optional<std::vector<services::Achievement>>&) { ++lists; },
                          nullptr);
    EXPECT_TRUE(sent(GameLib::LOAD_ACHIEVEMENTS).empty());

    signInWithList("u1", "Una", "[]");
    std::optional<services::UserInfo> listedFor;
    bool gotList = false;
    core->getAchievements(
        [&](const std::optional<services::UserInfo>& user,
            const std::optional<std::vector<services::Achievement>>& list) {
            listedFor = user;
            gotList = list.has_value();
        },
        nullptr);
    // A copy of the request with images, recognisable by 1 instead of the 2 used for the cache.
    // Its id is needed after the sign-out.
    const services::NativeMessage withImages = sent(GameLib::LOAD_ACHIEVEMENTS).back();
    EXPECT_EQ(withImages.arg1, 1);
    // The player signs out between request and answer. The list belongs to nobody signed in any
    // more, so the game's callback is not called at all.
    login(3);
    answerAchievements(withImages.reqId, R"([{"i":"a","p":1}])");
    EXPECT_FALSE(listedFor);
    EXPECT_FALSE(gotList);
    EXPECT_EQ(lists, 0);
}

// The games variant decides on Android and the store variant on WindowsPlayer. With both at 0,
// WindowsPlayer has no service while Linux counts as Play.
TEST_F(SignIn, TheGamesServiceKindFollowsThePlatformAndVariant) {
    struct Case {
        RuntimePlatform runtime;
        std::int32_t storeVariant;
        std::int32_t gamesVariant;
        BaseCore::GameService service;
    };
    const Case cases[] = {
        {RuntimePlatform::IPhonePlayer, 0, 0, BaseCore::GameService::GameCenter},
        {RuntimePlatform::MacPlayer, 0, 0, BaseCore::GameService::GameCenter},
        {RuntimePlatform::AndroidPlayer, 0, Misc::PLATFORM_VARIANT_PLAY, BaseCore::GameService::Play},
        {RuntimePlatform::AndroidPlayer, 0, Misc::PLATFORM_VARIANT_AMAZON, BaseCore::GameService::GameCircle},
        {RuntimePlatform::AndroidPlayer, 0, Misc::PLATFORM_VARIANT_SAMSUNG, BaseCore::GameService::None},
        {RuntimePlatform::WindowsStoreArm, 0, 0, BaseCore::GameService::XBox},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_FACEBOOK, 0, BaseCore::GameService::Facebook},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_SAMSUNG, 0, BaseCore::GameService::Samsung},
        {RuntimePlatform::WindowsPlayer, 0, 0, BaseCore::GameService::None},
        {RuntimePlatform::TizenPlayer, 0, 0, BaseCore::GameService::None},
        {RuntimePlatform::LinuxPlayer, 0, 0, BaseCore::GameService::Play},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("runtime {} store {} games {}", static_cast<int>(c.runtime), c.storeVariant,
                                 c.gamesVariant));
        core.reset();
        services::NComm::destroyInstance();
        ChainReplies replies;
        replies.storeVariant = c.storeVariant;
        replies.gamesVariant = c.gamesVariant;
        start(c.runtime, replies);
        // Read before any login event, so the kind depends on the platform and the answers of the
        // start, not on a signed-in user.
        EXPECT_EQ(core->getGamesServiceType(), c.service);
    }

    // The last part takes iPhone, which gives GameCenter in the table, and removes game services
    // from the device. The result must be None whatever the platform.
    core.reset();
    services::NComm::destroyInstance();
    ChainReplies without;
    without.gameServices = false;
    bridge = &useScriptedBridge();
    answerChain(*bridge, without);
    makeCore(RuntimePlatform::IPhonePlayer);
    core->setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
    core->initCore([] {});
    // Waits for the core itself, because no INIT_LOGIN will appear to wait for.
    ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    EXPECT_EQ(core->getGamesServiceType(), BaseCore::GameService::None);
}

}  // namespace
