// The facade's construction, the start-up chain and the rule that calls the game's done callback once both
// the cloud storages and the first scene's archive are ready.
#include "FacadeFixture.h"

#include "engine/Json.h"
#include "services/assets/AssetBundleManager.h"
#include "services/bridge/ThreadBehaviour.h"
#include "support/LogCapture.h"

#include <fmt/format.h>

using engine::RuntimePlatform;
using services::BaseCore;
using services::GameLib;
using services::InitialSceneLoader;
using services::Misc;
using services::NComm;
using testing_support::answerChain;
using testing_support::ChainReplies;
using testing_support::FacadeFixture;
using testing_support::sentOf;

namespace {

// platformOf is called on the class, so a plain TEST without a facade is enough. Several runtimes
// share a backend: Windows, browser and Samsung TV players all map to ThirdParty, and both the
// Linux player and the three editors fall to Other.
TEST(FacadePlatformMap, EveryPlayerGetsTheBackendOfItsPlatform) {
    struct Case {
        RuntimePlatform runtime;
        NComm::Platform platform;
    };
    const Case cases[] = {
        {RuntimePlatform::MacPlayer, NComm::Platform::OSX},
        {RuntimePlatform::WindowsPlayer, NComm::Platform::ThirdParty},
        {RuntimePlatform::BrowserPlayer, NComm::Platform::ThirdParty},
        {RuntimePlatform::SamsungTvPlayer, NComm::Platform::ThirdParty},
        {RuntimePlatform::IPhonePlayer, NComm::Platform::iOS},
        {RuntimePlatform::AppleTvPlayer, NComm::Platform::iOS},
        {RuntimePlatform::AndroidPlayer, NComm::Platform::Android},
        {RuntimePlatform::WindowsStoreX86, NComm::Platform::WSA},
        {RuntimePlatform::WindowsStoreX64, NComm::Platform::WSA},
        {RuntimePlatform::WindowsStoreArm, NComm::Platform::WSA},
        {RuntimePlatform::TizenPlayer, NComm::Platform::Tizen},
        {RuntimePlatform::LinuxPlayer, NComm::Platform::Other},
        {RuntimePlatform::LinuxEditor, NComm::Platform::Other},
        {RuntimePlatform::MacEditor, NComm::Platform::Other},
        {RuntimePlatform::WindowsEditor, NComm::Platform::Other},
    };
    for (const Case& c : cases) {
        // The trace names the runtime by its enum number when a row fails. The expectation below
        // does not stop the loop, so one wrong row still leaves the rest of the table checked.
        SCOPED_TRACE(static_cast<int>(c.runtime));
        EXPECT_EQ(BaseCore::platformOf(c.runtime), c.platform);
    }
    // The process running the tests has to map to Other too, so this line fails on a host whose
    // own runtime belongs to one of the other backends in the table.
    EXPECT_EQ(BaseCore::platformOf(engine::RuntimeInfo::current().platform), NComm::Platform::Other);
}

// ---- Construction and the whole chain on the local backend -------------------------------------------

class FacadeOnTheDesktop : public FacadeFixture {};

TEST_F(FacadeOnTheDesktop, ConstructionMakesTheLocalBackendTheMainThreadObjectAndTheMiscStorage) {
    // The backend instance is reached through a static accessor, so one left by an earlier test
    // could stand in for the one that construction is expected to make. The null check rules that
    // out before the facade exists.
    ASSERT_EQ(NComm::getInstance(), nullptr);
    BaseCore& facade = makeCore();

    EXPECT_EQ(facade.getPlatform(), NComm::Platform::Other);
    // A dynamic_cast of a null pointer gives null, so this one expectation covers both that a
    // backend now exists and that it is of the local type.
    EXPECT_NE(dynamic_cast<services::Other*>(NComm::getInstance()), nullptr);
    ASSERT_NE(services::ThreadBehaviour::tryInstance(), nullptr);
    EXPECT_EQ(services::ThreadBehaviour::tryInstance()->getCore(), &facade);
    // The facade counts as active from its construction, while the storage is still unloaded and
    // the core uninitialized. Loading and the device queries belong to initCore.
    EXPECT_TRUE(facade.isActive());
    EXPECT_EQ(facade.getMiscStorage().getName(), "msk");
    EXPECT_FALSE(facade.getMiscStorage().isInited());
    EXPECT_FALSE(facade.isCoreInitialized());
    EXPECT_FALSE(facade.isLoggedInGameServices());
}

TEST_F(FacadeOnTheDesktop, TheWholeChainRunsToDoneOnceAndTheMiscStorageReachesTheDataFolder) {
    // The recording backend goes in before the facade is made. With none in place construction
    // makes its own, as the test above shows, and there would be no record of the commands.
    testing_support::RecordingLocalBackend& bridge = useLocalBackend();
    BaseCore& facade = makeCore();
    recordAlerts();
    // Asking for game services is what puts INIT_LOGIN and AUTH_USER into the command list below.
    // The scripted run in FacadeChain leaves this call out, and its list ends without them.
    facade.setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
    // The cloud storage is registered before initCore so that the start-up chain loads it along
    // with the misc storage. Done then has to wait for this storage as well.
    facade.initCloudStorage("qo", std::string("test pass phrase"), true, {}, false);
    int done = 0;
    int loaderCalls = 0;
    int progressCalls = 0;
    facade.initCore(
        [&] { ++done; },
        [&] {
            ++loaderCalls;
            return std::optional<InitialSceneLoader>(InitialSceneLoader("mainbundle", std::nullopt));
        },
        [&](int, const BaseCore::Text&) { ++progressCalls; });

    // The wait ends at the first call of done, and 30 further frames follow before the count is
    // compared. A second call that came late would make the count 2 and be caught, which a wait
    // for exactly 1 alone would miss.
    ASSERT_TRUE(settle([&] { return done > 0; }));
    settleFrames(30);

    EXPECT_EQ(done, 1);
    // Every step, each sent from the previous reply; then the sign-in and its first automatic retry.
    EXPECT_EQ(bridge.commandsTo(NComm::COMP_MISC),
              (std::vector<std::int32_t>{Misc::MISC_PLATFORM_HARDWARE, Misc::MISC_GET_PLATFORM_VARIANT,
                                         Misc::MISC_CONNECTED_DISPLAY_INFO}));
    // The commands are compared per component, so the order between the two lists is not checked
    // here. MISC_CONNECTED_DISPLAY_INFO stands third in its own list although the chain sends it
    // after the two availability queries; the step-by-step test below pins that order.
    EXPECT_EQ(bridge.commandsTo(NComm::COMP_GAME_LIB),
              (std::vector<std::int32_t>{GameLib::IS_AVAILABLE, GameLib::IS_STORAGE_AVAILABLE,
                                         GameLib::INIT_LOGIN, GameLib::AUTH_USER}));
    EXPECT_TRUE(facade.isCoreInitialized());
    // The capabilities are an optional that is filled during the chain, so it is asserted before
    // it is dereferenced. The local backend's answer leaves every capability at its default, and
    // its display answer leaves the display info empty.
    ASSERT_TRUE(facade.getPlatformCapabilities());
    EXPECT_EQ(*facade.getPlatformCapabilities(), services::PlatformCapabilities{});
    EXPECT_FALSE(facade.getConnectedDisplayInfo());
    EXPECT_TRUE(facade.getMiscStorage().isInited());
    EXPECT_FALSE(facade.getMiscStorage().hasCloudSync());
    EXPECT_TRUE(facade.getStorage("qo").isInited());
    // No scene archive is loaded through the facade on this platform.
    EXPECT_EQ(loaderCalls, 0);
    EXPECT_EQ(progressCalls, 0);

    // This reads the file in the data folder and not the storage's memory, so it also proves that
    // the sign-in flag was saved. The file name is "st_" followed by the storage's name, "msk".
    const std::optional<std::string> stored = storedFile("st_msk");
    ASSERT_TRUE(stored);
    EXPECT_EQ(engine::json::parse(*stored).asMap().at("__intglog"), engine::Value(true));
}

TEST_F(FacadeOnTheDesktop, WithoutCloudStoragesOrSceneRequestDoneRunsAsTheDeviceQueriesEnd) {
    useLocalBackend();
    BaseCore& facade = makeCore();
    int done = 0;
    facade.initCore([&] { ++done; });

    // The wait is for the core's own flag and done is compared with no frame in between. With no
    // cloud storage and no scene request there is nothing left to wait for, so done must have run
    // by the time the flag is seen.
    ASSERT_TRUE(settle([&] { return facade.isCoreInitialized(); }));
    EXPECT_EQ(done, 1);
    settleFrames(10);
    EXPECT_EQ(done, 1);
}

TEST_F(FacadeOnTheDesktop, ASecondStartThrowsAndChangesNothing) {
    testing_support::RecordingLocalBackend& bridge = useLocalBackend();
    // The Android runtime is combined with the local backend on purpose: on this platform the
    // scene archive goes through the facade's loader, so the empty load list at the end says
    // something about the second start.
    BaseCore& facade = makeCore(RuntimePlatform::AndroidPlayer);
    testing_support::ManualSceneLoader& archives = useManualSceneLoader();
    int done = 0;
    facade.initCore([&] { ++done; }, [] { return std::optional<InitialSceneLoader>(); },
                    [](int, const BaseCore::Text&) {});
    ASSERT_TRUE(settle([&] { return done == 1; }));
    // The count is taken once the first chain has ended. Any message sent by one of the refused
    // starts would raise it above this value.
    const std::size_t sent = bridge.sent.size();

    int secondLoader = 0;
    // EXPECT_THROW checks only the exception's type, so the inner try compares the text and
    // rethrows for the outer macro to see. Without the rethrow the exception would end here and
    // the macro would report that nothing was thrown.
    EXPECT_THROW(
        {
            try {
                facade.initCore(
                    [&] { ++done; },
                    [&] {
                        ++secondLoader;
                        return std::optional<InitialSceneLoader>(InitialSceneLoader("x", std::nullopt));
                    },
                    [](int, const BaseCore::Text&) {});
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "initCore already called");
                throw;
            }
        },
        std::logic_error);
    // The overload without a scene request has to refuse a second start in the same way as the
    // long one.
    EXPECT_THROW(facade.initCore([&] { ++done; }), std::logic_error);
    settleFrames(5);

    // The refused starts must leave no trace: no further message, no second done, no call of the
    // new scene callback and no archive load. The first start's callback gave no request, so the
    // load list was empty before as well.
    EXPECT_EQ(bridge.sent.size(), sent);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(secondLoader, 0);
    EXPECT_TRUE(archives.loads.empty());
}

TEST_F(FacadeOnTheDesktop, ClosingTheWindowPausesAndQuitsThroughTheFacade) {
    useLocalBackend();
    testing_support::ObservedCore& facade = makeCore();
    facade.initCore([] {});
    ASSERT_TRUE(settle([&] { return facade.isCoreInitialized(); }));

    // Losing focus and quitting both arrive, yet a single pause is expected. The second
    // notification finds the facade inactive already and must not count again, the same rule that
    // FacadeActivity checks with repeated states.
    engine.notifyFocus(false);
    engine.notifyQuit();
    driver.step();

    EXPECT_FALSE(facade.isActive());
    EXPECT_EQ(facade.pauses, 1);
    EXPECT_EQ(facade.resumes, 0);
}

// ---- The chain step by step on a scripted device -----------------------------------------------------

class FacadeChain : public FacadeFixture {};

TEST_F(FacadeChain, EachStepIsSentFromThePreviousReplyAndKeepsWhatItAnswers) {
    // This bridge leaves each command unanswered until the test replies, so the size of its sent
    // list shows exactly how far the chain has come.
    testing_support::RecordingBackend& bridge = useScriptedBridge();
    BaseCore& facade = makeCore(RuntimePlatform::AndroidPlayer);
    int done = 0;
    facade.initCore([&] { ++done; });

    ASSERT_EQ(bridge.sent.size(), 1U);
    EXPECT_EQ(bridge.last().command, Misc::MISC_PLATFORM_HARDWARE);
    // The reply carries the request id of the command it answers. There is no frame between a
    // reply and the next size check, so the following command must be sent from inside the
    // handling of the reply. The "f" entry in the data is what makes isPlatformTV true further
    // down.
    bridge.reply(NComm::COMP_MISC, Misc::R_MISC_PLATFORM_HARDWARE, bridge.last().reqId, 1, 1,
                 engine::Map{{"f", 1}});
    ASSERT_EQ(bridge.sent.size(), 2U);
    EXPECT_EQ(bridge.last().command, Misc::MISC_GET_PLATFORM_VARIANT);
    // Two variants travel in one reply: the first value becomes the store variant (Samsung), the
    // second the games variant (Amazon). Different values are used so that swapping them would
    // fail the checks below.
    bridge.reply(NComm::COMP_MISC, Misc::R_MISC_GET_PLATFORM_VARIANT, bridge.last().reqId,
                 Misc::PLATFORM_VARIANT_SAMSUNG, Misc::PLATFORM_VARIANT_AMAZON);
    ASSERT_EQ(bridge.sent.size(), 3U);
    EXPECT_EQ(bridge.last().command, GameLib::IS_AVAILABLE);
    bridge.reply(NComm::COMP_GAME_LIB, GameLib::R_IS_AVAILABLE, bridge.last().reqId, 1);
    ASSERT_EQ(bridge.sent.size(), 4U);
    EXPECT_EQ(bridge.last().command, GameLib::IS_STORAGE_AVAILABLE);
    bridge.reply(NComm::COMP_GAME_LIB, GameLib::R_IS_STORAGE_AVAILABLE, bridge.last().reqId, 1);
    // The storages load on worker threads before the last step is sent.
    EXPECT_EQ(bridge.sent.size(), 4U);
    // Frames have to run here, unlike after the earlier replies, because the worker threads'
    // results must come back before the fifth command goes out.
    ASSERT_TRUE(settle([&] { return bridge.sent.size() == 5U; }));
    EXPECT_EQ(bridge.last().command, Misc::MISC_CONNECTED_DISPLAY_INFO);
    EXPECT_TRUE(facade.getMiscStorage().isInited());
    EXPECT_TRUE(facade.getMiscStorage().hasCloudSync());
    // This flag follows from the Amazon games variant answered two steps earlier on an Android
    // runtime. The storage is loaded at this point, but the core is not initialized until the
    // display query has been answered as well.
    EXPECT_TRUE(facade.getMiscStorage().hasCloudOnlyData());
    EXPECT_FALSE(facade.isCoreInitialized());
    EXPECT_EQ(done, 0);
    // The sizes are numbers while "r" is sent as text. Of these entries "w" is read back as the
    // width, 3840, and "mo" as the model, "M1".
    bridge.reply(
        NComm::COMP_MISC, Misc::R_MISC_CONNECTED_DISPLAY_INFO, bridge.last().reqId, 1, 0,
        engine::Map{{"w", 3840}, {"h", 2160}, {"r", "59.94"}, {"m", "Maker"}, {"d", "Dev"}, {"mo", "M1"}});

    // No frame is run after the last reply. The storage was loaded before this query was sent and
    // nothing else is awaited, so the core's flag and done must both be set within the reply.
    EXPECT_TRUE(facade.isCoreInitialized());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(*facade.getPlatformCapabilities(),
              (services::PlatformCapabilities{true, false, true, true, false}));
    EXPECT_TRUE(facade.isPlatformTV());
    EXPECT_EQ(facade.getStoreVariant(), Misc::PLATFORM_VARIANT_SAMSUNG);
    EXPECT_EQ(facade.getGamesVariant(), Misc::PLATFORM_VARIANT_AMAZON);
    ASSERT_TRUE(facade.getConnectedDisplayInfo());
    EXPECT_EQ(facade.getConnectedDisplayInfo()->width, 3840);
    EXPECT_EQ(facade.getConnectedDisplayInfo()->model, "M1");
    EXPECT_TRUE(facade.isFBBackendAvailable());
    EXPECT_EQ(bridge.sent.size(), 5U);
}

TEST_F(FacadeChain, TheCloudOnlyFlagNeedsAmazonGamesOnAndroid) {
    struct Case {
        RuntimePlatform runtime;
        std::int32_t gamesVariant;
        bool cloudOnly;
    };
    // The first row meets both conditions, and each of the other two breaks one of them: the games
    // variant in the second, the platform in the third.
    const Case cases[] = {
        {RuntimePlatform::AndroidPlayer, Misc::PLATFORM_VARIANT_AMAZON, true},
        {RuntimePlatform::AndroidPlayer, Misc::PLATFORM_VARIANT_PLAY, false},
        {RuntimePlatform::IPhonePlayer, Misc::PLATFORM_VARIANT_AMAZON, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("runtime {} games {}", static_cast<int>(c.runtime), c.gamesVariant));
        // The facade goes before the backend it talks to, and the backend is destroyed so that the
        // next round installs a fresh one. Both references below are taken anew in each round
        // because the former objects are gone.
        core.reset();
        services::NComm::destroyInstance();
        testing_support::RecordingBackend& bridge = useScriptedBridge();
        ChainReplies replies;
        replies.gamesVariant = c.gamesVariant;
        answerChain(bridge, replies);
        BaseCore& facade = makeCore(c.runtime);
        bool done = false;
        facade.initCore([&] { done = true; });
        ASSERT_TRUE(settle([&] { return done; }));
        EXPECT_EQ(facade.getMiscStorage().hasCloudOnlyData(), c.cloudOnly);
        // isVariantAmazon looks at the platform as well as at the number passed in. In the third
        // row it receives the Amazon variant and still has to answer false, because the runtime is
        // an iPhone.
        EXPECT_EQ(facade.isVariantAmazon(c.gamesVariant), c.cloudOnly);
    }
}

TEST_F(FacadeChain, AWatchStartsUpInPortraitWithoutSleepAndGetsTheSystemSleepBackWhenDone) {
    testing_support::RecordingBackend& bridge = useScriptedBridge();
    ChainReplies replies;
    // A "w" entry in the hardware reply marks the device as a watch, as "f" marks a television in
    // the step-by-step test.
    replies.hardwareData = engine::Map{{"w", 1}};
    answerChain(bridge, replies);
    testing_support::ObservedCore& facade = makeCore(RuntimePlatform::AndroidPlayer);
    // The manual loader keeps the archive pending, which opens a gap between the core being
    // initialized and done being called. The checks before finish() look into that gap.
    testing_support::ManualSceneLoader& archives = useManualSceneLoader();
    bool done = false;
    facade.initCore(
        [&] { done = true; },
        [] { return std::optional<InitialSceneLoader>(InitialSceneLoader("mainbundle", std::nullopt)); },
        [](int, const BaseCore::Text&) {});
    ASSERT_TRUE(settle([&] { return facade.isCoreInitialized(); }));

    EXPECT_TRUE(facade.isPlatformWatch());
    EXPECT_EQ(facade.watchOrientations, 1);
    EXPECT_EQ(engine::Screen::orientation(), engine::Screen::Orientation::Portrait);
    EXPECT_FALSE(engine::Screen::autorotateToLandscapeLeft());
    EXPECT_FALSE(engine::Screen::autorotateToLandscapeRight());
    // Sleep stays off after the chain itself has ended, because the first scene's archive is still
    // loading. It is the step that calls done which hands the timeout back to the system.
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NEVER_SLEEP);
    EXPECT_FALSE(done);

    archives.finish();
    EXPECT_TRUE(done);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::SYSTEM_SETTING);
}

// ---- Errors on the way never leave the chain waiting --------------------------------------------------

// Every later launch read the same stored value, so a throw here stalled every start-up.
TEST_F(FacadeOnTheDesktop, AWrongTypedFirstSignInFlagIsReadAsAbsentAndStartUpEnds) {
    // The file has to be in place before start-up, because the chain loads the storage from this
    // folder. Its content is valid JSON, so the storage itself loads, and only the type of the
    // flag is wrong: a string where a boolean is expected.
    ASSERT_TRUE(engine::files::writeAtomic(folder / "st_msk", R"({"__intglog":"yes"})", folder / "st_msk_x"));
    useLocalBackend();
    BaseCore& facade = makeCore();
    facade.setShouldInitGameServices(GameLib::PHOTO_SIZE_SMALL);
    testing_support::LogCapture log;
    int done = 0;
    facade.initCore([&] { ++done; });

    ASSERT_TRUE(settle([&] { return done > 0; }));
    // The bad value must be reported exactly once. It then counts as absent, so the first sign-in
    // goes ahead and stores a proper boolean, which the file check below finds.
    EXPECT_EQ(log.count(engine::LogLevel::Error, "Storage msk: '__intglog' is unusable"), 1)
        << testing::PrintToString(log.lines());
    // Done may run before the corrected flag has been written to disk, so some frames pass before
    // the file is read.
    settleFrames(10);
    const std::optional<std::string> stored = storedFile("st_msk");
    ASSERT_TRUE(stored);
    EXPECT_EQ(engine::json::parse(*stored).asMap().at("__intglog"), engine::Value(true)) << "repaired";
}

TEST_F(FacadeChain, AnErrorInsideAStepIsLoggedAndTheChainGoesOn) {
    struct Case {
        const char* what;
        bool watchOrientationThrows;
        bool sceneRequestThrows;
        const char* logged;
    };
    // Each row makes one hook throw and leaves the other working, so the single logged error can
    // be tied to its step.
    const Case cases[] = {
        {"the watch-orientation hook", true, false, "setting the watch orientation failed"},
        {"the game's first-scene request", false, true, "the first scene's archive request failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::RecordingBackend& bridge = useScriptedBridge();
        ChainReplies replies;
        // The device has to be a watch in both rows, because otherwise the orientation hook of the
        // first row would not be reached.
        replies.hardwareData = engine::Map{{"w", 1}};
        answerChain(bridge, replies);
        testing_support::ObservedCore& facade = makeCore(RuntimePlatform::AndroidPlayer);
        facade.watchOrientationThrows = c.watchOrientationThrows;
        testing_support::LogCapture log;
        int done = 0;
        facade.initCore([&] { ++done; },
                        [&]() -> std::optional<InitialSceneLoader> {
                            // A request that throws must count as no request at all. Done is then
                            // held back by the storages only and still runs once, just as in the
                            // other row, where the callback returns nullopt.
                            if (c.sceneRequestThrows) {
                                throw std::runtime_error("no such scene");
                            }
                            return std::nullopt;
                        },
                        [](int, const BaseCore::Text&) {});
        ASSERT_TRUE(settle([&] { return done > 0; }));
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(facade.isCoreInitialized());
        EXPECT_EQ(log.count(engine::LogLevel::Error, c.logged), 1) << testing::PrintToString(log.lines());
        // The facade and the backend are torn down at the end of each round, so the next one can
        // install its own bridge. The log capture lives inside the loop body as well, which keeps
        // the counts of the two rows apart.
        core.reset();
        services::NComm::destroyInstance();
    }
}

// ---- The finally-inited rule ----------------------------------------------------------------------------

// The local backend, on a platform that loads the first scene's archive through the facade.
class FinallyInited : public FacadeFixture {
protected:
    // This helper brings up a whole facade in the order the chain needs: backend, facade, loader,
    // cloud storages, then initCore. It returns with the chain under way, so a test still has to
    // settle. The callbacks capture the fixture and write their results into its members.
    void start(int cloudStorages, std::optional<InitialSceneLoader> request) {
        useLocalBackend();
        makeCore(RuntimePlatform::AndroidPlayer);
        archives = &useManualSceneLoader();
        // The storages are named cloud0, cloud1 and so on, and the third argument alternates:
        // false for cloud0, true for cloud1. A start with two storages thus covers both values.
        for (int i = 0; i < cloudStorages; ++i) {
            clouds.push_back(
                &core->initCloudStorage(fmt::format("cloud{}", i), std::nullopt, i % 2 == 1, {}, false));
        }
        core->initCore(
            [this] { ++done; },
            [this, request] {
                ++loaderCalls;
                return request;
            },
            [this](int percent, const BaseCore::Text& error) { progress.emplace_back(percent, error); });
    }
    // This is the storage half of the rule, computed from outside the facade. A storage has
    // reported once it is loaded and in no user change. With no cloud storages the answer depends
    // on the core's flag alone.
    bool storagesHaveReported() const {
        if (!core->isCoreInitialized()) {
            return false;
        }
        for (services::CloudStorage2* cloud : clouds) {
            if (cloud->isInUserChange() || !cloud->isInited()) {
                return false;
            }
        }
        return true;
    }

    testing_support::ManualSceneLoader* archives = nullptr;
    // These pointers are borrowed from the facade, so they must be dropped whenever the facade is
    // destroyed.
    std::vector<services::CloudStorage2*> clouds;
    int done = 0;
    int loaderCalls = 0;
    std::vector<std::pair<int, BaseCore::Text>> progress;
};

TEST_F(FinallyInited, DoneRunsOnceWhicheverHalfIsMetLast) {
    enum class Order { ArchiveFirst, StoragesFirst };
    for (const Order order : {Order::ArchiveFirst, Order::StoragesFirst}) {
        SCOPED_TRACE(order == Order::ArchiveFirst ? "archive first" : "storages first");
        core.reset();
        services::NComm::destroyInstance();
        // The pointers still refer to storages of the facade just destroyed. If they stayed,
        // storagesHaveReported would read freed objects in the second round.
        clouds.clear();
        done = 0;
        loaderCalls = 0;
        start(2, InitialSceneLoader("mainbundle", std::nullopt));
        ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
        // The load has been started by the time the core is initialized, but the manual loader
        // does not end it by itself. That lets the test choose which half comes last.
        ASSERT_EQ(archives->loads.size(), 1U);
        if (order == Order::ArchiveFirst) {
            // The storages' first loads run on workers and report on a later frame; a quick worker can
            // have them in already, and then the archive is the last half after all.
            const bool storagesPending = !storagesHaveReported();
            archives->finish();
            if (storagesPending) {
                EXPECT_EQ(done, 0);
            }
            ASSERT_TRUE(settle([&] { return done > 0; }));
            EXPECT_TRUE(storagesHaveReported());
        } else {
            // With the storages in and the archive still pending, five more frames must not bring
            // done. The finish() that follows then supplies the last half.
            ASSERT_TRUE(settle([&] { return storagesHaveReported(); }));
            settleFrames(5);
            EXPECT_EQ(done, 0);
            archives->finish();
        }
        settleFrames(5);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(loaderCalls, 1);
    }
}

TEST_F(FinallyInited, AFailedArchiveIsReportedAsMinusOneAndARetryThatSucceedsRunsDoneOnce) {
    start(1, InitialSceneLoader("mainbundle", std::vector<std::string>{"intro"}));
    // The storage half is completed first, so that from here on the outcome of the archive alone
    // decides when done runs.
    ASSERT_TRUE(settle([&] { return storagesHaveReported(); }));
    ASSERT_EQ(archives->loads.size(), 1U);
    EXPECT_EQ(archives->loads[0].name, "mainbundle");
    EXPECT_EQ(archives->loads[0].ignored, std::vector<std::string>{"intro"});

    archives->progress(40);
    // A failure reaches the game through its progress callback as percent -1 with the error text,
    // while ordinary progress carries no text. The request is kept, which is what makes the retry
    // below possible.
    archives->finish(std::string("archive is damaged"));
    settleFrames(5);
    EXPECT_EQ(done, 0);
    ASSERT_EQ(progress.size(), 2U);
    EXPECT_EQ(progress[0], (std::pair<int, BaseCore::Text>(40, std::nullopt)));
    EXPECT_EQ(progress[1], (std::pair<int, BaseCore::Text>(-1, std::string("archive is damaged"))));

    core->startInitialSceneLoad();
    ASSERT_EQ(archives->loads.size(), 2U);
    // One load is running now, so another start must be refused. The earlier failure had to clear
    // the running mark, or the retry just above would have thrown this same error.
    EXPECT_THROW(
        {
            try {
                core->startInitialSceneLoad();
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "Initial Scene loading is already in progress");
                throw;
            }
        },
        std::logic_error);
    archives->progress(100);
    archives->finish();
    EXPECT_EQ(done, 1);
    // The history is 40, then -1, then 100. The successful end itself adds no entry, so the count
    // stays at three.
    EXPECT_EQ(progress.size(), 3U);
    // The game's progress callback is let go after success.
    archives->loads[0].progress(55);
    EXPECT_EQ(progress.size(), 3U);
    settleFrames(5);
    EXPECT_EQ(done, 1);
}

TEST_F(FinallyInited, AnArchiveThatFailsInsideItsLoadCanBeRetried) {
    useLocalBackend();
    makeCore(RuntimePlatform::AndroidPlayer);
    archives = &useManualSceneLoader();
    // With failAtOnce set the loader reports its failure before its load call has returned. A
    // facade that marked the load as running only after that call would overwrite the failure, and
    // the retry below would be refused as already in progress.
    archives->failAtOnce = std::string("no such archive");
    core->initCore(
        [this] { ++done; },
        [] { return std::optional<InitialSceneLoader>(InitialSceneLoader("mainbundle", std::nullopt)); },
        [this](int percent, const BaseCore::Text& error) { progress.emplace_back(percent, error); });
    ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    ASSERT_EQ(progress.size(), 1U);
    EXPECT_EQ(progress[0].first, -1);
    EXPECT_EQ(done, 0);

    // Clearing the preset failure returns the loader to manual mode, so the second load stays
    // pending until finish().
    archives->failAtOnce.reset();
    core->startInitialSceneLoad();
    archives->finish();
    EXPECT_EQ(done, 1);
}

TEST_F(FinallyInited, WithoutARequestOnlyTheStoragesCountAndAStartStaysRetryable) {
    start(1, std::nullopt);
    ASSERT_TRUE(settle([&] { return done > 0; }));
    // The game's callback is asked once even though it has no request to give, and its empty
    // answer means that the archive half is not waited for.
    EXPECT_EQ(loaderCalls, 1);
    EXPECT_TRUE(archives->loads.empty());

    // Two attempts are needed to show that a refused start leaves nothing behind. If the first had
    // set the running mark, the second would fail with the message about a load in progress.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(
            {
                try {
                    core->startInitialSceneLoad();
                } catch (const std::logic_error& e) {
                    EXPECT_STREQ(e.what(), "No scene bundle requests in initCore callback");
                    throw;
                }
            },
            std::logic_error);
    }
    EXPECT_EQ(done, 1);
}

TEST_F(FinallyInited, TheRequestsVariantLanguageAndCountryBecomeTheLoadersDefaultsOnce) {
    InitialSceneLoader request("mainbundle", std::string("v2k"), std::nullopt);
    request.lang = "de";
    request.country = "AT";
    start(0, request);
    ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    // The first load fails so that a second start runs for the same request. The loader must then
    // have received the defaults once and not again with the retry, although done still follows
    // from it.
    archives->finish(std::string("try again"));
    core->startInitialSceneLoad();
    archives->finish();

    ASSERT_EQ(archives->defaults.size(), 1U);
    EXPECT_EQ(archives->defaults[0].variant, std::optional<std::string>("v2k"));
    EXPECT_EQ(archives->defaults[0].lang, std::optional<std::string>("de"));
    EXPECT_EQ(archives->defaults[0].country, std::optional<std::string>("AT"));
    EXPECT_EQ(done, 1);
}

TEST_F(FinallyInited, TheDefaultLoaderIsMadeByTheFactoryOnFirstUse) {
    useLocalBackend();
    makeCore(RuntimePlatform::AndroidPlayer);
    // The test keeps a plain pointer to the loader while the unique_ptr goes to the facade. The
    // pointer is usable only as long as the facade holds that loader.
    testing_support::ManualSceneLoader* made = nullptr;
    int factoryCalls = 0;
    // The factory is set on the class and not on one facade, so it receives the facade that asks
    // for a loader. No loader was put in by hand here, which is why the chain has to turn to it.
    BaseCore::setSceneArchiveLoaderFactory([&](BaseCore& facade) {
        EXPECT_EQ(&facade, core.get());
        ++factoryCalls;
        auto loader = std::make_unique<testing_support::ManualSceneLoader>();
        made = loader.get();
        return loader;
    });
    core->initCore(
        [this] { ++done; },
        [] { return std::optional<InitialSceneLoader>(InitialSceneLoader("mainbundle", std::nullopt)); },
        [](int, const BaseCore::Text&) {});
    ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    ASSERT_NE(made, nullptr);
    made->finish();
    // A later request for the loader must return the one already made, so the factory's count
    // stays at one.
    EXPECT_EQ(&core->getSceneArchiveLoader(), made);
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_EQ(done, 1);
}

// ---- Activity -----------------------------------------------------------------------------------------

class FacadeActivity : public FacadeFixture {};

TEST_F(FacadeActivity, OnlyChangesActAndEachReachesTheFacadeOnce) {
    useLocalBackend();
    testing_support::ObservedCore& facade = makeCore();
    // Each step gives the state to set and the totals expected after it. The facade starts active,
    // so the first true counts nothing. The repeated false and true add nothing either, and the
    // last false brings the pauses to 2 while the resumes stay at 1.
    const struct {
        bool active;
        int pauses;
        int resumes;
    } steps[] = {{true, 0, 0}, {false, 1, 0}, {false, 1, 0}, {true, 1, 1}, {true, 1, 1}, {false, 2, 1}};
    for (const auto& step : steps) {
        facade.setActiveState(step.active);
        EXPECT_EQ(facade.isActive(), step.active);
        EXPECT_EQ(facade.pauses, step.pauses);
        EXPECT_EQ(facade.resumes, step.resumes);
    }
}

TEST_F(FacadeActivity, TheApplicationsPauseAndFocusReachTheFacadeThroughTheMainThreadObject) {
    useLocalBackend();
    testing_support::ObservedCore& facade = makeCore();
    engine.notifyPause(true);
    EXPECT_FALSE(facade.isActive());
    // The focus loss comes while the application is already paused, so it adds no second pause.
    // Ending the pause makes the facade active again although no focus notification followed.
    engine.notifyFocus(false);
    engine.notifyPause(false);
    EXPECT_TRUE(facade.isActive());
    EXPECT_EQ(facade.pauses, 1);
    EXPECT_EQ(facade.resumes, 1);
}

}  // namespace

namespace {

TEST_F(FacadeActivity, AFacadeMadeAfterAnEarlierOneGetsTheApplicationsNotifications) {
    useLocalBackend();
    makeCore();
    // The second facade is made while the main-thread object from the first is in place.
    // Construction has to point that object at the new facade, or the pause below would go to the
    // old one.
    testing_support::ObservedCore& second = makeCore();
    EXPECT_EQ(services::ThreadBehaviour::tryInstance()->getCore(), &second);
    engine.notifyPause(true);
    EXPECT_EQ(second.pauses, 1);
}

}  // namespace

namespace {

TEST_F(FinallyInited, TheAssetArchiveManagerReportsAMissingArchiveAsMinusOne) {
    useLocalBackend();
    makeCore(RuntimePlatform::AndroidPlayer);
    core->initCore(
        [this] { ++done; },
        [] {
            return std::optional<InitialSceneLoader>(
                InitialSceneLoader("mainbundle", std::string("v4k"), std::nullopt));
        },
        [this](int percent, const BaseCore::Text& error) { progress.emplace_back(percent, error); });
    // Ordinary percentages may be reported before the failure, so the wait looks at the latest
    // entry and not at the first.
    ASSERT_TRUE(settle([&] { return !progress.empty() && progress.back().first == -1; }));
    EXPECT_TRUE(progress.back().second);
    EXPECT_EQ(done, 0);
    services::AssetBundleManager& manager = core->getAssetBundleManager();
    EXPECT_EQ(&manager, &core->getAssetBundleManager());
    // The variant given with the request has become the default of the manager's own loader, even
    // though the load itself failed.
    EXPECT_EQ(manager.loader.defaultVariant, std::optional<std::string>("v4k"));

    // Once another kind of loader is in place there is no asset manager to return, and the getter
    // throws. The reference taken above is not used past this point.
    core->setSceneArchiveLoader(std::make_unique<testing_support::ManualSceneLoader>());
    EXPECT_THROW(core->getAssetBundleManager(), std::logic_error);
}

}  // namespace

namespace {

// The bridge outlives every facade; a reply after a facade's end must not reach it.
TEST_F(FacadeActivity, RepliesAfterTheFacadesEndNeverReachIt) {
    testing_support::RecordingLocalBackend& bridge = useLocalBackend();
    BaseCore& facade = makeCore();
    facade.initCore([] {});
    ASSERT_EQ(bridge.getBaseCore(), &facade);
    // The end of the facade must clear the bridge's link to it, because the bridge lives on and
    // would otherwise keep a dangling pointer.
    core.reset();
    EXPECT_EQ(bridge.getBaseCore(), nullptr);

    testing_support::LogCapture log;
    // The message is handed in directly, as if it came late from the device. With no facade
    // linked, the bridge logs a warning for it and goes no further.
    bridge.onNativeMessage(NComm::COMP_CUST, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "Custom component not defined"), 1)
        << testing::PrintToString(log.lines());
}

}  // namespace

namespace {

TEST_F(FinallyInited, AnEarlierFacadesEndLeavesTheArchivesOfTheLaterOneRunning) {
    useLocalBackend();
    // The earlier facade is held outside the fixture so that both exist at the same time and the
    // older one can be ended first. Each has asked for its asset manager by then, so there is
    // something to shut down.
    auto earlier = std::make_unique<testing_support::ObservedCore>(
        engine::RuntimeInfo{RuntimePlatform::AndroidPlayer, false});
    earlier->getAssetBundleManager();
    makeCore(RuntimePlatform::AndroidPlayer);
    core->getAssetBundleManager();
    earlier.reset();

    core->initCore(
        [this] { ++done; },
        [] { return std::optional<InitialSceneLoader>(InitialSceneLoader("mainbundle", std::nullopt)); },
        [this](int percent, const BaseCore::Text& error) { progress.emplace_back(percent, error); });
    // No such archive exists here, so a failure is the expected end of the load. What matters is
    // that an answer arrives at all: a load stopped by the earlier facade's end would report
    // nothing and this wait would fail.
    ASSERT_TRUE(settle([&] { return !progress.empty() && progress.back().first == -1; }));
    EXPECT_TRUE(progress.back().second);
}

}  // namespace
