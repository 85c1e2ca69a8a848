// The leaderboard: pages of ten with their state views and fetch events, the personal panel's name and
// score texts, replies of a list since reset dropped, outside names shown as text, the way back, and the
// local backend's sample board filling the screen.

#include "MenuFixture.h"

#include "ui/LeaderboardsHelper.h"
#include "ui/TweenButton.h"
#include "ui/UILabels.h"

namespace {

using game::LeaderboardsHelper;
using services::Score;
using State = LeaderboardsHelper::State;
using testing_support::MenuFixture;

// Scores fall as ranks rise, so the entries are in board order: rank 1 has 9999 and rank 10 has
// 9990. An empty name gives "Pilot" and the rank.
Score entry(int rank, const std::string& name = {}) {
    Score s;
    s.rank = rank;
    s.score = 10000 - rank;
    s.userId = "player-" + std::to_string(rank);
    s.userName = name.empty() ? "Pilot " + std::to_string(rank) : name;
    return s;
}

// Ranks first to first + count - 1, so page(11, 7) holds 11 to 17.
std::vector<Score> page(int first, int count) {
    std::vector<Score> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(entry(first + i));
    }
    return out;
}

// Replaces the helper's score source with one that stores the requests, so a test decides when and
// in which order the replies arrive. The usual path is open(), enter() to ask for the first page,
// then answer() for the oldest waiting request.
class LeaderboardScreenTest : public MenuFixture {
protected:
    struct Request {
        bool friends;
        std::int32_t skip;
        services::BaseCore::ScoresResultCB reply;
    };

    // The source is replaced before the screen is opened, since opening it asks for the first
    // page. Passing false keeps the helper's own source.
    void open(bool scripted = true) {
        openGameplay();
        board = &buildScreen<game::UIScreenLeaderboard>("ui/leaderboard_screen");
        screens->Screens.LeaderboardScreen = board;
        helper = board->LeaderboardHelper();
        if (scripted) {
            helper->scoresSource = [this](const std::string&, bool friends, std::int32_t skip,
                                          std::int32_t limit, services::BaseCore::ScoresResultCB reply) {
                EXPECT_EQ(limit, 10);
                requests.push_back({friends, skip, std::move(reply)});
            };
        }
        board->OnDataFetched.add(this, &LeaderboardScreenTest::onFetched);
    }
    // Takes the handler off again before the fixture's members are destroyed. A test that did not
    // call open() has no board to detach from.
    void TearDown() override {
        if (board != nullptr) {
            board->OnDataFetched.remove(this, &LeaderboardScreenTest::onFetched);
        }
    }
    // The steps after opening let the request for the first page go out, so tests can look at it
    // directly.
    void enter(const std::string& origin = "settings") {
        screens->OpenScreen(board, game::LeaderboardScreenData{origin, "main"}, true);
        driver.step(2);
    }
    // Answers the oldest request. It is moved out of the list before its reply runs, so a reply
    // that led to a new request could not disturb it. With ok false the scores are left out
    // entirely, not sent as an empty list.
    void answer(bool ok, bool hasMore, std::vector<Score> scores, std::optional<Score> mine = std::nullopt) {
        ASSERT_FALSE(requests.empty());
        Request r = std::move(requests.front());
        requests.erase(requests.begin());
        r.reply(ok, hasMore, mine, ok ? std::optional<std::vector<Score>>(std::move(scores)) : std::nullopt);
    }
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (engine::GameObject* row : helper->Rows()) {
            out.push_back(textOf(*row, "Texts/Gamertag"));
        }
        return out;
    }
    void onFetched(int offset) { fetched.push_back(offset); }

    game::UIScreenLeaderboard* board = nullptr;
    LeaderboardsHelper* helper = nullptr;
    std::vector<Request> requests;
    std::vector<int> fetched;
};

// The list asks for the next page by the number of rows it has: skip is 0, then 10. The fetch
// event carries that same offset, and 10 + 7 rows make 17.
TEST_F(LeaderboardScreenTest, PagesOfTenFillTheListWithTheirStatesAndFetchEvents) {
    open();
    enter();
    EXPECT_EQ(helper->state(), State::Loading);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].skip, 0);
    answer(true, true, page(1, 10));
    EXPECT_EQ(helper->Rows().size(), 10u);
    EXPECT_EQ(helper->state(), State::NextPage);
    EXPECT_EQ(fetched, std::vector<int>{0});
    EXPECT_EQ(names().front(), "1. Pilot 1");
    EXPECT_EQ(textOf(*helper->Rows().front(), "Texts/Score"), "9,999");

    helper->nextPageButton.get()->press();
    helper->LoadMoreResults();  // a second press while the page is on its way asks nothing more
    driver.step(2);
    // answer() removed the first request, so this counts only those made since. Two would mean
    // that the second press got through.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].skip, 10);
    answer(true, false, page(11, 7));
    EXPECT_EQ(helper->Rows().size(), 17u);
    EXPECT_EQ(helper->state(), State::None);
    EXPECT_EQ(fetched, (std::vector<int>{0, 10}));
    EXPECT_EQ(names().back(), "17. Pilot 17");
    // The state views stay behind the rows.
    EXPECT_EQ(&helper->scrollViewContent.get()->transform().children().back()->gameObject(),
              helper->stateContainer.get());

    // A failed fetch keeps the rows and raises nothing.
    helper->LoadMoreResults();
    driver.step(2);
    answer(false, false, {});
    EXPECT_EQ(helper->Rows().size(), 17u);
    EXPECT_EQ(helper->state(), State::Error);
    EXPECT_EQ(fetched.size(), 2u);
}

TEST_F(LeaderboardScreenTest, AnEmptyFirstPageShowsTheEmptyState) {
    open();
    enter();
    answer(true, false, {});
    EXPECT_TRUE(helper->Rows().empty());
    EXPECT_EQ(helper->state(), State::Empty);
    EXPECT_EQ(fetched, std::vector<int>{0});
}

// Requests are answered oldest first, so the first reply belongs to the closed list: it adds no
// rows, leaves the offset at 0 and raises no event. The second one counts, and its 4 rows move the
// offset to 4.
TEST_F(LeaderboardScreenTest, ARepliesOfAListSinceResetAreDropped) {
    open();
    enter();
    // The screen closes and opens again before the first reply: the old reply adds nothing.
    screens->CloseScreen(board, false);
    enter();
    ASSERT_EQ(requests.size(), 2u);
    answer(true, true, page(1, 10));
    EXPECT_TRUE(helper->Rows().empty());
    EXPECT_EQ(helper->pageOffset(), 0);
    answer(true, false, page(1, 4));
    EXPECT_EQ(helper->Rows().size(), 4u);
    EXPECT_EQ(helper->pageOffset(), 4);
    EXPECT_EQ(fetched, std::vector<int>{0});
}

TEST_F(LeaderboardScreenTest, ThePersonalPanelCutsLongNamesAndShowsRankOrPercentile) {
    // A name of 23 characters stays whole, and one of 30 keeps its first 22 followed by three
    // dots.
    EXPECT_EQ(LeaderboardsHelper::CutName(std::string(23, 'a')), std::string(23, 'a'));
    EXPECT_EQ(LeaderboardsHelper::CutName(std::string(30, 'b')), std::string(22, 'b') + "...");
    // A cut never splits a character.
    const std::string umlauts = "Ä" + std::string(29, 'x');
    EXPECT_EQ(LeaderboardsHelper::CutName(umlauts), "Ä" + std::string(21, 'x') + "...");
    struct Case {
        double percent;
        int rank;
        const char* text;
    };
    // The percentile wins over the rank when both are set, a percent of 0 falls back to the rank,
    // and a rank of 0 leaves the score alone.
    for (const Case& c :
         std::vector<Case>{{7.5, 3, "12,345 (7.5%)"}, {0, 3, "12,345 (#3)"}, {0, 0, "12,345"}}) {
        Score s;
        s.score = 12345;
        s.percent = c.percent;
        s.rank = c.rank;
        EXPECT_EQ(LeaderboardsHelper::PersonalScoreText(s), c.text);
    }

    open();
    enter();
    Score mine = entry(3);
    mine.score = 12345;
    // The name holds a sprite tag of the kind the game's own labels use. With rich text off on the
    // name labels it appears as typed, so a player's name cannot put sprites into the list.
    answer(true, false, {entry(1, "<sprite=3> Robbed"), entry(2)}, mine);
    engine::GameObject& row = *helper->Rows().front();
    EXPECT_EQ(textOf(row, "Texts/Gamertag"), "1. <sprite=3> Robbed");
    for (engine::Label* label : game::FindLabelsNamed(row, "Gamertag", true)) {
        EXPECT_FALSE(label->richText());
    }
    engine::GameObject& personal = *helper->personalScorePanel.get();
    EXPECT_EQ(textOf(personal, "Score"), "12,345 (#3)");
    EXPECT_FLOAT_EQ(game::FindLabelsNamed(personal, "Score", true).front()->color().a, 1.0f);
}

TEST_F(LeaderboardScreenTest, BackReturnsWhereTheScreenWasOpenedFrom) {
    open();
    screens->OpenScreen(settings, {}, false);
    screens->ToggleScreen(settings, board, game::LeaderboardScreenData{"settings", "main"}, false);
    driver.step(2);
    board->PerformBack();
    driver.step(60);
    EXPECT_TRUE(screens->IsScreenOnTop(settings));
    // Opened from the settings again but with "gameover" as its origin: the way back follows the
    // origin in the data, not the screen that was showing before.
    screens->ToggleScreen(settings, board, game::LeaderboardScreenData{"gameover", "arcade"}, false);
    driver.step(2);
    EXPECT_EQ(helper->leaderboardID(), "arcade");
    board->PerformBack();
    driver.step(60);
    EXPECT_TRUE(screens->IsScreenOnTop(gameOver));
}

// Runs against the local backend without the scripted source. The login is waited for first, and
// the personal name is compared after CutName so that the check also holds for a long profile
// name.
TEST_F(LeaderboardScreenTest, TheLocalBackendsSampleBoardFillsTheScreen) {
    open(false);
    gcore->gamesServicesLogin();
    ASSERT_TRUE(settle([this] { return gcore->isLoggedInGameServices(); }, 300));
    enter();
    ASSERT_TRUE(settle([this] { return helper->state() != State::Loading; }, 120));
    ASSERT_FALSE(helper->Rows().empty());
    EXPECT_EQ(names().front(), "1. Sample Leader");
    EXPECT_EQ(helper->state(), State::NextPage);
    const std::string name = gcore->getGameServicesUserProfile()->name.value_or("");
    EXPECT_EQ(textOf(*helper->personalScorePanel.get(), "Gamertag"), LeaderboardsHelper::CutName(name));
}

}  // namespace
