// The rate prompt (native, per app version, or once every 21 days with "__rtd_v" and "__rtd_t" in the misc
// storage), the store page of each platform and the share capability.
#include "FacadeFixture.h"

#include "engine/Json.h"
#include "services/PackedDateTime.h"
#include "services/bridge/Store.h"

#include <fmt/format.h>

#include <chrono>

using engine::RuntimePlatform;
using services::BaseComp;
using services::BaseCore;
using services::Misc;
using services::NComm;
using services::PackedDateTime;
using services::Store;
using testing_support::answerChain;
using testing_support::ChainReplies;
using testing_support::FacadeFixture;
using testing_support::sentOf;

namespace {

// 2024-03-10 12:00:00 UTC.
const engine::WallClock::TimePoint NOW = engine::WallClock::TimePoint(std::chrono::seconds(1710072000));

// Runs the rate prompt against one of two backends. With startLocal() questions are answered by
// themselves and ask() returns the result; with startScripted() a question stays open until
// answerRate() supplies the replies. The tests then read the messages sent and the marks left in
// the misc storage.
class Rate : public FacadeFixture {
protected:
    // The clock stands still at NOW, so the distances in ticks are exact and a test can check the
    // limit itself.
    void SetUp() override { engine::WallClock::setFixed(NOW); }

    // The backend is chosen before the facade is made, and the facade is fully started before a
    // test asks about rating.
    void startLocal() {
        local = &useLocalBackend();
        makeCore();
        core->initCore([] {});
        ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    }
    void startScripted() {
        bridge = &useScriptedBridge();
        answerChain(*bridge, {});
        makeCore(RuntimePlatform::AndroidPlayer);
        core->initCore([] {});
        ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    }
    // The callback writes to a local variable by reference, so it has to run before this returns.
    // That holds for the local backend; the scripted tests keep a variable of their own.
    std::optional<bool> ask() {
        std::optional<bool> answer;
        core->isRateAvailable([&](bool available) { answer = available; });
        return answer;
    }
    // Scripted: answers the pending rate query, then a version query when one follows.
    void answerRate(std::int32_t available, std::int32_t native, bool perVersion,
                    const std::optional<std::string>& version = std::nullopt) {
        // Answers the newest open query by its id. The "m" entry in the data means that the prompt
        // is tied to the app version.
        bridge->reply(NComm::COMP_MISC, Misc::R_MISC_RATE_AVAILABLE,
                      sent(Misc::MISC_RATE_AVAILABLE).back().reqId, available, native,
                      perVersion ? std::optional<engine::Map>(engine::Map{{"m", 1}}) : std::nullopt);
        // A version is asked for only when the prompt goes by version and no native dialog takes
        // over; in other cases there would be no such message to answer.
        if (perVersion && !native) {
            bridge->reply(NComm::COMP_MISC, Misc::R_MISC_GET_PACKAGE_VERSION,
                          sent(Misc::MISC_GET_PACKAGE_VERSION).back().reqId, 0, 0,
                          version ? std::optional<engine::Map>(engine::Map{{"v", *version}}) : std::nullopt);
        }
    }
    [[nodiscard]] std::vector<services::NativeMessage> sent(std::int32_t command,
                                                            std::int32_t component = NComm::COMP_MISC) const {
        // A test starts one backend, and only that pointer is set, so this picks the one in use.
        return sentOf(local != nullptr ? local->sent : bridge->sent, component, command);
    }
    static services::MarketInfo page() {
        return services::MarketInfo(BaseCore::MARKET_GOOGLE_PLAY, "app.id");
    }

    testing_support::RecordingLocalBackend* local = nullptr;
    testing_support::RecordingBackend* bridge = nullptr;
};

TEST_F(Rate, TheLastPromptMustBeAtLeast21DaysAgo) {
    startLocal();
    const std::int64_t nowTicks = PackedDateTime::ticksAt(NOW);
    // The marker is set in unsigned arithmetic, as it occupies the sign bit: a marked time reads
    // as a negative number.
    const auto localMark = [](std::int64_t ticks) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks) | PackedDateTime::LOCAL_MARKER);
    };
    struct Case {
        std::string name;
        std::optional<std::int64_t> stored;
        bool available;
    };
    const std::int64_t day = PackedDateTime::TICKS_PER_DAY;
    // The limit is tested to the tick: 21 days less one tick is refused, exactly 21 days is
    // accepted. A time in the future gives a negative distance and is refused too. Writing 20.9
    // days as day * 209 / 10 multiplies first, since 209 / 10 alone would be 20 in whole numbers.
    const Case cases[] = {
        {"never prompted", std::nullopt, true},
        {"zero", std::int64_t{0}, true},
        {"20.9 days ago", localMark(nowTicks - day * 209 / 10), false},
        {"one tick short of 21 days", localMark(nowTicks - day * 21 + 1), false},
        {"exactly 21 days ago", localMark(nowTicks - day * 21), true},
        {"a year ago", localMark(nowTicks - day * 365), true},
        {"21 days ago without the local marker", nowTicks - day * 21, true},
        {"an hour ago", localMark(nowTicks - day / 24), false},
        {"a day in the future", localMark(nowTicks + day), false},
        {"stored as a 32-bit integer", std::int64_t{1}, true},
    };
    // The cases share one storage and run in order. "never prompted" has to come first, since the
    // key exists from then on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services::Storage2& misc = core->getMiscStorage();
        // The first case finds the key absent.
        if (c.name == "stored as a 32-bit integer") {
            misc.set(BaseCore::PREF_RATED_T, std::int32_t{1});
        } else if (c.stored) {
            misc.set(BaseCore::PREF_RATED_T, *c.stored);
        } else {
            ASSERT_FALSE(misc.getData()->contains("__rtd_t"));
        }
        // Counted before asking, so the check at the end means one new query for this case
        // whatever went before.
        const std::size_t queries = sent(Misc::MISC_RATE_AVAILABLE).size();
        EXPECT_EQ(ask(), std::optional<bool>(c.available));
        // A positive answer is kept until the prompt is used, so only a negative one asks again.
        if (c.available) {
            // Using the prompt clears the kept answer, so that the next case asks again. It also
            // stores the current time, which the next case overwrites.
            core->rate(page());
        }
        EXPECT_EQ(sent(Misc::MISC_RATE_AVAILABLE).size(), queries + 1);
    }
}

TEST_F(Rate, ThePromptOpensTheStorePageAndStoresItsTime) {
    startLocal();
    // A stored 0 counts as no earlier prompt, so the first question is answered with yes.
    core->getMiscStorage().set(BaseCore::PREF_RATED_T, std::int64_t{0});
    ASSERT_EQ(ask(), std::optional<bool>(true));
    // Kept: no second query.
    ASSERT_EQ(ask(), std::optional<bool>(true));
    EXPECT_EQ(sent(Misc::MISC_RATE_AVAILABLE).size(), 1U);

    // The optional third value is exported as "mi"; without it that entry is left out.
    core->rate(services::MarketInfo(BaseCore::MARKET_GOOGLE_PLAY, "app.id", std::string("x")));

    const std::vector<services::NativeMessage> pages = sent(Store::STORE_OPEN_PAGE, NComm::COMP_STORE);
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(pages[0].arg1, 0);
    EXPECT_EQ(pages[0].arg2, 0);
    EXPECT_EQ(engine::json::write(engine::Value(*pages[0].data)), R"({"mt":2,"mp":"app.id","mi":"x"})");
    const std::int64_t stored = core->getMiscStorage().get(BaseCore::PREF_RATED_T, std::int64_t{0});
    EXPECT_EQ(stored, PackedDateTime::packLocal(NOW));
    // The stored time carries the local marker in its top bit, hence the negative number. Code
    // that compares times has to remove the marker first.
    EXPECT_LT(stored, 0);
    // The file is written some time after the value changes in memory, so the test waits for it to
    // appear.
    ASSERT_TRUE(settle([&] { return storedFile("st_msk").has_value(); }));
    const engine::Map file = engine::json::parse(*storedFile("st_msk")).asMap();
    EXPECT_EQ(file.at("__rtd_t"), engine::Value(stored));
    // Both marks are written together. No version was asked for here, so the version is stored as
    // null.
    EXPECT_TRUE(file.at("__rtd_v").isNull());

    // The kept answer was used up, so this is a new check against the time just stored: zero days
    // have passed.
    EXPECT_EQ(ask(), std::optional<bool>(false));
    // Moving the clock by 24 * 21 hours lands exactly on the limit, which counts as enough.
    engine::WallClock::setFixed(NOW + std::chrono::hours(24 * 21));
    EXPECT_EQ(ask(), std::optional<bool>(true));
}

TEST_F(Rate, RateWithoutAPositiveCheckDoesNothing) {
    startLocal();
    // Nothing has been asked yet, so there is no positive answer to use and the call has no
    // effect.
    core->rate(page());
    core->getMiscStorage().set(BaseCore::PREF_RATED_T, PackedDateTime::packLocal(NOW));
    EXPECT_EQ(ask(), std::optional<bool>(false));
    // A negative answer does not allow it either: no page opens and the stored time stays as it
    // was.
    core->rate(page());
    EXPECT_TRUE(sent(Store::STORE_OPEN_PAGE, NComm::COMP_STORE).empty());
    EXPECT_EQ(core->getMiscStorage().get(BaseCore::PREF_RATED_T, std::int64_t{0}),
              PackedDateTime::packLocal(NOW));
}

TEST_F(Rate, PerVersionThePromptReturnsWithEachNewVersion) {
    startScripted();
    std::optional<bool> answer;
    core->isRateAvailable([&](bool available) { answer = available; });
    // No version has been stored yet, so "1.2" counts as new.
    answerRate(BaseComp::OK, 0, true, std::string("1.2"));
    EXPECT_EQ(answer, std::optional<bool>(true));
    core->rate(page());
    EXPECT_EQ(core->getMiscStorage().get(BaseCore::PREF_RATED_V, engine::Value()), engine::Value("1.2"));

    // Clearing the variable makes a callback that does not run show up as an empty value instead
    // of the earlier answer.
    answer.reset();
    core->isRateAvailable([&](bool available) { answer = available; });
    // The version equals the one stored by rate(), so the prompt stays away.
    answerRate(BaseComp::OK, 0, true, std::string("1.2"));
    EXPECT_EQ(answer, std::optional<bool>(false));

    answer.reset();
    core->isRateAvailable([&](bool available) { answer = available; });
    // The clock has not moved since the prompt, yet the answer is yes: with a version known, the
    // 21 days play no part.
    answerRate(BaseComp::OK, 0, true, std::string("1.3"));
    EXPECT_EQ(answer, std::optional<bool>(true));
}

TEST_F(Rate, WithoutAVersionThe21DayRuleDecides) {
    startScripted();
    // The last prompt lies one day back, which is less than 21, so the time rule has to refuse.
    core->getMiscStorage().set(BaseCore::PREF_RATED_T,
                               PackedDateTime::packLocal(NOW - std::chrono::hours(24)));
    std::optional<bool> answer;
    core->isRateAvailable([&](bool available) { answer = available; });
    // The version reply arrives without data. The check then falls back on the stored time and
    // does not treat a missing version as a new one.
    answerRate(BaseComp::OK, 0, true, std::nullopt);
    EXPECT_EQ(answer, std::optional<bool>(false));
}

TEST_F(Rate, TheNativeDialogDecidesAndStoresNothing) {
    startScripted();
    std::optional<bool> answer;
    core->isRateAvailable([&](bool available) { answer = available; });
    // With a native dialog the availability in the reply is the whole answer, and no version query
    // follows.
    answerRate(BaseComp::ERROR, 1, false);
    EXPECT_EQ(answer, std::optional<bool>(false));

    // The variable still holds false from the first round, so the change to true shows that the
    // second callback ran.
    core->isRateAvailable([&](bool available) { answer = available; });
    answerRate(BaseComp::OK, 1, false);
    EXPECT_EQ(answer, std::optional<bool>(true));
    // rate() now asks for the native dialog instead of opening the store page, with the same page
    // data in the message.
    core->rate(page());

    const std::vector<services::NativeMessage> dialogs = sent(Misc::MISC_NATIVE_RATE);
    ASSERT_EQ(dialogs.size(), 1U);
    EXPECT_EQ(engine::json::write(engine::Value(*dialogs[0].data)), R"({"mt":2,"mp":"app.id"})");
    EXPECT_TRUE(sent(Store::STORE_OPEN_PAGE, NComm::COMP_STORE).empty());
    // Neither mark is written, so how often the native dialog appears is not counted here.
    EXPECT_FALSE(core->getMiscStorage().getData()->contains("__rtd_t"));
    EXPECT_FALSE(core->getMiscStorage().getData()->contains("__rtd_v"));
}

// ---- Store pages and sharing ------------------------------------------------------------------------------

class StorePage : public FacadeFixture {
protected:
    // Builds a new facade whose device reports the given store variant. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value. The returned reference is good until
    // the next call, which destroys the facade.
    BaseCore& start(RuntimePlatform runtime, std::int32_t storeVariant) {
        core.reset();
        services::NComm::destroyInstance();
        testing_support::RecordingBackend& bridge = useScriptedBridge();
        ChainReplies replies;
        replies.storeVariant = storeVariant;
        answerChain(bridge, replies);
        makeCore(runtime);
        core->initCore([] {});
        EXPECT_TRUE(settle([&] { return core->isCoreInitialized(); }));
        return *core;
    }
};

TEST_F(StorePage, EachPlatformGetsItsStoresPageAndTheOnesWithoutAStoreGetANamedPageNoStoreOpens) {
    struct Case {
        RuntimePlatform runtime;
        std::int32_t storeVariant;
        std::string exported;
    };
    // The platform picks the store and which of the ids are exported. Android goes by the store
    // variant, and so does WindowsPlayer, which has a page of its own only for Facebook. Where a
    // store needs just one id, "mi" is absent.
    const Case cases[] = {
        {RuntimePlatform::IPhonePlayer, 0, R"({"mt":1,"mp":"quorvel","mi":"ios-id"})"},
        {RuntimePlatform::MacPlayer, 0, R"({"mt":1,"mp":"quorvel","mi":"mac-id"})"},
        {RuntimePlatform::AndroidPlayer, Misc::PLATFORM_VARIANT_AMAZON, R"({"mt":3,"mp":"com.pkg"})"},
        {RuntimePlatform::AndroidPlayer, Misc::PLATFORM_VARIANT_SAMSUNG, R"({"mt":7,"mp":"com.pkg"})"},
        {RuntimePlatform::AndroidPlayer, Misc::PLATFORM_VARIANT_PLAY, R"({"mt":2,"mp":"com.pkg"})"},
        {RuntimePlatform::WindowsStoreX86, 0, R"({"mt":5,"mp":"quorvel","mi":"uwp-id"})"},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_FACEBOOK,
         R"({"mt":6,"mp":"fb-id","mi":"fb-ns"})"},
        {RuntimePlatform::TizenPlayer, 0, R"({"mt":9,"mp":"com.pkg","mi":"tizen-id"})"},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_NONE, R"({"mt":0,"mp":"quorvel"})"},
        {RuntimePlatform::LinuxPlayer, 0, R"({"mt":0,"mp":"quorvel"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("runtime {} store {}", static_cast<int>(c.runtime), c.storeVariant));
        BaseCore& facade = start(c.runtime, c.storeVariant);
        // The ids are all different, so a mix-up between two platforms changes the exported text.
        const services::MarketInfo info = facade.getMarketInfo("quorvel", "ios-id", "mac-id", "com.pkg",
                                                               "fb-id", "fb-ns", "tizen-id", "uwp-id");
        engine::Map exported;
        info.exportTo(exported);
        EXPECT_EQ(engine::json::write(engine::Value(exported)), c.exported);
    }
}

TEST_F(StorePage, ShareAndTheRateOfferOnTheDesktopRunWithoutAStore) {
    useLocalBackend();
    makeCore();
    core->initCore([] {});
    ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
    ASSERT_TRUE(core->platformHasShareCapability());
    // With empty ids and no store there is still a page object, marked MARKET_NONE, so the caller
    // needs no special case.
    const services::MarketInfo info = core->getMarketInfo("quorvel", "", "", "", "", "", "", "");
    EXPECT_EQ(info.marketType, BaseCore::MARKET_NONE);

    std::optional<bool> available;
    core->isRateAvailable([&](bool answer) { available = answer; });
    // Nothing has been stored yet, so the time rule allows the prompt.
    ASSERT_EQ(available, std::optional<bool>(true));
    EXPECT_NO_THROW(core->rate(info));
    // The time is stored even though no store opens, so the 21 days start here as well.
    EXPECT_NE(core->getMiscStorage().get(BaseCore::PREF_RATED_T, std::int64_t{0}), 0);
}

TEST_F(StorePage, ShareCapabilityFollowsThePlatform) {
    struct Case {
        RuntimePlatform runtime;
        std::int32_t storeVariant;
        std::int32_t hardwareArg1;
        bool share;
    };
    // On Android the hardware reply alone decides: the same platform shares with ERROR and does
    // not with OK. On WindowsPlayer the store variant decides, and Facebook has no sharing.
    const Case cases[] = {
        {RuntimePlatform::IPhonePlayer, 0, BaseComp::ERROR, true},
        {RuntimePlatform::AppleTvPlayer, 0, BaseComp::OK, false},
        {RuntimePlatform::AndroidPlayer, 0, BaseComp::ERROR, true},
        {RuntimePlatform::AndroidPlayer, 0, BaseComp::OK, false},
        {RuntimePlatform::MacPlayer, 0, BaseComp::ERROR, true},
        {RuntimePlatform::WindowsStoreX64, 0, BaseComp::ERROR, true},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_FACEBOOK, BaseComp::ERROR, false},
        {RuntimePlatform::WindowsPlayer, Misc::PLATFORM_VARIANT_NONE, BaseComp::ERROR, true},
        {RuntimePlatform::TizenPlayer, 0, BaseComp::ERROR, false},
        {RuntimePlatform::LinuxPlayer, 0, BaseComp::ERROR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("runtime {} store {} tv {}", static_cast<int>(c.runtime), c.storeVariant,
                                 c.hardwareArg1));
        // Both the platform and the replies are taken in during start-up, so each row gets a new
        // bridge and facade.
        core.reset();
        services::NComm::destroyInstance();
        testing_support::RecordingBackend& bridge = useScriptedBridge();
        ChainReplies replies;
        replies.storeVariant = c.storeVariant;
        replies.hardwareArg1 = c.hardwareArg1;
        answerChain(bridge, replies);
        makeCore(c.runtime);
        core->initCore([] {});
        ASSERT_TRUE(settle([&] { return core->isCoreInitialized(); }));
        EXPECT_EQ(core->platformHasShareCapability(), c.share);
    }
}

}  // namespace
