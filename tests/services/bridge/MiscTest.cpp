// The device and Facebook component against a recording bridge: what each request sends, what each reply
// gives its caller, the native-activity count and the Facebook registration with its parked events.
#include "services/bridge/Misc.h"

#include "engine/Crypto.h"
#include "services/bridge/BridgeTestSupport.h"
#include "services/bridge/NComm.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>

namespace {

using namespace bridge_test;
using services::ConnectedDisplayInfo;
using services::FBLoginData;
using services::FBRequestData;
using services::MarketInfo;
using services::Misc;
using services::NComm;
using services::PlatformCapabilities;
using testing_support::LogCapture;
using testing_support::RecordingBackend;
using Journal = std::vector<std::string>;

constexpr std::int32_t FB = Misc::R_MISC_FB_COMMAND;

class MiscFixture {
public:
    RecordingBackend bridge;
    Misc& misc = bridge.getComponent<Misc>(NComm::COMP_MISC, nullptr);
    Journal journal;

    void reply(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2 = 0,
               std::optional<engine::Map> data = std::nullopt) {
        bridge.reply(NComm::COMP_MISC, command, reqId, arg1, arg2, std::move(data));
    }
    // A Facebook login result, as the platform reports every login.
    void fbLoginResult(bool ok, std::optional<engine::Map> data) {
        reply(FB, 0, Misc::FB_INIT_LOGIN, ok ? 1 : 2, data);
    }
    void loginWith(std::string_view permissions) {
        fbLoginResult(true,
                      J(fmt::format(R"({{"a":"app","u":"fb1","n":"Ann","p":{},"t":"tok"}})", permissions)));
    }
};

// ---- Requests ----

struct RequestCase {
    SentCase sent;
    std::function<void(Misc&)> call;
};
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.sent.name;
}

class MiscRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(MiscRequests, SendTheirNumbersAndData) {
    MiscFixture f;
    GetParam().call(f.misc);
    ASSERT_EQ(f.bridge.sent.size(), 1U);
    expectSent(f.bridge.last(), NComm::COMP_MISC, GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    All, MiscRequests,
    testing::Values(
        RequestCase{{"Alert", 2, 1, 0, 0, R"({"t":"Title","m":"Text","o":"OK"})"},
                    [](Misc& m) { m.showAlert("Title", "Text", "OK", std::nullopt, {}); }},
        RequestCase{{"AlertTwoButtons", 2, 1, 0, 0, R"({"t":"T","m":"M","o":"Yes","c":"No"})"},
                    [](Misc& m) { m.showAlert("T", "M", "Yes", "No", {}); }},
        RequestCase{{"AlertNoButtons", 2, 1, 0, 0, R"({"t":"T","m":"M"})"},
                    [](Misc& m) { m.showAlert("T", "M", std::nullopt, std::nullopt, {}); }},
        RequestCase{{"PlatformVariant", 3, 1, 0, 0, "none"}, [](Misc& m) { m.getPlatformVariant({}); }},
        RequestCase{{"PlatformHardware", 4, 1, 0, 0, "none"}, [](Misc& m) { m.getPlatformHardware({}); }},
        RequestCase{{"PackageVersion", 6, 1, 0, 0, "none"}, [](Misc& m) { m.getPackageVersion({}); }},
        RequestCase{{"Notification", 8, 0, 3600, 60, R"({"t":"Lives","d":"Full","p":"lives"})"},
                    [](Misc& m) { m.scheduleNotification("Lives", "Full", "lives", 3600, 60); }},
        RequestCase{{"NotificationWithoutParam", 8, 0, 10, 0, R"({"t":"T","d":"D"})"},
                    [](Misc& m) { m.scheduleNotification("T", "D", std::nullopt, 10, 0); }},
        RequestCase{{"StopNotification", 9, 0, 0, 0, "none"}, [](Misc& m) { m.stopNotification(); }},
        RequestCase{{"AssetText", 10, 1, 1, 0, R"({"n":"ab_manifest_meta"})"},
                    [](Misc& m) { m.loadAssetData("ab_manifest_meta", true, {}); }},
        RequestCase{{"AssetBinary", 10, 1, 0, 0, R"({"n":"blob"})"},
                    [](Misc& m) { m.loadAssetData("blob", false, {}); }},
        RequestCase{{"OnDemandPatch", 11, 1, 1, 0, R"({"t":"level2"})"},
                    [](Misc& m) { m.loadOnDemandAsset("level2", true, {}, {}); }},
        RequestCase{{"UnloadOnDemand", 12, 0, 0, 0, R"({"t":"level2"})"},
                    [](Misc& m) { m.unloadOnDemandAsset("level2", false); }},
        RequestCase{{"RateAvailable", 14, 1, 0, 0, "none"}, [](Misc& m) { m.isRateAvailable({}); }},
        RequestCase{{"NativeRate", 15, 0, 0, 0, R"({"mt":1,"mp":"com.example.game","mi":"12345"})"},
                    [](Misc& m) { m.nativeRate(MarketInfo(1, "com.example.game", "12345")); }},
        RequestCase{{"NativeRateAllIds", 15, 0, 0, 0, R"({"mt":3,"mp":"p","mi":"i","mw":"w","mo":"o"})"},
                    [](Misc& m) {
                        MarketInfo market(3, "p", "i");
                        market.marketWebId = "w";
                        market.marketOtherId = "o";
                        m.nativeRate(market);
                    }},
        RequestCase{{"Vibrate", 16, 0, 30, 80, R"({"v":50,"t":3})"},
                    [](Misc& m) { m.vibrate(30, 80, 50, Misc::VIBRATE_TYPE_HEAVY); }},
        RequestCase{{"ConnectedDisplay", 17, 1, 0, 0, "none"},
                    [](Misc& m) { m.getConnectedDisplayInfo({}); }},
        RequestCase{{"NotificationPermission", 18, 0, 0, 0, "none"},
                    [](Misc& m) { m.askNotificationPermission(); }},
        RequestCase{{"FirstFacebookRegistration", 13, 0, 2, 0, "none"},
                    [](Misc& m) { m.addFBLoginCB({}, {}, {}, {}); }},
        RequestCase{{"FacebookLoginFriends", 13, 0, 3, 1, R"({"f":1})"},
                    [](Misc& m) { m.fbLogin(true, false); }},
        RequestCase{{"FacebookLoginPublish", 13, 0, 3, 1, R"({"p":1})"},
                    [](Misc& m) { m.fbLogin(false, true); }},
        RequestCase{{"FacebookLoginPlain", 13, 0, 3, 1, "{}"}, [](Misc& m) { m.fbLogin(false, false); }},
        RequestCase{
            {"FacebookShareUrl", 13, 1, 4, 0, R"({"u":"https://example.com/s"})"},
            [](Misc& m) { m.fbShare("https://example.com/s", "act", std::nullopt, std::nullopt, {}); }},
        RequestCase{{"FacebookShareOpenGraph", 13, 1, 4, 0, R"({"a":"act","k":"key","o":"obj"})"},
                    [](Misc& m) { m.fbShare(std::nullopt, "act", "key", "obj", {}); }},
        RequestCase{{"FacebookDeleteRequests", 13, 0, 7, 0, R"({"l":["r1","r2"]})"},
                    [](Misc& m) {
                        m.fbDeleteRequests({"r1", "r2"});
                    }}),
    [](const auto& p) { return p.param.sent.name; });

TEST(MiscFacebookRequests, ChecksRaiseBeforeAnythingIsStoredOrSent) {
    MiscFixture f;
    EXPECT_THROW(
        {
            try {
                f.misc.fbLogin(true, true);
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "Can't login with both needsFriendsPerm and needsPublishPerm");
                throw;
            }
        },
        std::invalid_argument);
    for (const auto& [action, key, object] :
         {std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>{
              std::nullopt, std::nullopt, std::nullopt},
          {"a", "k", std::nullopt},
          {std::nullopt, "k", "o"}}) {
        try {
            f.misc.fbShare(std::nullopt, action, key, object, [](bool) { FAIL(); });
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(),
                         "url or (actionType && openGraphObjectKey && openGraphObjectId) must be supplied");
        }
    }
    EXPECT_TRUE(f.bridge.sent.empty());
    EXPECT_EQ(f.misc.pendingRequestCount(), 0U);
}

TEST(MiscFacebookRequests, NeedTheRightLogin) {
    struct Gate {
        std::string name;
        std::optional<std::string> permissions;  // nullopt: no login; "fail": a failed login
        bool requestSent;
        bool achievementSent;
        bool scoreSent;
    };
    const std::vector<Gate> gates = {
        {"no login", std::nullopt, false, false, false},
        {"failed login", "fail", false, false, false},
        {"no permissions", "[]", false, false, false},
        {"friends", R"(["user_friends"])", true, false, false},
        {"publish", R"(["publish_actions"])", false, true, true},
        {"both", R"(["publish_actions","user_friends"])", true, true, true},
    };
    for (const Gate& g : gates) {
        MiscFixture f;
        if (g.permissions == "fail") {
            f.fbLoginResult(false, J(R"({"e":"cancelled"})"));
        } else if (g.permissions) {
            f.loginWith(*g.permissions);
        }
        Journal answers;
        f.misc.fbRequest(
            "Help", Misc::FB_REQ_TYPE::NONE, "Msg", std::nullopt, Misc::FB_REQ_FILTER::NONE, std::nullopt,
            std::nullopt,
            [&](std::optional<std::string> id, std::optional<std::vector<std::string>> to,
                std::optional<std::string> error) {
                answers.push_back(fmt::format("{} {} {}", opt(id), describeTexts(to), opt(error)));
            });
        f.misc.fbReportAchievement("ach");
        f.misc.fbReportAchievement(std::nullopt);
        f.misc.fbSetScore(-1);
        f.misc.fbSetScore(0);
        std::vector<std::int32_t> subCommands;
        for (const auto& m : f.bridge.sent) {
            subCommands.push_back(m.arg1);
        }
        std::vector<std::int32_t> expected;
        if (g.requestSent) {
            expected.push_back(Misc::FB_REQUEST);
        }
        if (g.achievementSent) {
            expected.push_back(Misc::FB_REPORT_ACHIEVEMENT);
        }
        if (g.scoreSent) {
            expected.push_back(Misc::FB_SET_SCORE);
        }
        EXPECT_EQ(subCommands, expected) << g.name;
        EXPECT_EQ(answers, g.requestSent ? Journal{} : Journal{"- - Facebook requests are not available"})
            << g.name;
        if (g.requestSent) {
            EXPECT_EQ(dataOf(f.bridge.sent.front()), R"({"t":"Help","m":"Msg"})") << g.name;
        }
        if (g.scoreSent) {
            EXPECT_EQ(f.bridge.last().arg2, 0);
            EXPECT_EQ(dataOf(f.bridge.sent[f.bridge.sent.size() - 2]), R"({"a":"ach"})");
        }
    }
}

TEST(MiscFacebookRequests, RequestCarriesOnlyWhatIsGiven) {
    struct Shape {
        std::string name;
        Misc::FB_REQ_TYPE type;
        Misc::FB_REQ_FILTER filter;
        bool everything;
        std::string data;
    };
    const std::vector<Shape> shapes = {
        {"bare", Misc::FB_REQ_TYPE::NONE, Misc::FB_REQ_FILTER::NONE, false, "{}"},
        {"ask for", Misc::FB_REQ_TYPE::ASKFOR, Misc::FB_REQ_FILTER::APP_NON_USERS, false, R"({"y":1,"f":1})"},
        {"send", Misc::FB_REQ_TYPE::SEND, Misc::FB_REQ_FILTER::APP_USERS, false, R"({"y":2,"f":2})"},
        {"turn", Misc::FB_REQ_TYPE::TURN, Misc::FB_REQ_FILTER::NONE, false, R"({"y":3})"},
        {"all", Misc::FB_REQ_TYPE::NONE, Misc::FB_REQ_FILTER::NONE, true,
         R"({"t":"T","m":"M","o":"O","d":"D","l":["u1","u2"]})"},
    };
    for (const Shape& s : shapes) {
        MiscFixture f;
        f.loginWith(R"(["user_friends"])");
        f.bridge.sent.clear();
        const auto given = [&](const char* v) {
            return s.everything ? std::optional<std::string>(v) : std::nullopt;
        };
        f.misc.fbRequest(given("T"), s.type, given("M"), given("O"), s.filter,
                         s.everything ? std::optional<std::vector<std::string>>({"u1", "u2"}) : std::nullopt,
                         given("D"), {});
        ASSERT_EQ(f.bridge.sent.size(), 1U) << s.name;
        expectSent(f.bridge.last(), NComm::COMP_MISC, {s.name, 13, 1, Misc::FB_REQUEST, 0, s.data});
    }
}

// ---- Replies to requests ----

struct ReplyCase {
    std::string name;
    std::function<void(MiscFixture&)> prepare;
    std::function<void(Misc&, Journal&)> request;
    std::int32_t command;
    std::int32_t arg1;
    std::int32_t arg2;
    std::optional<engine::Map> data;
    Journal expected;
    int warnings = 0;
};
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

void askBool(Misc& m, Journal& j) {
    m.showAlert("T", "M", "OK", std::nullopt, [&j](bool ok) { j.push_back(fmt::format("ok={}", ok)); });
}
void askVariant(Misc& m, Journal& j) {
    m.getPlatformVariant(
        [&j](std::int32_t s, std::int32_t g) { j.push_back(fmt::format("variant {}/{}", s, g)); });
}
void askHardware(Misc& m, Journal& j) {
    m.getPlatformHardware([&j](const PlatformCapabilities& c) {
        j.push_back(fmt::format("tv={} watch={} tablet={} fb={} diverted={}", c.isTV, c.isWatch, c.isTablet,
                                c.hasFacebook, c.facebookIsDiverted));
    });
}
void askVersion(Misc& m, Journal& j) {
    m.getPackageVersion([&j](std::optional<std::string> v) { j.push_back("version " + opt(v)); });
}
void askAsset(Misc& m, Journal& j) {
    m.loadAssetData("a", false, [&j](std::optional<std::string> v) { j.push_back("asset " + opt(v)); });
}
void askRate(Misc& m, Journal& j) {
    m.isRateAvailable([&j](bool available, bool native, bool oneTime) {
        j.push_back(fmt::format("rate {} {} {}", available, native, oneTime));
    });
}
void askDisplay(Misc& m, Journal& j) {
    m.getConnectedDisplayInfo([&j](std::optional<ConnectedDisplayInfo> d) {
        j.push_back("display " + (d ? d->toString() : std::string("-")));
    });
}
void askOnDemand(Misc& m, Journal& j) {
    m.loadOnDemandAsset(
        "tag", false, [&j](std::int32_t p) { j.push_back(fmt::format("progress {}", p)); },
        [&j](std::optional<std::string> path, std::optional<std::string> error) {
            j.push_back(fmt::format("finished {} {}", opt(path), opt(error)));
        });
}
void askFBRequest(Misc& m, Journal& j) {
    m.fbRequest("T", Misc::FB_REQ_TYPE::NONE, "M", std::nullopt, Misc::FB_REQ_FILTER::NONE, std::nullopt,
                std::nullopt,
                [&j](std::optional<std::string> id, std::optional<std::vector<std::string>> to,
                     std::optional<std::string> error) {
                    j.push_back(fmt::format("request {} {} {}", opt(id), describeTexts(to), opt(error)));
                });
}
void askFBShare(Misc& m, Journal& j) {
    m.fbShare("https://s", std::nullopt, std::nullopt, std::nullopt,
              [&j](bool ok) { j.push_back(fmt::format("share {}", ok)); });
}
const auto nothing = [](MiscFixture&) {};
const auto friendsLogin = [](MiscFixture& f) { f.loginWith(R"(["user_friends"])"); };
const std::string kDisplay = R"({"w":3840,"h":2160,"r":"59.94","m":"Acme","d":"tv1","mo":"X9"})";

std::vector<ReplyCase> replyCases() {
    // clang-format off
    return {
        {"AlertOk", nothing, askBool, Misc::R_MISC_ALERT, 1, 0, std::nullopt, {"ok=true"}},
        {"AlertCancelled", nothing, askBool, Misc::R_MISC_ALERT, 2, 0, std::nullopt, {"ok=false"}},
        {"Variant", nothing, askVariant, Misc::R_MISC_GET_PLATFORM_VARIANT, 1, 4, std::nullopt, {"variant 1/4"}},
        {"HardwareNothing", nothing, askHardware, Misc::R_MISC_PLATFORM_HARDWARE, 2, 2, std::nullopt,
         {"tv=false watch=false tablet=false fb=false diverted=false"}},
        {"HardwareTvWatch", nothing, askHardware, Misc::R_MISC_PLATFORM_HARDWARE, 1, 2, J(R"({"w":1})"),
         {"tv=true watch=true tablet=false fb=false diverted=false"}},
        {"HardwareTabletFacebook", nothing, askHardware, Misc::R_MISC_PLATFORM_HARDWARE, 2, 1,
         J(R"({"f":0,"d":null})"), {"tv=false watch=false tablet=true fb=true diverted=true"}},
        {"Version", nothing, askVersion, Misc::R_MISC_GET_PACKAGE_VERSION, 0, 0, J(R"({"v":"2.3.1"})"),
         {"version 2.3.1"}},
        {"VersionMissing", nothing, askVersion, Misc::R_MISC_GET_PACKAGE_VERSION, 0, 0, std::nullopt, {"version -"}},
        {"VersionNotText", nothing, askVersion, Misc::R_MISC_GET_PACKAGE_VERSION, 0, 0, J(R"({"v":2})"), {"version -"},
         1},
        {"AssetBinaryIsDecoded", nothing, askAsset, Misc::R_MISC_LOAD_ASSET_DATA, 0, 0,
         engine::Map{{"d", engine::crypto::base64Encode("raw bytes")}},
         {"asset raw bytes"}},
        {"AssetTextAsItIs", nothing, askAsset, Misc::R_MISC_LOAD_ASSET_DATA, 1, 0, J(R"({"d":"cmF3"})"),
         {"asset cmF3"}},
        {"AssetMissing", nothing, askAsset, Misc::R_MISC_LOAD_ASSET_DATA, 0, 0, J("{}"), {"asset -"}},
        {"AssetNotBase64", nothing, askAsset, Misc::R_MISC_LOAD_ASSET_DATA, 0, 0, J(R"({"d":"no base64!"})"),
         {"asset -"},
         1},
        {"AssetNotText", nothing, askAsset, Misc::R_MISC_LOAD_ASSET_DATA, 1, 0, J(R"({"d":[1]})"), {"asset -"},
         1},
        {"RateOneTime", nothing, askRate, Misc::R_MISC_RATE_AVAILABLE, 1, 1, std::nullopt, {"rate true true true"}},
        {"RatePerInterval", nothing, askRate, Misc::R_MISC_RATE_AVAILABLE, 1, 0, J(R"({"m":"anything"})"),
         {"rate true false false"}},
        {"RateUnavailable", nothing, askRate, Misc::R_MISC_RATE_AVAILABLE, 2, 0, J("{}"), {"rate false false true"}},
        {"Display", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0, J(kDisplay),
         {"display 3840x2160@59.94, manufacturer: Acme, model: X9, device: tv1"}},
        {"DisplayThirtyTwoBitSize", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0,
         engine::Map{{"w", std::int32_t{1920}},
                     {"h", std::int32_t{1080}},
                     {"r", "60"},
                     {"m", "m"},
                     {"d", "d"},
                     {"mo", "o"}},
         {"display 1920x1080@60, manufacturer: m, model: o, device: d"}},
        {"DisplayCommaDecimal", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0,
         J(R"({"w":1,"h":2,"r":"59,94","m":"m","d":"d","mo":"o"})"),
         {"display 1x2@59.94, manufacturer: m, model: o, device: d"}},
        {"NoDisplay", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 2, 0, std::nullopt, {"display -"}},
        {"DisplayWithoutData", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0, std::nullopt,
         {"display -"},
         1},
        {"DisplayMissingModel", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0,
         J(R"({"w":1,"h":2,"r":"60","m":"m","d":"d"})"), {"display -"},
         1},
        {"DisplayRateNotANumber", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0,
         J(R"({"w":1,"h":2,"r":"sixty","m":"m","d":"d","mo":"o"})"), {"display -"},
         1},
        {"DisplayRateAsNumber", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0,
         J(R"({"w":1,"h":2,"r":60,"m":"m","d":"d","mo":"o"})"), {"display -"},
         1},
        {"DisplayWidthOverflow", nothing, askDisplay, Misc::R_MISC_CONNECTED_DISPLAY_INFO, 1, 0,
         J(R"({"w":2147483648,"h":2,"r":"60","m":"m","d":"d","mo":"o"})"), {"display -"},
         1},
        {"OnDemandFinished", nothing, askOnDemand, Misc::R_MISC_LOAD_ON_DEMAND_ASSET, 2, 0,
         J(R"({"p":"/res/level2"})"), {"finished /res/level2 -"}},
        {"OnDemandFailed", nothing, askOnDemand, Misc::R_MISC_LOAD_ON_DEMAND_ASSET, 0, 0, J(R"({"e":"no space"})"),
         {"finished - no space"}},
        {"OnDemandWithoutData", nothing, askOnDemand, Misc::R_MISC_LOAD_ON_DEMAND_ASSET, 2, 0, std::nullopt,
         {"finished - -"}},
        {"OnDemandUnreadable", nothing, askOnDemand, Misc::R_MISC_LOAD_ON_DEMAND_ASSET, 2, 0, J(R"({"p":3})"),
         {"finished - unreadable on-demand resource reply"},
         1},
        {"FacebookRequestSent", friendsLogin, askFBRequest, FB, Misc::FB_REQUEST, 1,
         J(R"({"r":"req9","l":["u1","u2"]})"), {"request req9 [u1,u2] -"}},
        {"FacebookRequestNoRecipients", friendsLogin, askFBRequest, FB, Misc::FB_REQUEST, 1, J(R"({"r":"req9"})"),
         {"request req9 - -"}},
        {"FacebookRequestFailed", friendsLogin, askFBRequest, FB, Misc::FB_REQUEST, 2, J(R"({"e":"cancelled"})"),
         {"request - - cancelled"}},
        {"FacebookRequestFailedQuietly", friendsLogin, askFBRequest, FB, Misc::FB_REQUEST, 2, std::nullopt,
         {"request - - -"}},
        {"FacebookRequestWithoutId", friendsLogin, askFBRequest, FB, Misc::FB_REQUEST, 1, J(R"({"l":["u1"]})"),
         {"request - - unreadable Facebook request reply"},
         1},
        {"FacebookShare", nothing, askFBShare, FB, Misc::FB_SHARE, 1, std::nullopt, {"share true"}},
        {"FacebookShareFailed", nothing, askFBShare, FB, Misc::FB_SHARE, 2, std::nullopt, {"share false"}},
    };
    // clang-format on
}

class MiscReplies : public testing::TestWithParam<std::tuple<ReplyCase, Delivery>> {};

TEST_P(MiscReplies, GiveTheirCallersTheDecodedValue) {
    const auto& [c, delivery] = GetParam();
    MiscFixture f;
    c.prepare(f);
    LogCapture log;
    bridge_test::requestAndReply(
        f.bridge, delivery, NComm::COMP_MISC, c.command, c.arg1, c.arg2, c.data,
        [&] { c.request(f.misc, f.journal); }, [&] { return !f.journal.empty(); });
    EXPECT_EQ(f.journal, c.expected);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), c.warnings) << testing::PrintToString(log.lines());
    EXPECT_EQ(f.misc.pendingRequestCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    All, MiscReplies,
    testing::Combine(testing::ValuesIn(replyCases()),
                     testing::Values(Delivery::Later, Delivery::InsideSend, Delivery::Envelope)),
    [](const auto& p) { return std::get<0>(p.param).name + deliveryName(std::get<1>(p.param)); });

TEST(MiscOnDemand, ProgressArrivesUntilTheResourceIsFinished) {
    MiscFixture f;
    askOnDemand(f.misc, f.journal);
    const std::int32_t id = f.bridge.last().reqId;
    f.reply(Misc::R_MISC_LOAD_ON_DEMAND_ASSET, id, 1, 10);
    f.reply(Misc::R_MISC_LOAD_ON_DEMAND_ASSET, id, 1, 60);
    f.reply(Misc::R_MISC_LOAD_ON_DEMAND_ASSET, id, 2, 0, J(R"({"p":"/x"})"));
    f.reply(Misc::R_MISC_LOAD_ON_DEMAND_ASSET, id, 1, 90);
    EXPECT_EQ(f.journal, (Journal{"progress 10", "progress 60", "finished /x -"}));

    // Without a progress callback, progress replies keep the request pending.
    f.misc.loadOnDemandAsset("t", false, {}, [&](std::optional<std::string>, std::optional<std::string>) {
        f.journal.push_back("second finished");
    });
    f.reply(Misc::R_MISC_LOAD_ON_DEMAND_ASSET, f.bridge.last().reqId, 1, 50);
    EXPECT_TRUE(f.misc.hasPendingRequest(f.bridge.last().reqId));
    f.reply(Misc::R_MISC_LOAD_ON_DEMAND_ASSET, f.bridge.last().reqId, 3, 0);
    EXPECT_EQ(f.journal.back(), "second finished");
}

// ---- Native activities ----

TEST(MiscActivity, FirstBeginAndLastEndAreReported) {
    struct Sequence {
        std::string name;
        std::vector<std::int32_t> events;  // arg1: 1 begins, anything else ends
        Journal heard;
    };
    const std::vector<Sequence> sequences = {
        {"nested", {1, 1, 2, 2}, {"true", "false"}},
        {"end without begin", {2}, {}},
        {"ends below zero stay at zero", {2, 2, 1, 2}, {"true", "false"}},
        {"repeated", {1, 0, 1, 5}, {"true", "false", "true", "false"}},
    };
    for (const Sequence& s : sequences) {
        MiscFixture f;
        f.misc.setActivityCB([&](bool active) { f.journal.push_back(active ? "true" : "false"); });
        for (std::int32_t event : s.events) {
            f.reply(Misc::R_MISC_ACTIVITY, 0, event);
        }
        EXPECT_EQ(f.journal, s.heard) << s.name;
    }
}

TEST(MiscActivity, BeginsBeforeACallbackStillCount) {
    MiscFixture f;
    f.reply(Misc::R_MISC_ACTIVITY, 0, 1);
    f.misc.setActivityCB([&](bool active) { f.journal.push_back(active ? "true" : "false"); });
    f.reply(Misc::R_MISC_ACTIVITY, 0, 1);
    f.reply(Misc::R_MISC_ACTIVITY, 0, 2);
    f.reply(Misc::R_MISC_ACTIVITY, 0, 2);
    EXPECT_EQ(f.journal, Journal{"false"});
}

// ---- Facebook login and incoming events ----

TEST(MiscFacebookLogin, ResultsDecodeToLoginData) {
    struct LoginCase {
        std::string name;
        bool ok;
        std::optional<engine::Map> data;
        std::string login;
        bool loggedIn;
        int warnings;
    };
    const std::vector<LoginCase> cases = {
        {"full", true,
         J(R"({"a":"app","u":"fb1","n":"Ann","h":"https://pic/a","p":["user_friends"],"t":"tok","d":1})"),
         "FBLogin(a=app u=fb1 n=Ann h=https://pic/a e=- p=[user_friends] t=tok d=true)", true, 0},
        {"minimal", true, J(R"({"a":"app","u":"fb1","p":[],"t":"tok"})"),
         "FBLogin(a=app u=fb1 n=- h=- e=- p=[] t=tok d=false)", true, 0},
        {"failed with error", false, J(R"({"e":"cancelled","u":"ignored"})"),
         "FBLogin(a=- u=- n=- h=- e=cancelled p=[] t=- d=false)", false, 0},
        {"failed quietly", false, std::nullopt, "FBLogin(a=- u=- n=- h=- e=- p=[] t=- d=false)", false, 0},
        {"without token", true, J(R"({"a":"app","u":"fb1","p":[]})"),
         "FBLogin(a=- u=- n=- h=- e=unreadable Facebook login reply p=[] t=- d=false)", false, 1},
        {"permissions not texts", true, J(R"({"a":"app","u":"fb1","p":[1],"t":"tok"})"),
         "FBLogin(a=- u=- n=- h=- e=unreadable Facebook login reply p=[] t=- d=false)", false, 1},
        {"without data", true, std::nullopt,
         "FBLogin(a=- u=- n=- h=- e=unreadable Facebook login reply p=[] t=- d=false)", false, 1},
    };
    for (const LoginCase& c : cases) {
        MiscFixture f;
        f.misc.addFBLoginCB([&](const FBLoginData& l) { f.journal.push_back(describe(l)); }, {}, {}, {});
        LogCapture log;
        f.fbLoginResult(c.ok, c.data);
        EXPECT_EQ(f.journal, Journal{c.login}) << c.name;
        EXPECT_EQ(f.misc.isFBLoggedIn(false, false), c.loggedIn) << c.name;
        EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), c.warnings) << c.name;
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("tok"), std::string::npos) << "the token must never reach the log";
        }
    }
}

TEST(MiscFacebookLogin, QueriesFollowTheLastLogin) {
    MiscFixture f;
    EXPECT_FALSE(f.misc.getFBUserProfile());
    EXPECT_FALSE(f.misc.getFBAppId());
    f.fbLoginResult(
        true, J(R"({"a":"app","u":"fb1","n":"Ann","h":"https://pic/a","p":["publish_actions"],"t":"t"})"));
    EXPECT_TRUE(f.misc.isFBLoggedIn(false, true));
    EXPECT_FALSE(f.misc.isFBLoggedIn(true, false));
    ASSERT_TRUE(f.misc.getFBUserProfile());
    EXPECT_EQ(describe(*f.misc.getFBUserProfile()), "User(fb1 n=Ann photo=- u=https://pic/a)");
    EXPECT_EQ(f.misc.getFBAppId(), "app");
    // A failed result replaces the good one.
    f.fbLoginResult(false, J(R"({"e":"expired"})"));
    EXPECT_FALSE(f.misc.isFBLoggedIn(false, false));
    EXPECT_FALSE(f.misc.getFBUserProfile());
    EXPECT_FALSE(f.misc.getFBAppId());
}

TEST(MiscFacebookLogin, RegistrationReplaysTheLastLoginAndAsksOnce) {
    MiscFixture f;
    f.fbLoginResult(true, J(R"({"a":"app","u":"fb1","p":[],"t":"t"})"));
    f.misc.addFBLoginCB([&](const FBLoginData& l) { f.journal.push_back("first " + opt(l.userId)); }, {}, {},
                        {});
    f.misc.addFBLoginCB([&](const FBLoginData& l) { f.journal.push_back("second " + opt(l.userId)); }, {}, {},
                        {});
    f.misc.addFBLoginCB({}, {}, {}, {});
    EXPECT_EQ(f.journal, (Journal{"first fb1", "second fb1"}));
    ASSERT_EQ(f.bridge.sent.size(), 1U);
    EXPECT_EQ(f.bridge.last().arg1, Misc::FB_INIT_LOGIN);

    f.journal.clear();
    f.fbLoginResult(true, J(R"({"a":"app","u":"fb2","p":[],"t":"t"})"));
    EXPECT_EQ(f.journal, (Journal{"first fb2", "second fb2"}));
}

TEST(MiscFacebookLogin, LoginAnsweredInsideTheFirstRegistration) {
    MiscFixture f;
    f.bridge.responder = [](RecordingBackend& b, const services::NativeMessage& m) {
        if (m.command == Misc::MISC_FB_COMMAND && m.arg1 == Misc::FB_INIT_LOGIN) {
            b.reply(NComm::COMP_MISC, FB, 0, Misc::FB_INIT_LOGIN, 2, J(R"({"e":"none"})"));
        }
    };
    f.misc.addFBLoginCB([&](const FBLoginData& l) { f.journal.push_back("login " + opt(l.error)); }, {}, {},
                        {});
    EXPECT_EQ(f.journal, Journal{"login none"});
}

TEST(MiscFacebookEvents, WaitForTheirCallbackAndAreDeliveredOnce) {
    MiscFixture f;
    const std::string one = R"({"l":[{"i":"r1","n":"Ann","fi":"f1","d":"orbs","p":"https://pic/1"}]})";
    const std::string two = R"({"l":[{"i":"r2","n":"Bo","fi":"f2"}]})";
    f.reply(FB, 0, Misc::FB_LOGIN_ASK, 1);
    f.reply(FB, 0, Misc::FB_REQUEST_DATA, 1, J(one));
    f.reply(FB, 0, Misc::FB_REQUEST_DATA, 1, J(two));  // replaces the parked list
    f.reply(FB, 0, Misc::FB_REQUESTS_COMPLETED, 1, J(R"({"r":"r0"})"));
    EXPECT_TRUE(f.journal.empty());

    f.misc.addFBLoginCB(
        {}, [&] { f.journal.push_back("ask"); },
        [&](const std::vector<FBRequestData>& list) {
            f.journal.push_back("requests " + describeList(std::optional<std::vector<FBRequestData>>(list)));
        },
        [&](const std::string& done) { f.journal.push_back("completed " + done); });
    EXPECT_EQ(f.journal, (Journal{"ask", "requests [FBReq(r2 d=- from=Bo/f2 pic=-)]", "completed r0"}));

    f.journal.clear();
    f.misc.addFBLoginCB(
        {}, [&] { f.journal.push_back("ask again"); },
        [&](const std::vector<FBRequestData>&) { f.journal.push_back("requests again"); },
        [&](const std::string&) { f.journal.push_back("completed again"); });
    EXPECT_TRUE(f.journal.empty());

    f.reply(FB, 0, Misc::FB_REQUEST_DATA, 1, J(one));
    f.misc.internalReportFBRequestsCompleted("r1");
    f.reply(FB, 0, Misc::FB_LOGIN_ASK, 1);
    EXPECT_EQ(f.journal, (Journal{"requests again", "completed again", "ask again"}));
}

TEST(MiscFacebookEvents, UnreadableRequestsAreLeftOutAndTheRestDelivered) {
    MiscFixture f;
    Journal got;
    f.misc.addFBLoginCB(
        {}, {},
        [&](const std::vector<FBRequestData>& list) {
            got.push_back(describeList(std::optional<std::vector<FBRequestData>>(list)));
        },
        [&](const std::string& done) { got.push_back("completed " + done); });
    LogCapture log;
    f.reply(
        FB, 0, Misc::FB_REQUEST_DATA, 1,
        J(R"j({"l":[{"i":"r1","n":"<script>x</script>","fi":"f1","p":"javascript:1"},{"i":"r2","fi":"f2"},7,)j"
          R"j({"i":"r3","n":"Zoë","fi":"f3","d":5}]})j"));
    f.reply(FB, 0, Misc::FB_REQUEST_DATA, 1, J(R"({"x":[]})"));
    f.reply(FB, 0, Misc::FB_REQUESTS_COMPLETED, 1, J(R"({"r":3})"));
    EXPECT_EQ(got, Journal{"[FBReq(r1 d=- from=<script>x</script>/f1 pic=javascript:1)]"});
    EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), 3) << testing::PrintToString(log.lines());
}

TEST(MiscFacebookEvents, SubRepliesWithoutHandlingChangeNothing) {
    MiscFixture f;
    LogCapture log;
    for (std::int32_t sub : {0, Misc::FB_LOGIN, Misc::FB_REQUEST_DELETE, Misc::FB_REPORT_ACHIEVEMENT,
                             Misc::FB_SET_SCORE, 11, -4}) {
        f.reply(FB, 0, sub, 1, J(R"({"u":"x"})"));
    }
    EXPECT_FALSE(f.misc.getLastFBLoginData());
    EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), 0);
}

// ---- Refresh rate texts ----

// A locale that writes "," as its decimal point, as many device locales do.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(RefreshRate, ParsesTheSameInAnyLocale) {
    struct RateCase {
        const char* text;
        std::optional<float> rate;
    };
    const std::vector<RateCase> cases = {
        {"60", 60.0f},
        {"59.94", 59.94f},
        {"59,94", 59.94f},
        {" 120.0 ", 120.0f},
        {"0", 0.0f},
        {"", std::nullopt},
        {"sixty", std::nullopt},
        {"1,000.5", std::nullopt},
        {"59.94Hz", std::nullopt},
        {"-60", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"6e1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"59,9,4", std::nullopt},
        {"+60", std::nullopt},
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Where the machine has such a C locale too, use it for the C library as well.
    const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            break;
        }
    }
    for (const RateCase& c : cases) {
        const std::optional<float> parsed = services::parseRefreshRate(c.text);
        EXPECT_EQ(parsed.has_value(), c.rate.has_value()) << c.text;
        if (parsed && c.rate) {
            EXPECT_FLOAT_EQ(*parsed, *c.rate) << c.text;
        }
    }
    std::setlocale(LC_NUMERIC, previousC.c_str());
    std::locale::global(previous);
}

}  // namespace

TEST(MiscFacebookEvents, CompletedTypesParkedBeforeAListenerAreAllKept) {
    MiscFixture f;
    f.reply(FB, 0, Misc::FB_REQUESTS_COMPLETED, 1, J(R"({"r":"fb_3_500"})"));
    f.misc.internalReportFBRequestsCompleted("fb_6_100");
    f.misc.addFBLoginCB({}, {}, {},
                        [&](const std::string& done) { f.journal.push_back("completed " + done); });
    EXPECT_EQ(f.journal, Journal{"completed fb_3_500,fb_6_100"});
}
