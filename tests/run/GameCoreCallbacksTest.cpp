// The callbacks the run controller hands the game core at the first frame: they open this game's screens
// and toasts with translated texts.

#include "RunFixture.h"

namespace {

using testing_support::RunFixture;

class GameCoreCallbacksTest : public RunFixture {};

TEST_F(GameCoreCallbacksTest, ALeaderboardOpensWithTheScreenToReturnTo) {
    openGameplay();
    screens->OpenScreen(settings, {}, false);
    gcore->gamesServicesLogin();  // the local backend's first interactive sign-in fails; this one does
    ASSERT_TRUE(settle([this] { return gcore->isLoggedInGameServices(); }, 300));
    EXPECT_TRUE(settings->lastLoggedIn);  // the open settings screen heard the sign-in
    gcore->showScores("main");
    ASSERT_TRUE(settle([this] { return screens->IsScreenOnTop(leaderboard); }, 120));
    EXPECT_EQ(std::any_cast<std::vector<std::string>>(leaderboard->entered),
              (std::vector<std::string>{"settings", "main"}));
    EXPECT_TRUE(hud->allowTopRightText());
    EXPECT_FALSE(screens->IsScreenOpen(settings));  // toggled away

    screens->CloseScreen(leaderboard, false);
    screens->OpenScreen(gameOver, {}, false);
    gcore->showScores("main");
    ASSERT_TRUE(settle([this] { return screens->IsScreenOnTop(leaderboard); }, 120));
    EXPECT_EQ(std::any_cast<std::vector<std::string>>(leaderboard->entered),
              (std::vector<std::string>{"gameover", "main"}));
    EXPECT_FALSE(hud->allowTopRightText());  // the game-over hub prepared the display first
}

TEST_F(GameCoreCallbacksTest, AlertsBecomeToastsOfTheTranslatedMessageAndTheRefillLabelIsTranslated) {
    openGameplay();
    gcore->showAlert("ignored", "goal_arcade_available", std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(toastText(), "Arcade mode is open");
    EXPECT_EQ(gcore->getLivesRefilledLabel(), "Lives refilled!");
}

}  // namespace
