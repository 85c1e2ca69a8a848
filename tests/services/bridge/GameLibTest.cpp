// The game-services component against a recording bridge: what each request sends, and what each reply,
// well-formed or not, gives its caller.
#include "services/bridge/GameLib.h"

#include "engine/Crypto.h"
#include "engine/Image.h"
#include "engine/Workers.h"
#include "services/bridge/BridgeTestSupport.h"
#include "services/bridge/NComm.h"
#include "services/bridge/Other.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace bridge_test;
using services::Achievement;
using services::GameLib;
using services::NComm;
using services::Score;
using services::StorageData;
using services::UserInfo;
using testing_support::LogCapture;
using testing_support::RecordingBackend;
using Journal = std::vector<std::string>;

// Joins the component to a bridge that records what is sent, so a test can read a request from
// bridge.sent and play the platform's part through reply(). The journal collects what the
// callbacks heard, as text, so that order and number of calls are compared together with the
// values.
class GameLibFixture {
public:
    RecordingBackend bridge;
    // A reference into the bridge, so the bridge has to be declared first and outlive it.
    GameLib& lib = bridge.getComponent<GameLib>(NComm::COMP_GAME_LIB, nullptr);
    Journal journal;

    // Leaving out data stands for a reply that carries no map at all, which the component treats
    // differently from an empty map in some replies.
    void reply(std::int32_t command, std::int32_t reqId, std::int32_t arg1, std::int32_t arg2 = 0,
               std::optional<engine::Map> data = std::nullopt) {
        bridge.reply(NComm::COMP_GAME_LIB, command, reqId, arg1, arg2, std::move(data));
    }
};

// ---- Requests ----

struct RequestCase {
    // Holds, in order, the case name, command, request id, arg1, arg2 and the data as JSON text,
    // with "none" for a request that sends no map. SetScore, for example, is command 16 with id 0,
    // the score 1234 in arg1 and the board name in the data.
    SentCase sent;
    std::function<void(GameLib&)> call;
};

class GameLibRequests : public testing::TestWithParam<RequestCase> {};

// Each case starts from a new fixture, so a request that takes a callback has id 1 and the
// recorded list holds exactly one message.
TEST_P(GameLibRequests, SendTheirNumbersAndData) {
    GameLibFixture f;
    GetParam().call(f.lib);
    ASSERT_EQ(f.bridge.sent.size(), 1U);
    expectSent(f.bridge.last(), NComm::COMP_GAME_LIB, GetParam().sent);
}

// These callbacks do nothing, but passing one still makes the request draw an id, which is why the
// rows that use them expect 1 where the others expect 0.
const auto noScore = [](std::optional<Score>, bool) {};
const auto noScores = [](bool, bool, std::optional<std::vector<Score>>) {};
const auto noAchievements = [](std::optional<std::vector<Achievement>>) {};
const auto noBool = [](bool) {};

// Flags travel as numbers, and not always as 1 and 0: loading achievements sends 1 with images but
// 2 without. For getScores the friends choice goes into the data as "f", with an empty text for
// everyone, because arg1 and arg2 already hold the range, such as 10 and 20. The key "l" with
// value 1 is added to a storage write just in the row that passes true before the callback.
INSTANTIATE_TEST_SUITE_P(
    All, GameLibRequests,
    testing::Values(
        RequestCase{{"InitLogin", 1, 0, 1, 0, "none"},
                    [](GameLib& g) { g.initLogin({}, GameLib::PHOTO_SIZE_SMALL); }},
        RequestCase{{"AuthUser", 2, 0, 0, 0, "none"}, [](GameLib& g) { g.authenticateUser(); }},
        RequestCase{{"Logout", 23, 0, 0, 0, "none"}, [](GameLib& g) { g.logoutUser(); }},
        RequestCase{{"SetScore", 16, 0, 1234, 0, R"({"l":"main"})"},
                    [](GameLib& g) { g.setScore("main", 1234); }},
        RequestCase{{"GetScoreFriends", 17, 1, 1, 0, R"({"l":"main"})"},
                    [](GameLib& g) { g.getScoreForLocalPlayer("main", true, noScore); }},
        RequestCase{{"GetScoreEveryone", 17, 1, 0, 0, R"({"l":"main"})"},
                    [](GameLib& g) { g.getScoreForLocalPlayer("main", false, noScore); }},
        RequestCase{{"ShowScores", 18, 0, 0, 0, R"({"l":"arcade"})"},
                    [](GameLib& g) { g.showScores("arcade"); }},
        RequestCase{{"GetScoresFriends", 25, 1, 10, 20, R"({"l":"main","f":"f"})"},
                    [](GameLib& g) { g.getScores("main", true, 10, 20, noScores); }},
        RequestCase{{"GetScoresEveryone", 25, 1, 0, 10, R"({"l":"main","f":""})"},
                    [](GameLib& g) { g.getScores("main", false, 0, 10, noScores); }},
        RequestCase{{"LoadAchievementsWithImages", 19, 1, 1, 7, "none"},
                    [](GameLib& g) { g.loadAchievements(noAchievements, true, 7); }},
        RequestCase{{"LoadAchievementsWithoutImages", 19, 1, 2, 0, "none"},
                    [](GameLib& g) { g.loadAchievements(noAchievements, false, 0); }},
        RequestCase{{"GetAchievementsStartsStreamOne", 19, 1, 1, 1, "none"},
                    [](GameLib& g) { g.getAchievements(noAchievements, {}); }},
        RequestCase{{"CancelImagesSendsTheNewIndex", 32, 0, 1, 0, "none"},
                    [](GameLib& g) { g.cancelGetAchievementsImages(); }},
        RequestCase{{"ReportAchievementLegacy", 20, 1, 1, 0, R"({"a":"a1","p":50})"},
                    [](GameLib& g) { g.reportAchievement("a1", 50, true, noBool); }},
        RequestCase{{"ReportAchievement", 20, 1, 0, 0, R"({"a":"a1","p":100})"},
                    [](GameLib& g) { g.reportAchievement("a1", 100, false, noBool); }},
        RequestCase{{"ShowAchievements", 22, 1, 0, 0, "none"},
                    [](GameLib& g) { g.showAchievements(noBool); }},
        RequestCase{{"IsAvailable", 24, 1, 0, 0, "none"}, [](GameLib& g) { g.isAvailable(noBool); }},
        RequestCase{{"IsStorageAvailable", 29, 1, 0, 0, "none"},
                    [](GameLib& g) { g.isCloudStorageAvailable(noBool); }},
        RequestCase{{"LoadStorageLegacyForced", 26, 0, 1, 1, R"({"n":"qo","i":"u1"})"},
                    [](GameLib& g) { g.loadStorageData("qo", "u1", true, true); }},
        RequestCase{{"LoadStorage", 26, 0, 0, 0, R"({"n":"qo","i":"u1"})"},
                    [](GameLib& g) { g.loadStorageData("qo", "u1", false, false); }},
        RequestCase{{"SetStorageResolve", 27, 1, 1, 5, R"({"n":"qo","s":"text","u":"u1"})"},
                    [](GameLib& g) { g.setStorageData("qo", "text", true, 5, "u1", false, noBool); }},
        RequestCase{{"SetStorageLegacyAddsL", 27, 1, 0, 2, R"({"n":"qo","s":"text","u":"u1","l":1})"},
                    [](GameLib& g) { g.setStorageData("qo", "text", false, 2, "u1", true, noBool); }},
        RequestCase{{"SetPresence", 31, 0, 1, 0, R"({"p":"playing","t":["zone","3"]})"},
                    [](GameLib& g) {
                        // The texts in the third argument arrive as the list "t" in the order
                        // given. The next row shows that an empty list is sent as [] and not left
                        // out.
                        g.setPresence(true, "playing", {"zone", "3"});
                    }},
        RequestCase{{"SetPresenceInactive", 31, 0, 0, 0, R"({"p":"menu","t":[]})"},
                    [](GameLib& g) { g.setPresence(false, "menu", {}); }}),
    [](const auto& p) { return p.param.sent.name; });

// An id is used up only by a request that waits for an answer. Here isAvailable takes 1,
// authenticateUser sends 0 and uses none, and the next two requests take 2 and 3. A reused id
// could hand a late reply to the wrong callback.
TEST(GameLibRequestIds, CountFromOnePerComponentAndNeverRepeat) {
    GameLibFixture f;
    f.lib.isAvailable(noBool);
    f.lib.authenticateUser();
    f.lib.isAvailable(noBool);
    f.lib.getScores("main", false, 0, 1, noScores);
    ASSERT_EQ(f.bridge.sent.size(), 4U);
    EXPECT_EQ(f.bridge.sent[0].reqId, 1);
    EXPECT_EQ(f.bridge.sent[1].reqId, 0);
    EXPECT_EQ(f.bridge.sent[2].reqId, 2);
    EXPECT_EQ(f.bridge.sent[3].reqId, 3);
}

// ---- Replies to requests ----

struct ReplyCase {
    // Becomes the first part of the test's name, so it must be unique and made of letters and
    // digits.
    std::string name;
    // Sends one request whose callbacks write to the journal.
    std::function<void(GameLib&, Journal&)> request;
    // The number of the reply, which selects how the component decodes it; it has to fit the
    // callback type that request registers.
    std::int32_t command;
    // 1 means success in these replies and 2 an error. AnyValueButOneIsFalse sends 7 to show that
    // the test is for equality with 1, not for a non-zero value.
    std::int32_t arg1;
    // Carries the "more pages" flag for score lists. It is passed on even with a platform error,
    // so arg1 2 with arg2 1 gives ok=false more=true, while a list that cannot be decoded gives
    // more=false.
    std::int32_t arg2;
    // Most rows parse JSON text, but a few build the map by hand to choose the integer width,
    // which JSON text cannot express.
    std::optional<engine::Map> data;
    // One line, since each request must call back exactly once, even when its reply cannot be
    // read.
    Journal expected;
    // Separates two kinds of failure that look alike to the caller: an error reported by the
    // platform is quiet and keeps the default 0, while a reply that cannot be decoded adds one
    // warning.
    int warnings = 0;
};

// Keeps an absent score apart from a failed request: "score - ok=true" is a success without data,
// and "score - ok=false" is an error.
void askScore(GameLib& g, Journal& j) {
    g.getScoreForLocalPlayer("main", false, [&j](std::optional<Score> score, bool ok) {
        j.push_back(fmt::format("score {} ok={}", score ? describe(*score) : "-", ok));
    });
}

// The list is optional, so an empty page prints as [] and a failed one as "-". ScoresLastPage and
// ScoresError differ in this as well as in the ok flag.
void askScores(GameLib& g, Journal& j) {
    g.getScores("main", false, 0, 10, [&j](bool ok, bool more, std::optional<std::vector<Score>> scores) {
        j.push_back(fmt::format("scores ok={} more={} {}", ok, more, describeList(scores)));
    });
}

// Asks without images, so the list is the sole answer. In the expected texts, secret=true comes
// from an "s" of 0, and an entry without "s" prints secret=false.
void askAchievements(GameLib& g, Journal& j) {
    g.loadAchievements(
        [&j](std::optional<std::vector<Achievement>> list) {
            j.push_back("achievements " + describeList(list));
        },
        false, 0);
}

// Turns a request that takes a BoolCB into the form ReplyCase needs, so the yes-or-no requests
// share one journal line. The request is captured by copy because the returned function outlives
// this call; the journal is held by reference and must live until the reply arrives.
std::function<void(GameLib&, Journal&)> askBool(std::function<void(GameLib&, GameLib::BoolCB)> request) {
    return [request](GameLib& g, Journal& j) {
        request(g, [&j](bool ok) { j.push_back(fmt::format("ok={}", ok)); });
    };
}

const auto reportAchievement =
    askBool([](GameLib& g, GameLib::BoolCB cb) { g.reportAchievement("a", 1, false, cb); });
const auto isAvailable = askBool([](GameLib& g, GameLib::BoolCB cb) { g.isAvailable(cb); });

// The text of one entry used by several rows. "p" arrives as 3.0 in JSON and as a 32-bit 3 in the
// hand-built map, and both must print as 3; "pu" is absent and prints as "-".
const std::string kEntry = "Score(s=2495 r=1 p=3 u=Ann i=a1 pu=-)";

// The rows fix how strict decoding is. In a score, a number of the wrong kind reads as 0, so
// "s":"9" and "r":1.5 both give 0, but a name that is not text or a rank too large for its field
// fails the whole score. An achievement is stricter: its id and progress must be present, and
// progress given as text fails. One bad entry fails its whole list, as 3 does in [{"s":1},3], so a
// caller never gets part of a page.
std::vector<ReplyCase> replyCases() {
    // 2 to the power 40 is 1099511627776, which fits 64 bits but not 32. It fails as a rank here,
    // while the same number is accepted as a score in ScoreLargeSixtyFourBit.
    const std::int64_t big = std::int64_t{1} << 40;
    // clang-format off
    return {
        {"ScoreWithData", askScore, GameLib::R_GET_SCORE, 1, 0, J(R"({"s":2495,"r":1,"p":3.0,"u":"Ann","i":"a1"})"),
         {"score " + kEntry + " ok=true"}},
        {"ScoreIntegerWidthsDecodeAlike", askScore, GameLib::R_GET_SCORE, 1, 0, engine::Map{{"s", std::int32_t{2495}},
                     {"r", std::int64_t{1}},
                     {"p", std::int32_t{3}},
                     {"u", "Ann"},
                     {"i", "a1"}},
         {"score " + kEntry + " ok=true"}},
        {"ScoreOtherKindsGiveZero", askScore, GameLib::R_GET_SCORE, 1, 0, J(R"({"s":"9","r":1.5,"p":"3","u":"Ann"})"),
         {"score Score(s=0 r=0 p=0 u=Ann i=- pu=-) ok=true"}},
        {"ScoreLargeSixtyFourBit", askScore, GameLib::R_GET_SCORE, 1, 0, J(R"({"s":1099511627776})"),
         {"score Score(s=1099511627776 r=0 p=0 u=- i=- pu=-) ok=true"}},
        {"ScoreWithoutData", askScore, GameLib::R_GET_SCORE, 1, 0, std::nullopt, {"score - ok=true"}},
        {"ScoreError", askScore, GameLib::R_GET_SCORE, 2, 0, J(R"({"s":1})"), {"score - ok=false"}},
        {"ScoreRankOverflowFails", askScore, GameLib::R_GET_SCORE, 1, 0, engine::Map{{"r", big}},
         {"score - ok=false"},
         1},
        {"ScoreNameNotTextFails", askScore, GameLib::R_GET_SCORE, 1, 0, J(R"({"u":5})"), {"score - ok=false"},
         1},
        {"OtherUsersNamesAndPicturesKeptAsTheyAre", askScore, GameLib::R_GET_SCORE, 1, 0,
         J(R"j({"u":"<b>Zoë</b> \"x\"","pu":"javascript:alert(1)","i":"../../etc"})j"),
         {"score Score(s=0 r=0 p=0 u=<b>Zoë</b> \"x\" i=../../etc pu=javascript:alert(1)) ok=true"}},
        {"ScoresPage", askScores, GameLib::R_GET_SCORES, 1, 1,
         J(R"({"l":[{"s":2495,"r":1,"p":3.0,"u":"Ann","i":"a1"},{"s":7,"r":2,"p":12,"u":"Bo","i":"b","pu":"https://p/b.png"}]})"),
         {"scores ok=true more=true [" + kEntry + ", Score(s=7 r=2 p=12 u=Bo i=b pu=https://p/b.png)]"}},
        {"ScoresLastPage", askScores, GameLib::R_GET_SCORES, 1, 0, J(R"({"l":[]})"), {"scores ok=true more=false []"}},
        {"ScoresError", askScores, GameLib::R_GET_SCORES, 2, 0, std::nullopt, {"scores ok=false more=false -"}},
        {"ScoresErrorKeepsThePlatformsMoreFlag", askScores, GameLib::R_GET_SCORES, 2, 1, std::nullopt,
         {"scores ok=false more=true -"}},
        {"ScoresWithoutListFail", askScores, GameLib::R_GET_SCORES, 1, 1, J("{}"), {"scores ok=false more=false -"},
         1},
        {"ScoresWithoutDataFail", askScores, GameLib::R_GET_SCORES, 1, 1, std::nullopt,
         {"scores ok=false more=false -"},
         1},
        {"ScoresEntryNotAMapFails", askScores, GameLib::R_GET_SCORES, 1, 0, J(R"({"l":[{"s":1},3]})"),
         {"scores ok=false more=false -"},
         1},
        {"ScoresEntryRankOverflowFails", askScores, GameLib::R_GET_SCORES, 1, 0, J(R"({"l":[{"r":4294967296}]})"),
         {"scores ok=false more=false -"},
         1},
        {"Achievements", askAchievements, GameLib::R_LOAD_ACHIEVEMENTS, 1, 0,
         J(R"({"l":[{"i":"id1","p":0,"n":"N","d":"D","x":"50"},)" R"({"i":"id2","p":100,"u":"https://share","m":"https://img/2.png"},{"i":"id3","p":0,"s":0}]})"),
         {"achievements [Ach(id1 p=0 secret=false n=N d=D x=50 u=- m=-), " "Ach(id2 p=100 secret=false n=- d=- x=-- u=https://share m=https://img/2.png), " "Ach(id3 p=0 secret=true n=- d=- x=-- u=- m=-)]"}},
        {"AchievementsThirtyTwoBitProgress", askAchievements, GameLib::R_LOAD_ACHIEVEMENTS, 1, 0,
         engine::Map{{"l", engine::List{engine::Map{{"i", "a"}, {"p", std::int32_t{40}}}}}},
         {"achievements [Ach(a p=40 secret=false n=- d=- x=-- u=- m=-)]"}},
        {"AchievementsError", askAchievements, GameLib::R_LOAD_ACHIEVEMENTS, 2, 0, std::nullopt, {"achievements -"}},
        {"AchievementsWithoutProgressFail", askAchievements, GameLib::R_LOAD_ACHIEVEMENTS, 1, 0,
         J(R"({"l":[{"i":"a"}]})"), {"achievements -"},
         1},
        {"AchievementsProgressOverflowFails", askAchievements, GameLib::R_LOAD_ACHIEVEMENTS, 1, 0,
         J(R"({"l":[{"i":"a","p":8589934592}]})"), {"achievements -"},
         1},
        {"AchievementsProgressAsTextFails", askAchievements, GameLib::R_LOAD_ACHIEVEMENTS, 1, 0,
         J(R"({"l":[{"i":"a","p":"50"}]})"), {"achievements -"},
         1},
        {"AchievementsWithoutIdFail", askAchievements, GameLib::R_LOAD_ACHIEVEMENTS, 1, 0, J(R"({"l":[{"p":1}]})"),
         {"achievements -"},
         1},
        {"ReportAchievementOk", reportAchievement, GameLib::R_REPORT_ACHIEVEMENT, 1, 0, std::nullopt, {"ok=true"}},
        {"ReportAchievementError", reportAchievement, GameLib::R_REPORT_ACHIEVEMENT, 2, 0, std::nullopt, {"ok=false"}},
        {"AnyValueButOneIsFalse", isAvailable, GameLib::R_IS_AVAILABLE, 7, 1, std::nullopt, {"ok=false"}},
        {"IsAvailable", isAvailable, GameLib::R_IS_AVAILABLE, 1, 0, std::nullopt, {"ok=true"}},
        {"StorageAvailable", askBool([](GameLib& g, GameLib::BoolCB cb) { g.isCloudStorageAvailable(cb); }),
         GameLib::R_IS_STORAGE_AVAILABLE, 2, 0, std::nullopt, {"ok=false"}},
        {"StorageSaved",
         askBool([](GameLib& g, GameLib::BoolCB cb) { g.setStorageData("qo", "t", false, 0, "u", false, cb); }),
         GameLib::R_SET_STORAGE_DATA, 1, 0, std::nullopt, {"ok=true"}},
        {"AchievementsShown", askBool([](GameLib& g, GameLib::BoolCB cb) { g.showAchievements(cb); }),
         GameLib::R_SHOW_ACHIEVEMENTS, 1, 0, std::nullopt, {"ok=true"}},
    };
    // clang-format on
}

// GoogleTest finds this by argument type, so it has to stay in the namespace of ReplyCase. Failure
// messages then show the case name and not the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.sent.name;
}

// Pairs each reply with a way of delivering it, since a callback must hear the same whether the
// answer comes after the request or while it is still being sent.
class GameLibReplies : public testing::TestWithParam<std::tuple<ReplyCase, Delivery>> {};

TEST_P(GameLibReplies, GiveTheirCallersTheDecodedValue) {
    const auto& [c, delivery] = GetParam();
    GameLibFixture f;
    LogCapture log;
    // The first function sends the request and the second tells whether the caller has heard its
    // answer, which the non-empty journal shows.
    bridge_test::requestAndReply(
        f.bridge, delivery, NComm::COMP_GAME_LIB, c.command, c.arg1, c.arg2, c.data,
        [&] { c.request(f.lib, f.journal); }, [&] { return !f.journal.empty(); });
    EXPECT_EQ(f.journal, c.expected);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), c.warnings) << testing::PrintToString(log.lines());
    // The callbacks must be released on the failure paths too, or each unreadable reply would
    // leave one behind.
    EXPECT_EQ(f.lib.pendingRequestCount(), 0U);

    // The request is answered once: the same reply again changes nothing.
    f.reply(c.command, f.bridge.last().reqId, c.arg1, c.arg2, c.data);
    EXPECT_EQ(f.journal, c.expected);
}

// Combine runs each reply row three times, once per delivery. The name joins the row's name and
// the delivery's, because the row's name alone would occur three times and GoogleTest needs unique
// names.
INSTANTIATE_TEST_SUITE_P(
    All, GameLibReplies,
    testing::Combine(testing::ValuesIn(replyCases()),
                     testing::Values(Delivery::Later, Delivery::InsideSend, Delivery::Envelope)),
    [](const auto& p) { return std::get<0>(p.param).name + deliveryName(std::get<1>(p.param)); });

// ---- Sign-in ----

class GameLibLogin : public testing::Test, public GameLibFixture {
protected:
    // Registers the listener before any reply is played. Its four values go into one journal line,
    // so a step can check the status, the previous user and both flags with one comparison.
    void SetUp() override {
        lib.initLogin(
            [this](std::int32_t status, bool forced, const std::optional<UserInfo>& previous,
                   bool userInitiated) {
                journal.push_back(fmt::format("status={} forced={} previous={} user={}", status, forced,
                                              previous ? describe(*previous) : "-", userInitiated));
            },
            GameLib::PHOTO_SIZE_NONE);
    }

    // The picture as Base64 text, the form in which a sign-in reply carries it.
    static std::string avatarText() { return services::Other::getTestAvatar(); }
};

TEST_F(GameLibLogin, ListenerHearsEachChangeOfUser) {
    // The steps share one component and run in order, so each starts from the user the step before
    // it left behind.
    struct Step {
        std::int32_t status;
        // Sent as arg2 and heard by the listener as the forced flag, where 1 is true.
        std::int32_t forced;
        std::optional<engine::Map> data;
        std::string heard;  // "" when the listener must not be called
        // The signed-in user after the step, or "-" for none. It is checked even when the listener
        // stays silent, since a refresh changes the record without a call.
        std::string current;
    };
    // The third step changes Ann to "Ann B." under the same id u1 and must be silent, yet the
    // fourth reports "Ann B." as the previous user, which proves the record was updated. "z" set
    // to "1" marks a change the user started and gives user=true. Status 2 clears the user, so the
    // last step has no previous one to report but is still heard.
    const std::vector<Step> steps = {
        {3, 0, std::nullopt, "status=3 forced=false previous=- user=false", "-"},
        {1, 0, J(R"({"i":"u1","n":"Ann","z":"1"})"), "status=1 forced=false previous=- user=true",
         "User(u1 n=Ann photo=- u=-)"},
        // The same player again: only the record is refreshed.
        {1, 0, J(R"({"i":"u1","n":"Ann B."})"), "", "User(u1 n=Ann B. photo=- u=-)"},
        {1, 1, J(R"({"i":"u2","n":"Bo"})"),
         "status=1 forced=true previous=User(u1 n=Ann B. photo=- u=-) user=false",
         "User(u2 n=Bo photo=- u=-)"},
        {2, 0, J(R"({"z":"1"})"), "status=2 forced=false previous=User(u2 n=Bo photo=- u=-) user=true", "-"},
        {3, 1, std::nullopt, "status=3 forced=true previous=- user=false", "-"},
    };
    for (const Step& step : steps) {
        journal.clear();
        reply(GameLib::R_LOGIN, 0, step.status, step.forced, step.data);
        // A silent step expects an empty journal; Journal{step.heard} would instead be a list
        // holding one empty text and would never match it.
        EXPECT_EQ(journal, step.heard.empty() ? Journal{} : Journal{step.heard}) << step.current;
        EXPECT_EQ(lib.getUserInfo() ? describe(*lib.getUserInfo()) : "-", step.current);
    }
}

// The reply says signed in, with status 1, but the listener must hear status 2, because there is
// no usable user to go with a success.
TEST_F(GameLibLogin, UnreadableUserIsReportedAsAFailedSignIn) {
    // In order: no data, no id, an id that is a number, and a name that is a number. The name may
    // be absent, as the sign-in of u0 shows, but when present it has to be text.
    const std::vector<std::optional<engine::Map>> unreadable = {std::nullopt, J(R"({"n":"no id"})"),
                                                                J(R"({"i":12})"), J(R"({"i":"u","n":3})")};
    for (const auto& data : unreadable) {
        // Signs in u0 again in each round, because the failed reply removes the user. This comes
        // before the journal is cleared and the log capture starts, so neither counts it.
        reply(GameLib::R_LOGIN, 0, 1, 0, J(R"({"i":"u0"})"));
        journal.clear();
        LogCapture log;
        reply(GameLib::R_LOGIN, 0, 1, 0, data);
        EXPECT_EQ(journal, Journal{"status=2 forced=false previous=User(u0 n=- photo=- u=-) user=false"});
        // The earlier user must not stay signed in after a reply that could not be read; u0
        // survives just as the previous user given to the listener.
        EXPECT_FALSE(lib.getUserInfo());
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "R_LOGIN"), 1);
    }
}

// A bad picture costs the picture alone: the sign-in itself still succeeds in each of these cases.
TEST_F(GameLibLogin, AvatarIsKeptOnlyWhenItIsAPicture) {
    struct AvatarCase {
        std::string name;
        // A general value and not a text, so that a row can also send a number.
        engine::Value photo;
        bool kept;
        int warnings;
    };
    // The truncated row decodes the picture, keeps its first 60 bytes and encodes them again. It
    // is therefore valid Base64 and fails later, when the image is decoded. A photo that is not
    // text counts as absent and logs nothing, whereas text that leads to no picture logs one
    // warning.
    const std::vector<AvatarCase> cases = {
        {"picture", avatarText(), true, 0},
        {"not Base64", "%%%not base64%%%", false, 1},
        {"Base64 of text", engine::crypto::base64Encode("hello, not a picture"), false, 1},
        {"truncated picture",
         engine::crypto::base64Encode(engine::crypto::base64Decode(avatarText()).substr(0, 60)), false, 1},
        {"a number", std::int64_t{7}, false, 0},
    };
    for (const AvatarCase& c : cases) {
        LogCapture log;
        // Puts a reply with another status between the rounds, so a sign-in of u1 does not
        // directly follow the previous round's sign-in of the same id.
        reply(GameLib::R_LOGIN, 0, 3, 0);
        reply(GameLib::R_LOGIN, 0, 1, 0, engine::Map{{"i", "u1"}, {"p", c.photo}});
        ASSERT_TRUE(lib.getUserInfo()) << c.name;
        EXPECT_EQ(lib.getUserInfo()->photo.has_value(), c.kept) << c.name;
        if (c.kept) {
            // The record holds the picture's decoded bytes and not the Base64 text, so they go
            // straight to the image decoder.
            const auto image = engine::Image::decode(*lib.getUserInfo()->photo);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, 20);
        }
        // Counts just the warnings that mention the photo, so other log lines do not disturb the
        // check.
        EXPECT_EQ(log.count(engine::LogLevel::Warning, "photo"), c.warnings) << c.name;
    }
}

// Skips initLogin, so there is no listener to call. The reply must still store the user, which a
// game that registers later can then read.
TEST(GameLibLoginListener, RepliesBeforeAnyListenerChangeOnlyTheUser) {
    GameLibFixture f;
    f.reply(GameLib::R_LOGIN, 0, 1, 0, J(R"({"i":"u1"})"));
    ASSERT_TRUE(f.lib.getUserInfo());
    EXPECT_EQ(f.lib.getUserInfo()->id, "u1");
    // The reply had no name, and the text simply ends after "name: ".
    EXPECT_EQ(f.lib.getUserInfo()->toString(), "UserInfo, id: u1, name: ");
}

// ---- Achievement image stream ----

class GameLibImages : public testing::Test, public GameLibFixture {
protected:
    // Opens a new image stream with each call. The image callback writes the id and the picture's
    // size, "-" when it was given no bytes, or "not an image" for bytes that do not decode, so
    // undecoded data passed on by mistake would show up in the journal.
    void start() {
        lib.getAchievements([](std::optional<std::vector<Achievement>>) {},
                            [this](const std::string& id, std::optional<std::string> bytes) {
                                std::string what = "-";
                                if (bytes) {
                                    const auto image = engine::Image::decode(*bytes);
                                    what = image ? fmt::format("{}x{}", image->width, image->height)
                                                 : "not an image";
                                }
                                journal.push_back(id + " " + what);
                            });
    }
    // Images arrive as events: the request id is 0 and arg1 names the stream, which the component
    // compares with its current one.
    void image(std::int32_t stream, engine::Map data) {
        reply(GameLib::R_GET_ACHIEVEMENTS_IMAGES, 0, stream, 0, data);
    }

    const std::string avatar = services::Other::getTestAvatar();
};

// Whoever waits for an image by id must hear something even when the picture is unusable, so each
// case with an id expects a call. Without an id nobody can be told, and just the warning remains.
TEST_F(GameLibImages, ImagesOfTheCurrentStreamReachTheCallback) {
    struct ImageCase {
        std::string name;
        engine::Map data;
        Journal heard;
        int warnings;
    };
    // As with the sign-in photo, a value that is not text counts as no picture and is quiet, while
    // text that is not Base64, or not an image once decoded, logs one warning.
    const std::vector<ImageCase> cases = {
        {"picture", engine::Map{{"i", "id2"}, {"d", avatar}}, {"id2 20x20"}, 0},
        {"no picture", engine::Map{{"i", "id1"}}, {"id1 -"}, 0},
        {"picture of another kind", engine::Map{{"i", "id1"}, {"d", std::int64_t{5}}}, {"id1 -"}, 0},
        {"not Base64", engine::Map{{"i", "id1"}, {"d", "***"}}, {"id1 -"}, 1},
        {"not a picture",
         engine::Map{{"i", "id1"}, {"d", engine::crypto::base64Encode("GIF89a....")}},
         {"id1 -"},
         1},
        {"without id", engine::Map{{"d", avatar}}, {}, 1},
    };
    start();
    for (const ImageCase& c : cases) {
        journal.clear();
        LogCapture log;
        // Reads the current index from the component, so the image belongs to the open stream
        // whatever its number is.
        image(lib.getAchievementsImagesIndex(), c.data);
        // Lets the worker jobs finish first. Otherwise the comparison could run before the
        // callback, and a late entry could land in the next case's journal.
        engine::workers::waitIdle();
        EXPECT_EQ(journal, c.heard) << c.name;
        EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), c.warnings) << c.name;
    }
}

// The index counts 1 after the first start, 2 after the second and 3 after the cancel, and an
// image is heard when its stream equals the current index. Of the images sent for 1, 2, 0 and 3,
// only the last is heard.
TEST_F(GameLibImages, ImagesOfARetiredStreamAreIgnored) {
    start();
    EXPECT_EQ(lib.getAchievementsImagesIndex(), 1);
    start();
    // Stream 1 was retired by the second start, so this picture is dropped although it is
    // complete.
    image(1, engine::Map{{"i", "old"}, {"d", avatar}});
    lib.cancelGetAchievementsImages();
    EXPECT_EQ(lib.getAchievementsImagesIndex(), 3);
    // The cancel request carries the index after the increase, so the platform learns the new
    // number and not the one that was cancelled.
    EXPECT_EQ(bridge.last().arg1, 3);
    image(2, engine::Map{{"i", "cancelled"}, {"d", avatar}});
    image(0, engine::Map{{"i", "never"}, {"d", avatar}});
    // Shows that a cancel does not shut images out for good: the stream with the new index is
    // heard at once.
    image(3, engine::Map{{"i", "current"}});
    EXPECT_EQ(journal, Journal{"current -"});
}

// ---- Saved games ----

class GameLibSavedGames : public testing::Test, public GameLibFixture {
protected:
    void SetUp() override { registerName("qo", "qo"); }

    // Registers the data and conflict callbacks together under one name. The tag is copied into
    // both and starts their journal lines, so a test can tell which registration was called.
    void registerName(const std::string& name, const std::string& tag) {
        lib.setSavedGameCB(
            name,
            [this, tag](const StorageData& d) {
                journal.push_back(fmt::format("{} data s={} ok={} user={} index={}", tag, opt(d.sData),
                                              d.isOK, d.userId, d.index));
            },
            [this, tag](const std::optional<std::vector<std::string>>& versions, const std::string& userId) {
                journal.push_back(
                    fmt::format("{} conflict {} user={}", tag, describeTexts(versions), userId));
            });
    }
};

// Both replies are events with request id 0, so the name in "n" alone decides whose callbacks are
// called.
TEST_F(GameLibSavedGames, DataAndConflictsReachTheirStorageByName) {
    struct SavedCase {
        std::string name;
        std::int32_t command;
        // Becomes isOK for stored data: 1 gives true and 2 gives false. The callback is called in
        // both cases, so a failed load is heard too.
        std::int32_t arg1;
        // Comes back to the caller unchanged as the index, even when the saved text is unreadable,
        // as index=3 shows.
        std::int32_t arg2;
        std::optional<engine::Map> data;
        // Empty when the reply must not reach a callback.
        Journal heard;
        int warnings;
    };
    const std::int32_t data = GameLib::R_GET_STORAGE_DATA;
    const std::int32_t conflict = GameLib::R_RESOLVE_STORAGE_CONFLICT;
    // A reply without its name or user is dropped with a warning, but one for a name nobody
    // registered is dropped quietly, since it is well formed. For conflicts, "l" set to null is a
    // valid way to say there are no versions and is heard as "-", while leaving "l" out is
    // malformed. One version that is not text drops the whole conflict and not just that entry.
    const std::vector<SavedCase> cases = {
        {"saved text",
         data,
         1,
         4,
         J(R"({"n":"qo","i":"u1","s":"abc"})"),
         {"qo data s=abc ok=true user=u1 index=4"},
         0},
        {"nothing saved",
         data,
         1,
         0,
         J(R"({"n":"qo","i":"u1"})"),
         {"qo data s=- ok=true user=u1 index=0"},
         0},
        {"load failed", data, 2, 0, J(R"({"n":"qo","i":"u1"})"), {"qo data s=- ok=false user=u1 index=0"}, 0},
        {"unregistered name", data, 1, 0, J(R"({"n":"other","i":"u1","s":"x"})"), {}, 0},
        {"without name", data, 1, 0, J(R"({"i":"u1","s":"x"})"), {}, 1},
        {"without user", data, 1, 0, J(R"({"n":"qo","s":"x"})"), {}, 1},
        {"without data", data, 1, 0, std::nullopt, {}, 1},
        // Unreadable saved data must not pass for "nothing saved".
        {"saved text of another kind",
         data,
         1,
         3,
         J(R"({"n":"qo","i":"u1","s":12})"),
         {"qo data s=- ok=false user=u1 index=3"},
         1},
        {"conflict",
         conflict,
         1,
         0,
         J(R"({"n":"qo","l":["a","b"],"i":"u1"})"),
         {"qo conflict [a,b] user=u1"},
         0},
        {"conflict without versions",
         conflict,
         1,
         0,
         J(R"({"n":"qo","l":null,"i":"u1"})"),
         {"qo conflict - user=u1"},
         0},
        {"conflict unregistered", conflict, 1, 0, J(R"({"n":"x","l":[],"i":"u1"})"), {}, 0},
        {"conflict missing list", conflict, 1, 0, J(R"({"n":"qo","i":"u1"})"), {}, 1},
        {"conflict missing user", conflict, 1, 0, J(R"({"n":"qo","l":[]})"), {}, 1},
        {"conflict version not text", conflict, 1, 0, J(R"({"n":"qo","l":["a",1],"i":"u1"})"), {}, 1},
    };
    for (const SavedCase& c : cases) {
        journal.clear();
        LogCapture log;
        reply(c.command, 0, c.arg1, c.arg2, c.data);
        EXPECT_EQ(journal, c.heard) << c.name;
        EXPECT_EQ(log.count(engine::LogLevel::Warning, ""), c.warnings) << c.name;
    }
}

// SetUp already registered "qo", so this is the second registration of that name. Each reply must
// give one line, tagged "second"; a line tagged "qo" would mean that an old callback was still
// attached.
TEST_F(GameLibSavedGames, RegisteringANameAgainReplacesBothCallbacks) {
    registerName("qo", "second");
    reply(GameLib::R_GET_STORAGE_DATA, 0, 1, 0, J(R"({"n":"qo","i":"u"})"));
    reply(GameLib::R_RESOLVE_STORAGE_CONFLICT, 0, 1, 0, J(R"({"n":"qo","l":[],"i":"u"})"));
    EXPECT_EQ(journal, (Journal{"second data s=- ok=true user=u index=0", "second conflict [] user=u"}));
}

// ---- Turn-based and friends replies (decoded for requests this system never makes) ----

TEST(GameLibTurnBased, RepliesReachTheSuccessOrErrorCallback) {
    using services::TBGameInfo;
    // One row gives a reply and the single line its callback must write. The switch below chooses
    // the callbacks by command, so a row for a new command needs a branch there as well.
    struct TBCase {
        std::string name;
        std::int32_t command;
        // 1 is success and 2 a failure. Creating a game also knows 3 for cancelled, which reaches
        // the error callback as 0, while a failure reaches it as 1.
        std::int32_t arg1;
        std::optional<engine::Map> data;
        Journal heard;
    };
    // A complete game used by several rows. The second participant has no "i" and still counts,
    // which gives players=2; "hd" of 1 reads as hasMatchData=true and "n" of 0 as no nudge
    // available.
    const std::string game =
        R"({"i":"g1","p":[{"i":"p1","lu":0,"s":1},{"lu":60,"s":2}],"hd":1,"cd":0,"cp":"p1","s":4,"n":0})";
    // Absent data does not mean the same everywhere. A list of games or friends without data is a
    // success with nothing in it, and match data without "d" is a success with none, but a created
    // game that cannot be read is an error. For match data, "aGk=" is Base64 for "hi", and "*" is
    // not Base64 and ends in the error callback.
    const std::vector<TBCase> cases = {
        {"created",
         GameLib::R_CREATE_TB_GAME,
         1,
         J(game),
         {"created g1 players=2 cp=p1 hd=true s=4 nudge=false"}},
        {"create failed", GameLib::R_CREATE_TB_GAME, 2, std::nullopt, {"error 1"}},
        {"create cancelled", GameLib::R_CREATE_TB_GAME, 3, std::nullopt, {"error 0"}},
        {"create unreadable", GameLib::R_CREATE_TB_GAME, 1, J(R"({"i":"g1"})"), {"error 1"}},
        {"games", GameLib::R_LOAD_GAMES, 1, J("{\"m\":[" + game + "]}"), {"games 1"}},
        {"games without data", GameLib::R_LOAD_GAMES, 1, std::nullopt, {"games 0"}},
        {"games failed", GameLib::R_LOAD_GAMES, 2, std::nullopt, {"error 1"}},
        {"players",
         GameLib::R_GET_PLAYER_INFO,
         1,
         J(R"({"u":[{"i":"p1","n":"Ann"}]})"),
         {"players User(p1 n=Ann photo=- u=-)"}},
        {"players failed", GameLib::R_GET_PLAYER_INFO, 2, std::nullopt, {"error 1"}},
        {"match data", GameLib::R_GET_TB_GAME_DATA, 1, J(R"({"d":"aGk="})"), {"data hi"}},
        {"no match data", GameLib::R_GET_TB_GAME_DATA, 1, J("{}"), {"data -"}},
        {"match data not Base64", GameLib::R_GET_TB_GAME_DATA, 1, J(R"({"d":"*"})"), {"error 1"}},
        {"move", GameLib::R_TB_SEND_MOVE, 1, J(game), {"game g1"}},
        {"move failed", GameLib::R_TB_SEND_MOVE, 2, std::nullopt, {"failed"}},
        {"invite answered without game", GameLib::R_TB_RESP_INVITE, 1, J("{}"), {"game -"}},
        {"invite answered", GameLib::R_TB_RESP_INVITE, 1, J(game), {"game g1"}},
        {"friends", GameLib::R_LOAD_FRIENDS, 1, J(R"({"f":["a","b"]})"), {"friends a,b"}},
        {"friends missing", GameLib::R_LOAD_FRIENDS, 1, std::nullopt, {"friends "}},
        {"friends failed", GameLib::R_LOAD_FRIENDS, 2, std::nullopt, {"failed"}},
        {"removed", GameLib::R_TB_REMOVE_GAME, 1, std::nullopt, {"done"}},
        {"remove failed", GameLib::R_TB_REMOVE_GAME, 2, std::nullopt, {"failed"}},
        {"nudge", GameLib::R_TB_NUDGE, 1, std::nullopt, {"nudge true"}},
        {"friends best", GameLib::R_GET_FRIENDS_BEST_SCORE, 1, J(R"({"s":5})"), {"best 5 true"}},
    };
    for (const TBCase& c : cases) {
        // A new component per row, so callbacks left from one row cannot answer the next.
        GameLibFixture f;
        Journal& j = f.journal;
        auto describeGame = [](const TBGameInfo& g) {
            return fmt::format("{} players={} cp={} hd={} s={} nudge={}", g.gameId, g.participants.size(),
                               opt(g.currentParticipant), g.hasMatchData, g.status, g.isNudgeAvailable);
        };
        // Writes the error as its number, which is how the rows spell it: "error 0" or "error 1".
        GameLib::TBErrorCB onError = [&j](GameLib&, GameLib::TBErr e) {
            j.push_back(fmt::format("error {}", static_cast<int>(e)));
        };
        // For the replies whose failure callback takes no reason.
        GameLib::VoidCB onFailed = [&j] { j.push_back("failed"); };
        std::int32_t id = 0;
        // Registers the callbacks directly, in place of a request method, and keeps the id for the
        // reply. Type and position both matter, because callbacks are looked up by index and type:
        // success is passed first and failure second.
        switch (c.command) {
            case GameLib::R_CREATE_TB_GAME:
                id = f.lib.addCallbacksOf(GameLib::TBGameCreatedCB([&](GameLib&, const TBGameInfo& g) {
                                              j.push_back("created " + describeGame(g));
                                          }),
                                          onError);
                break;
            case GameLib::R_LOAD_GAMES:
                id =
                    f.lib.addCallbacksOf(GameLib::TBGamesCB([&j](GameLib&, const std::vector<TBGameInfo>& g) {
                                             j.push_back(fmt::format("games {}", g.size()));
                                         }),
                                         onError);
                break;
            case GameLib::R_GET_PLAYER_INFO:
                id = f.lib.addCallbacksOf(GameLib::PlayersCB([&j](const std::vector<UserInfo>& p) {
                                              // at() throws on an empty list, so a reply that lost
                                              // its player would not pass unnoticed.
                                              j.push_back("players " + describe(p.at(0)));
                                          }),
                                          onError);
                break;
            case GameLib::R_GET_TB_GAME_DATA:
                id = f.lib.addCallbacksOf(GameLib::TBDataCB([&j](const std::optional<std::string>& d) {
                                              j.push_back("data " + opt(d));
                                          }),
                                          onError);
                break;
            // Both replies hand over an optional game and so can share a callback type. An
            // answered invite may come without a game, which prints as "game -".
            case GameLib::R_TB_SEND_MOVE:
            case GameLib::R_TB_RESP_INVITE:
                id = f.lib.addCallbacksOf(GameLib::TBGameCB([&j](const std::optional<TBGameInfo>& g) {
                                              j.push_back("game " + (g ? g->gameId : std::string("-")));
                                          }),
                                          onFailed);
                break;
            case GameLib::R_LOAD_FRIENDS:
                id = f.lib.addCallbacksOf(GameLib::FriendsCB([&j](const std::vector<std::string>& ids) {
                                              j.push_back(fmt::format("friends {}", fmt::join(ids, ",")));
                                          }),
                                          onFailed);
                break;
            // Success and failure have the same type here, so their order alone tells them apart;
            // swapping them would turn "done" into "failed".
            case GameLib::R_TB_REMOVE_GAME:
                id = f.lib.addCallbacksOf(GameLib::VoidCB([&j] { j.push_back("done"); }), onFailed);
                break;
            // There is no failure callback for a nudge: the flag carries the outcome.
            case GameLib::R_TB_NUDGE:
                id = f.lib.addCallbacksOf(
                    GameLib::BoolCB([&j](bool ok) { j.push_back(fmt::format("nudge {}", ok)); }));
                break;
            case GameLib::R_GET_FRIENDS_BEST_SCORE:
                id = f.lib.addCallbacksOf(GameLib::ScoreCB([&j](std::optional<Score> s, bool ok) {
                    // -1 stands for an absent score, so it cannot be mistaken for a real score of
                    // 0.
                    j.push_back(fmt::format("best {} {}", s ? s->score : -1, ok));
                }));
                break;
            default:
                // FAIL leaves the whole test, so a command without a branch is reported and is not
                // answered with id 0.
                FAIL() << c.name;
        }
        f.reply(c.command, id, c.arg1, 0, c.data);
        EXPECT_EQ(j, c.heard) << c.name;
    }
}

// The limits adjust the number of participants while a game is read. A maximum cuts the list, a
// minimum fills it up, and 0 switches either limit off.
TEST(GameLibTurnBased, ParticipantsFollowThePlayerLimits) {
    using services::TBGameInfo;
    // Three participants, all with status 1, so an entry added to reach the minimum can be
    // recognised by a different status.
    const engine::Map game =
        J(R"({"i":"g","p":[{"lu":0,"s":1},{"lu":0,"s":1},{"lu":0,"s":1}],"hd":0,"cd":0,"s":0,"n":1})");
    // The rows are written as maximum, minimum and expected count, in this field order.
    struct Limits {
        std::int32_t max;
        std::int32_t min;
        std::size_t count;
    };
    // With three participants in the game, {0, 0} keeps 3, a maximum of 2 leaves 2, a minimum of 5
    // adds two to make 5, and a maximum of 4 changes nothing.
    for (const Limits& l : {Limits{0, 0, 3}, Limits{2, 0, 2}, Limits{0, 5, 5}, Limits{4, 0, 3}}) {
        // The limits are static and shared by all games, so they have to be set before fromMap()
        // reads them.
        TBGameInfo::maxPlayers = l.max;
        TBGameInfo::minPlayers = l.min;
        const TBGameInfo info = TBGameInfo::fromMap(game);
        EXPECT_EQ(info.participants.size(), l.count);
        // Just the row with five participants has filled-in entries. They stand at the end and
        // have status 6, while the last real participant keeps its 1.
        EXPECT_EQ(info.participants.back().status, l.count > 3 ? 6 : 1);
        EXPECT_TRUE(info.isNudgeAvailable);
    }
    // Puts back 0, the value for no limit, because later tests in the same process read the same
    // static fields. EXPECT checks do not leave the test, so a failed one still gets here.
    TBGameInfo::maxPlayers = 0;
    TBGameInfo::minPlayers = 0;
}

// ---- Achievement image download ----

TEST(AchievementImage, OnlyWebAddressesAreFetched) {
    RecordingBackend bridge;
    for (const char* address : {"file:///etc/passwd", "ftp://host/a.png", "javascript:x",
                                "data:image/png;base64,AA", "/local/path.png", "httpx://host"}) {
        Achievement a("a", 100);
        a.imgUrl = address;
        a.setNComm(&bridge);
        int answers = 0;
        // Starts with a text, so that the later check for no value proves the callback set it and
        // did not merely find it empty.
        std::optional<std::string> got = "unset";
        // The test bridge has no receiver object, so an address that went to the bridge would throw.
        EXPECT_NO_THROW(a.loadImage([&](std::optional<std::string> bytes) {
            ++answers;
            got = std::move(bytes);
        })) << address;
        // Checked straight after the call, so a refused address must be answered before
        // loadImage() returns, and exactly once.
        EXPECT_EQ(answers, 1) << address;
        EXPECT_FALSE(got) << address;
    }
    Achievement web("a", 100);
    // The scheme is in capitals to show that it is matched without regard to case.
    web.imgUrl = "HTTPS://images.example/a.png";
    web.setNComm(&bridge);
    // Here the exception is the proof that the address was accepted and passed on to the bridge.
    EXPECT_THROW(web.loadImage([](std::optional<std::string>) {}), std::logic_error);
}

TEST(AchievementImage, WithoutAddressOrBridgeAnswersNone) {
    // A new achievement has no image address, so there is nothing to load even before a bridge is
    // considered.
    Achievement none("a", 0);
    EXPECT_FALSE(none.canLoadImage());
    int answers = 0;
    // Adds 1 for an answer without a picture and 10 for one with, so the final 2 means both calls
    // were answered once with none. A single picture would push the sum past 9.
    none.loadImage([&](std::optional<std::string> bytes) { answers += bytes ? 10 : 1; });
    Achievement noBridge("a", 0);
    noBridge.imgUrl = "https://images.example/a.png";
    // canLoadImage() looks at the address and not at the bridge, so true does not promise that a
    // load will deliver a picture.
    EXPECT_TRUE(noBridge.canLoadImage());
    noBridge.loadImage([&](std::optional<std::string> bytes) { answers += bytes ? 10 : 1; });
    EXPECT_EQ(answers, 2);
}

}  // namespace
